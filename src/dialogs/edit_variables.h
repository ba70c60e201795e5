#pragma once

#include <QDialog>

#include <QString>

#include <memory>

#include "dialogs/file_chooser.h"
#include "dialogs/variable_files.h"
#include "mining/mining_host.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TVariableTable;
class QWidget;
class TFormAnalytic;
struct TDataSnapshot;

// The variable editor: the variable file as plain text, saved back as a whole.
// The memo is the working copy. It is given the files it works on and tells
// its owner what it saved; it never reaches into the main window.
class TFormEditVariables : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditVariables(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QTabWidget* tabsVariables = nullptr;
    // One row per entry line; edits go into the text.
    TVariableTable* VariableTable = nullptr;
    QPlainTextEdit* MemoVariables = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btSaveAs = nullptr;
    QPushButton* btnEditContext = nullptr;
    TFileDialog SaveDialogVariables;

    // The context dialog of Edit Context (set at start-up).
    TFormAnalytic* FormAnalytic = nullptr;

    // Every question to the user goes through the chooser (tests replace it).
    void SetFileChooser(TFileChooser* chooser);
    TFileChooser& Chooser() const { return *chooser_; }

    // Loads the memo from files.varPath and shows the editor modally.
    void OpenEditor(const TVariableFiles& files);
    // The files the editor works on; Save as changes the variable file.
    void SetFiles(const TVariableFiles& files) { files_ = files; }
    const TVariableFiles& Files() const { return files_; }
    // The loading half of OpenEditor: clears the memo and fills it from the file.
    void LoadVariables();

    // Replaces one memo line (lines count from 0); other lines stay.
    void SetMemoLine(int line, const QString& text);
    QString MemoLine(int line) const;

signals:
    // The memo was written to this file (the variable file, or the new one of
    // Save as). Held associations may no longer fit it.
    void variablesSaved(const QString& path);

public slots:
    void btSaveClick();
    void btSaveAsClick();
    void btnEditContextClick();
    void MemoVariablesEnter();
    // Cancel, Escape and closing the window: typed changes are dropped only
    // after the user agreed.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SaveMemo(const QString& path);
    void FillTable();

    TFileChooser* chooser_;
    TVariableFiles files_;
};
