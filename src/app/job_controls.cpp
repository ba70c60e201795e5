/*
 * Builds the footer row shared by job dialogs and chooses where a job's result is saved.
 * MakeJobControls parents every widget to the dialog, lets the progress bar take the spare width
 * and wires Close to reject. ChooseSavePath runs a save dialog through the chooser and refuses a
 * path that resolves to one of the inputs.
 */
#include "app/job_controls.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include "dialogs/file_chooser.h"

TJobControls MakeJobControls(QDialog* dialog, const QString& runText, const QString& runName,
                             const QString& saveText)
{
    TJobControls c;
    c.progress = new QProgressBar(dialog);
    c.progress->setObjectName(QStringLiteral("Progress"));
    c.progress->setRange(0, 100);
    c.progress->setValue(0);
    c.run = new QPushButton(runText, dialog);
    c.run->setObjectName(runName);
    c.run->setDefault(true);
    c.stop = new QPushButton(QStringLiteral("S&top"), dialog);
    c.stop->setObjectName(QStringLiteral("btStop"));
    c.save = new QPushButton(saveText, dialog);
    c.save->setObjectName(QStringLiteral("btSave"));
    c.close = new QPushButton(QStringLiteral("Close"), dialog);
    c.close->setObjectName(QStringLiteral("btClose"));
    // Created without a parent: the caller must add this row to a layout of the dialog, which then
    // owns it.
    c.row = new QHBoxLayout;
    c.row->addWidget(c.progress, 1);
    for (QPushButton* button : {c.run, c.stop, c.save, c.close})
        c.row->addWidget(button);
    QObject::connect(c.close, &QPushButton::clicked, dialog, &QDialog::reject);
    return c;
}

QString ChooseSavePath(TFileChooser& chooser, QWidget* parent, const TSaveChoice& choice)
{
    const QFileInfo nextTo(choice.nextTo);
    TFileDialog dialog{TFileDialog::Save,
                       choice.title,
                       choice.defaultExt,
                       choice.filter,
                       false,
                       true,
                       nextTo.absolutePath(),
                       nextTo.completeBaseName() + choice.suffix};
    if (!chooser.Execute(dialog, parent))
        return {};
    const QString path = dialog.fileName;
    // canonicalFilePath is empty for a file that does not exist yet, so a new file name never
    // matches an input and is returned as chosen.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (int i = 0; i < choice.inputs.size(); i++)
        if (!target.isEmpty() && target == QFileInfo(choice.inputs[i]).canonicalFilePath()) {
            chooser.Warn(parent, choice.refusal(path, i));
            return {};
        }
    return path;
}
