#pragma once

#include <QString>

class QWidget;

// The settings of one file dialog of the windows, kept as plain data so that a
// test can answer the dialog instead of a person.
struct TFileDialog {
    enum Kind { Open, Save };

    Kind kind = Open;
    QString title;
    QString defaultExt; // without the dot
    QString filter;     // "description|pattern"
    bool fileMustExist = false;
    bool overwritePrompt = false;

    // In: where the dialog starts and the preset name; out: the chosen path.
    QString initialDir;
    QString fileName;

    // The description part of the filter, which Qt takes as its name filter.
    QString NameFilter() const;
};

// The windows' questions to the user: file dialogs and warnings. Tests put in
// their own answers.
class TFileChooser {
public:
    virtual ~TFileChooser() = default;
    // Shows a file dialog; answers true when the user confirmed a file, whose
    // full path is then in dialog.fileName.
    virtual bool Execute(TFileDialog& dialog, QWidget* parent) = 0;
    // Tells the user that something they asked for did not happen.
    virtual void Warn(QWidget* parent, const QString& text) = 0;
    // Asks a yes/no question; true for yes.
    virtual bool Confirm(QWidget* parent, const QString& text) = 0;
};

// The chooser of the running program: the desktop's file dialogs and boxes.
class TQtFileChooser : public TFileChooser {
public:
    bool Execute(TFileDialog& dialog, QWidget* parent) override;
    void Warn(QWidget* parent, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& text) override;
};

// True when an existing file at `path` is marked read-only (no write bit for
// its owner) or cannot be written by this user: replacing it needs the
// user's explicit word, even where the folder would allow it.
bool IsReadOnlyFile(const QString& path);

// The chooser every window uses unless it is given another.
TFileChooser& DefaultFileChooser();
