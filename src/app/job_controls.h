#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QWidget;
class TFileChooser;

// The row at the foot of a dialog that runs work beside the window: a
// progress bar, then the buttons that start the work, stop it, save its
// result and close the dialog (which rejects it).
struct TJobControls {
    QProgressBar* progress = nullptr;
    QPushButton* run = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* save = nullptr;
    QPushButton* close = nullptr;
    QHBoxLayout* row = nullptr;
};
// runName is the run button's object name (tests find it by its name).
TJobControls MakeJobControls(QDialog* dialog, const QString& runText, const QString& runName,
                             const QString& saveText);

// What a save asks for: a file next to `nextTo`, named after it with
// `suffix`, that is none of `inputs` (what the result was made from).
struct TSaveChoice {
    QString title;
    QString defaultExt;
    QString filter;
    QString nextTo;
    QString suffix;
    QStringList inputs;
    // The warning when the chosen file is inputs[i].
    std::function<QString(const QString& path, int input)> refusal;
};
// The chosen path; empty when the user cancelled or chose one of the
// inputs (then warned): a save never writes over what it was made from.
QString ChooseSavePath(TFileChooser& chooser, QWidget* parent, const TSaveChoice& choice);
