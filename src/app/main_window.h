#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "app/file_chooser.h"
#include "mining/mining_host.h"

class CRuleBase;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;
class TEvalThread;
class TFormEditVariables;
class TRunChannel;
class TWindowHost;

// The main window: files, method and parameters, Start/Stop, the report and
// the saves. Controls are public so that the editor, the context dialog and the
// tests reach them by the names the window gives them.
class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Top strip
    QWidget* pnTop = nullptr;
    QPushButton* btOpen = nullptr;
    QPushButton* btOpenVariables = nullptr;
    QPushButton* btEditVariables = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbFileName = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbVarFileName = nullptr;
    QPushButton* Button2 = nullptr; // Exit
    QPushButton* Help = nullptr;

    // Right column
    QWidget* pnRight = nullptr;
    QLabel* methodCaption = nullptr;
    QComboBox* cbMethod = nullptr;
    QLabel* quantifierCaption = nullptr;
    QComboBox* cbQuantifier = nullptr;
    QLabel* typeOfCoverCaption = nullptr;
    QComboBox* cbTypeOfCover = nullptr;
    QLabel* rangeCaption = nullptr;
    QComboBox* cbRange = nullptr;
    QLabel* lbRParam = nullptr;
    QLineEdit* edRParam = nullptr;
    QLabel* lbGamma = nullptr;
    QLineEdit* edGammaParam = nullptr;
    QLabel* lbAlpha = nullptr;
    QLineEdit* edAlphaParam = nullptr;
    QLabel* lbGammaFT = nullptr;
    QLineEdit* edGammaFTParam = nullptr;
    QWidget* pnStart = nullptr;
    QPushButton* btStart = nullptr;
    QPushButton* btSaveAssociations = nullptr;
    QPushButton* btSaveInfo = nullptr;

    // Centre and bottom
    QWidget* pnLeft = nullptr;
    QWidget* pnCenter = nullptr;
    QPlainTextEdit* MemoOutput = nullptr;
    QWidget* pnBottom = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel0 = nullptr; // the status text
    QLabel* StatusPanel1 = nullptr; // stays empty

    // File dialogs
    TFileDialog OpenDialogData;
    TFileDialog OpenDialogVariables;
    TFileDialog SaveDialogAssociations;
    TFileDialog SaveDialogInfo;

    // The variable editor opened by Edit Variables (set at start-up).
    TFormEditVariables* FormEditVariables = nullptr;

    // State
    QString dataFilePath;
    QString varFilePath;

    // Every question to the user goes through the chooser (tests replace it).
    void SetFileChooser(TFileChooser* chooser);
    TFileChooser& Chooser() const { return *chooser_; }

    // Operations used by the dialogs and the run
    void AddOutputLine(const std::string& text);
    void UpdateButtons();
    void UpdateFileLabels();
    void FreeAssociations();
    MiningMethod Method() const;
    const CRuleBase* FoundAssociations() const { return foundAssociations_.get(); }
    // The report lines as bytes, as the run wrote them.
    const std::vector<std::string>& ReportLines() const { return report_; }
    // True while a run is under way (the button offers Stop).
    bool Running() const;

    // Runs on the worker thread: one whole run, reported through the host.
    void RunComputation(TWindowHost& host);
    void ShowBusy();
    void ShowIdle();

    // Opens the files as if chosen through Open Data and Open Variables.
    void OpenFiles(const QString& data, const QString& vars);

    // The parameters a run takes from the window, read when it starts.
    MiningParams CollectParams() const;

    // Carries out what the current run has queued (window thread).
    void DrainRun(const std::shared_ptr<TRunChannel>& channel);

public slots:
    void FormCreate();
    void btOpenClick();
    void btOpenVariablesClick();
    void btEditVariablesClick();
    void btStartClick();
    void btSaveAssociationsClick();
    void btSaveInfoClick();
    void btHelpClick();
    void btExitClick();
    void cbMethodChange();
    void cbQuantifierChange();

signals:
    // Emitted on the window thread when a run has come back to idle.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void ChooseVariableFile(const QString& path);
    void StopRun();
    void RetireWorker();
    void ReapWorkers(bool wait);

    TFileChooser* chooser_;
    std::unique_ptr<CRuleBase> foundAssociations_;
    std::unique_ptr<TEvalThread> worker_;
    std::vector<std::unique_ptr<TEvalThread>> stoppedWorkers_;
    std::shared_ptr<TRunChannel> channel_;
    std::vector<std::string> report_;
    bool busy_ = false;
};

// Sets a file name label: "not opened" without a file, the path whole up to 40
// characters, else its first 16, "..." and its last 21.
QString FileLabelText(const QString& path);
// Replaces the extension of a path's file part (or appends to a name without
// one): ReplaceExtension("a/wine.dat", "-assoc.rb") gives "a/wine-assoc.rb".
QString ReplaceExtension(const QString& path, const QString& extension);
