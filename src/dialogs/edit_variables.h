#pragma once

#include <QDialog>

#include "app/file_chooser.h"

class QPlainTextEdit;
class QPushButton;
class QWidget;
class TFormAnalytic;
class TFormMain;

// The variable editor: the variable file as plain text, saved back as a whole.
// The memo is the working copy; the path is the main window's.
class TFormEditVariables : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditVariables(TFormMain* formMain, QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPlainTextEdit* MemoVariables = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btSaveAs = nullptr;
    QPushButton* btnEditContext = nullptr;
    TFileDialog SaveDialogVariables;

    // The context dialog of Edit Context (set at start-up).
    TFormAnalytic* FormAnalytic = nullptr;

    // Loads the memo from the variable file and shows the editor modally.
    void OpenEditor();
    // The loading half of OpenEditor: clears the memo and fills it from the file.
    void LoadVariables();

    // Replaces one memo line (lines count from 0); other lines stay.
    void SetMemoLine(int line, const QString& text);
    QString MemoLine(int line) const;

public slots:
    void btSaveClick();
    void btSaveAsClick();
    void btnEditContextClick();
    void MemoVariablesEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SaveMemo();

    TFormMain* formMain_;
};
