#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TBackgroundJob;
class TFileChooser;
struct TuneResult;

// Tune: chooses mining and inference settings by K-fold cross-validation of
// a data file with its variable file, off the window's thread with progress
// and Stop (which keeps the settings completed), and offers to save the rule
// base of the best setting mined on every record.
class TTuneDialog : public QDialog {
    Q_OBJECT

public:
    TTuneDialog(TFileChooser& chooser, const QString& initialDir, QWidget* parent = nullptr);
    ~TTuneDialog() override;

    QLineEdit* EditData = nullptr;
    QPushButton* btData = nullptr;
    QLineEdit* EditVars = nullptr; // empty: the data file's name with .var
    QPushButton* btVars = nullptr;
    QComboBox* cbMethod = nullptr; // as the variable file says, linguistic, F-transform
    QLineEdit* EditR = nullptr;    // comma-separated; empty: the default grid
    QLineEdit* EditGamma = nullptr;
    QSpinBox* seFolds = nullptr;
    QSpinBox* seSeed = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* LabelStatus = nullptr;
    QPlainTextEdit* MemoSummary = nullptr;
    QTableWidget* TableRows = nullptr; // best first
    QPushButton* btRun = nullptr;
    QPushButton* btStop = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btClose = nullptr;

    // Fills the data and variable fields when the data field is empty.
    void OfferFiles(const QString& data, const QString& vars);

    // Starts the tuning; false (with the reason in the summary) when it
    // cannot start. tuned() tells the end.
    bool Run();
    void Stop();
    bool Running() const;
    // Save Best...: the best rule base, through the chooser.
    void SaveBest();

signals:
    // A tuning has ended: ok when it gave a table (also after a stop).
    void tuned(bool ok);
    // The best rule base was written to path.
    void ruleBaseSaved(const QString& path);

private:
    void ChooseData();
    void ChooseVars();
    void UpdateButtons();
    void ShowResult(const TuneResult& result);

    TFileChooser& chooser;
    QString initialDir;
    TBackgroundJob* job_ = nullptr;
    std::shared_ptr<TuneResult> result_;
    // The files the result was tuned on, written into the saved rule base.
    QString resultData_;
    QString resultVars_;
};
