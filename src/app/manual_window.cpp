/*
 * Builds a dialog with a text browser that shows the manual as Markdown from the program's
 * resources, plus a Close button that rejects the dialog. Whether the resource was found is kept
 * in loaded_; if it was not, the browser shows a plain note instead.
 */
#include "app/manual_window.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TManualWindow::TManualWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(tr("Lingmine manual"));
    resize(820, 700);
    auto* layout = new QVBoxLayout(this);
    tbManual = new QTextBrowser(this);
    tbManual->setObjectName(QStringLiteral("tbManual"));
    tbManual->setOpenExternalLinks(true);
    layout->addWidget(tbManual, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Built into the program: the manual is there wherever it was installed.
    const QString manual = QStringLiteral(":/manual/manual.md");
    // The resource path ":/..." becomes the URL "qrc:/...", so relative links inside the Markdown
    // resolve against the same resource folder.
    loaded_ = QFile::exists(manual);
    if (loaded_)
        tbManual->setSource(QUrl(QStringLiteral("qrc") + manual), QTextDocument::MarkdownResource);
    else
        tbManual->setPlainText(tr("The manual is missing from this build of the program."));
}
