#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window_widgets.h"
#include "dialogs/file_chooser.h"
#include "mining/mining_host.h"
#include "mining/mining_run.h"
#include "mining/rule_export.h"

class CRuleBase;
class QMimeData;
class TFormEditVariables;
class TManualWindow;
class TRunController;
class TPredictDialog;
class TTuneDialog;
struct TVariableFiles;

// Whether a run is under way; Start and Stop are one button.
enum class TRunState { Idle, Running };

// The main window: files, method and parameters, Start/Stop, the report and
// the saves. Its controls are its own: others read them through Ui(). The
// dialogs get what they need from the window and hand back their results;
// runs go through the run controller.
class TFormMain : public QMainWindow, private TMainWidgets {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The variable editor opened by Edit Variables (set at start-up); the
    // window applies what it saves.
    void SetEditor(TFormEditVariables* editor);
    TFormEditVariables* Editor() const { return FormEditVariables; }
    // What the editor and the context dialog work on.
    TVariableFiles EditorFiles() const;

    // The open data file and variable file ("" when none).
    const QString& DataFilePath() const { return dataFilePath; }
    const QString& VarFilePath() const { return varFilePath; }
    // The controls, by the names the window gives them (tests and the
    // snapshot program reach them here).
    const TMainWidgets& Ui() const { return *this; }
    const TFileDialog& OpenDataDialog() const { return OpenDialogData; }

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
    // What an export of the held rules is made from (also the rule browser's rows).
    RuleExportSource ExportSource() const;
    // The report lines as bytes, as the run wrote them.
    const std::vector<std::string>& ReportLines() const { return report_; }
    TRunState RunState() const { return runState_; }
    // How the last run ended (Completed before any run).
    const RunOutcome& LastOutcome() const { return lastOutcome_; }
    // True while a run is under way (the button offers Stop).
    bool Running() const { return runState_ == TRunState::Running; }
    TRunController& Runs() const { return *runs_; }
    // The files and settings of the run that wrote the report, and of the run
    // that placed the held associations (saves use these, not the files
    // opened since).
    const MiningParams& ReportParams() const { return reportParams_; }
    const MiningParams& ResultParams() const { return resultParams_; }
    // True when other files were opened after the report was written.
    bool ReportStale() const { return reportStale_; }
    // Recently opened data files, newest first.
    QStringList RecentFiles() const;

    void ShowBusy();
    void ShowIdle();
    // Adds a message to the bar above the results.
    void ShowMessage(const QString& text);

    // Opens a file dropped on the window: a variable file joins the open data,
    // anything else is opened as a data file. False when nothing was taken.
    bool OpenDropped(const QMimeData* mime);

    // Opens the files as if chosen through Open Data and Open Variables.
    void OpenFiles(const QString& data, const QString& vars);

    // The parameters a run takes from the window, read when it starts.
    MiningParams CollectParams() const;

public slots:
    void FormCreate();
    void btOpenClick();
    void btOpenVariablesClick();
    void btEditVariablesClick();
    void btStartClick();
    void btSaveAssociationsClick();
    void btSaveInfoClick();
    // Export Rules: the held rules as CSV, JSON or FCL, by the extension.
    void ExportRulesClick();
    // Predict: the dialog that runs a saved rule base on a data file.
    void PredictClick();
    // Tune: the dialog that chooses settings by cross-validation.
    void TuneClick();
    void btHelpClick();
    void btExitClick();
    void cbMethodChange();
    void cbQuantifierChange();

signals:
    // Emitted on the window thread when a run has come back to idle.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    // File dialogs
    TFileDialog OpenDialogData;
    TFileDialog OpenDialogVariables;
    TFileDialog SaveDialogAssociations;
    TFileDialog SaveDialogInfo;
    TFileDialog SaveDialogExport;

    QString dataFilePath;
    QString varFilePath;

    void BuildLayout();
    void BuildMenus();
    void LoadSettings();
    void SaveSettings() const;
    void RememberRecent(const QString& path);
    void RememberVariables(const QString& data, const QString& vars);
    void WarnAndShow(const QString& text);
    // Says in the status bar for a while that a file was written.
    void ShowWritten(const QString& text);
    void ShowData();
    // Takes a data file as the open one (Open Data, a drop, a recent file).
    void UseDataFile(const QString& path);
    // An empty report for the run about to write it.
    void StartReport();
    void UpdateRecentMenu();
    void FilesChanged();
    void ShowReportSource();
    void HighlightRejectedFields(const std::vector<FailedCheck>& checks);
    void StartFromKeyboard();
    // Every parameter field: Return in one starts a run, an edit clears its mark.
    std::vector<QLineEdit*> ParameterFields() const;
    void btAboutClick();
    bool ConfirmReplace(const QString& path);
    void ChooseVariableFile(const QString& path);
    void StopRun();
    void SetRunState(TRunState state);
    void RunFinished(const RunOutcome& outcome, const std::vector<FailedCheck>& checks);
    void AddOutputLines(const std::vector<std::string>& lines);
    void VariablesSaved(const QString& path);
    void ShowRulesInBrowser();
    void RuleBaseSaved(const QString& path);

    TFileChooser* chooser_;
    TFormEditVariables* FormEditVariables = nullptr;
    TRunController* runs_ = nullptr;
    TRunState runState_ = TRunState::Idle;
    std::shared_ptr<CRuleBase> foundAssociations_;
    std::vector<AssociationCounts> foundCounts_;
    std::vector<CellMeasures> foundCells_;
    // The rule base saved last, offered by Predict.
    QString savedRules_;
    TPredictDialog* predictDialog_ = nullptr;
    TTuneDialog* tuneDialog_ = nullptr;
    TManualWindow* manualWindow_ = nullptr;
    // Counts placements and releases, so that the browser is rebuilt only
    // when the held rules changed.
    int resultGeneration_ = 0;
    int browsedGeneration_ = 0;
    std::vector<std::string> report_;
    bool busy_ = false;
    // Open Variables stays enabled once a data file was chosen (but not
    // during a run).
    bool dataChosen_ = false;
    MiningParams runParams_;
    MiningParams reportParams_;
    MiningParams resultParams_;
    QString reportDescription_;
    QString runDescription_;
    bool hasReport_ = false;
    bool reportStale_ = false;
    // Why the last run could not use or write its files, one sentence each.
    QStringList runProblems_;
    QStringList runWarnings_;
    RunOutcome lastOutcome_;
};

// A message of the engine's ("the data file ... cannot be used: ...") as a
// sentence: capitalised, with a full stop.
QString Sentence(const QString& text);

// The run's files and settings in words, as shown above the report.
QString DescribeRun(const MiningParams& params);

// Sets a file name label: "not opened" without a file, the path whole up to 40
// characters, else its first 16, "..." and its last 21.
QString FileLabelText(const QString& path);
// Replaces the extension of a path's file part (or appends to a name without
// one): ReplaceExtension("a/wine.dat", "-assoc.rb") gives "a/wine-assoc.rb".
QString ReplaceExtension(const QString& path, const QString& extension);
