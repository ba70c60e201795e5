/*
 * Builds the main window and drives each run from start to end. The constructor sets up five file
 * dialogs, the layout and the menus, then connects the run controller's signals so that rules,
 * counts, cell measures, progress and problems land in the window's fields. btStartClick collects
 * the parameters, clears the report and the results, and starts the controller; the same button
 * stops a run through StopRun. RunFinished and StopRun both return the window to idle through
 * SetRunState and then emit runFinished. UpdateButtons works out every button's and action's
 * enabled state from the files on disk, the run state and the held associations.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/data_view.h"
#include "app/main_window_parts.h"
#include "app/manual_window.h"
#include "app/message_bar.h"
#include "app/predict_dialog.h"
#include "app/rule_browser.h"
#include "app/run_controller.h"
#include "dialogs/edit_variables.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "mining/saving.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

using namespace window_parts;

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent), chooser_(&DefaultFileChooser()), runs_(new TRunController(this))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(kTitle);

    // The empty initial folder is set by FormCreate and then replaced by LoadSettings with the
    // last folder data was opened from.
    OpenDialogData = {TFileDialog::Open,
                      QStringLiteral("Open data file"),
                      QStringLiteral("dat"),
                      QStringLiteral("data files (*.dat *.csv *.tsv *.txt);;All files (*)|"
                                     "*.dat;*.csv;*.tsv;*.txt;*"),
                      true,
                      false,
                      {},
                      {}};
    OpenDialogVariables = {TFileDialog::Open,
                           QStringLiteral("Open variable file"),
                           QStringLiteral("var"),
                           QStringLiteral("variable files (*.var);;All files (*)|*.var;*"),
                           false,
                           false,
                           {},
                           {}};
    SaveDialogAssociations = {TFileDialog::Save,
                              QStringLiteral("Save associations"),
                              QStringLiteral("rb"),
                              QStringLiteral("rulebase descriptions (*.rb)|*.rb"),
                              false,
                              true,
                              {},
                              {}};
    SaveDialogExport = {TFileDialog::Save,
                        QStringLiteral("Export rules"),
                        QStringLiteral("csv"),
                        QStringLiteral("CSV, JSON or FCL (*.csv *.json *.fcl)|*.csv;*.json;*.fcl"),
                        false,
                        true,
                        {},
                        {}};
    SaveDialogInfo = {TFileDialog::Save,
                      QStringLiteral("Save info file"),
                      QStringLiteral("inf"),
                      QStringLiteral("info files (*.inf)|*.inf"),
                      false,
                      true,
                      {},
                      {}};

    // These run before the connections below, which dereference widget pointers such as
    // RuleBrowser when they connect and use StatusPanel0 and ProgressRun in their handlers.
    BuildLayout();
    BuildMenus();
    setAcceptDrops(true);

    connect(runs_, &TRunController::outputCleared, this, &TFormMain::StartReport);
    connect(runs_, &TRunController::outputLines, this, &TFormMain::AddOutputLines);
    connect(runs_, &TRunController::statusText, this, [this](const QString& text) {
        StatusPanel0->setText(text);
        // A new stage: the bar waits for its first percentage.
        ProgressRun->setRange(0, 0);
        // Painted now, so that a stage shows even when the next one follows
        // within the same batch.
        if (StatusPanel0->isVisible())
            StatusPanel0->repaint();
    });
    connect(runs_, &TRunController::associationsFreed, this, &TFormMain::FreeAssociations);
    connect(runs_, &TRunController::associationsPlaced, this,
            [this](std::shared_ptr<CRuleBase> associations) {
                // A placement replaces the held rules and drops the counts and cells of the old
                // ones. The generation bump lets ShowRulesInBrowser see that something changed,
                // and the parameters the run started with become those of the result.
                foundAssociations_ = std::move(associations);
                foundCounts_.clear();
                foundCells_.clear();
                ++resultGeneration_;
                resultParams_ = runParams_;
            });
    connect(runs_, &TRunController::associationsComment, this, [this](const std::string& text) {
        if (foundAssociations_)
            foundAssociations_->comment = text;
    });
    connect(runs_, &TRunController::progress, this, [this](int percent) {
        ProgressRun->setRange(0, 100);
        ProgressRun->setValue(percent);
    });
    // The precise reason behind a line that ended the run, or a file the run
    // could not write, as the command line gives it on standard error.
    connect(runs_, &TRunController::runProblem, this,
            [this](const QString& text) { runProblems_.append(Sentence(text)); });
    // Such as variable lines that name other columns than the data's at
    // their positions (the run goes on by position).
    connect(runs_, &TRunController::runWarning, this,
            [this](const QString& text) { runWarnings_.append(Sentence(text)); });
    // Counts and cell measures each bump the generation too, so the browser rebuilds with them
    // even when they arrive after the rules.
    connect(runs_, &TRunController::associationCounts, this,
            [this](const std::vector<AssociationCounts>& counts) {
                foundCounts_ = counts;
                ++resultGeneration_;
            });
    connect(runs_, &TRunController::cellMeasures, this,
            [this](const std::vector<CellMeasures>& cells) {
                foundCells_ = cells;
                ++resultGeneration_;
            });
    connect(RuleBrowser, &TRuleBrowser::exportRequested, this, &TFormMain::ExportRulesClick);
    connect(runs_, &TRunController::finished, this, &TFormMain::RunFinished);

    // FormCreate first resets the choices to their first entries, and LoadSettings then overwrites
    // them with the saved values; swapped, the saved values would be lost.
    FormCreate();
    LoadSettings();
}

TFormMain::~TFormMain()
{
    // A run still under way ends with the window; its worker must not outlive
    // the objects it reports to.
    delete runs_;
    runs_ = nullptr;
    // The cursor is restored only when ShowBusy pushed one, which keeps Qt's override cursor stack
    // balanced.
    if (busy_)
        QGuiApplication::restoreOverrideCursor();
}

void TFormMain::btAboutClick()
{
    QMessageBox::about(this, tr("About Lingmine"),
                       QStringLiteral("Lingmine 1.52\n\nMines linguistic associations from "
                                      "numeric tables."));
}

void TFormMain::FormCreate()
{
    // Only edRParam stays visible among the method parameters; the alpha, gammaFT and cover
    // controls stay hidden until something shows them.
    cbQuantifier->setCurrentIndex(0);
    cbRange->setCurrentIndex(0);
    cbMethod->setCurrentIndex(0);
    cbTypeOfCover->setCurrentIndex(0);

    OpenDialogData.initialDir = QCoreApplication::applicationDirPath();
    OpenDialogVariables.initialDir = QCoreApplication::applicationDirPath();

    edAlphaParam->hide();
    lbAlpha->hide();
    lbGammaFT->hide();
    edGammaFTParam->hide();
    typeOfCoverCaption->hide();
    cbTypeOfCover->hide();
    edRParam->show();

    // With no files and no rules, the UpdateButtons call below leaves Start, Edit Variables and
    // both saves disabled, and btOpenVariables waits until dataChosen_ is set.
    dataFilePath.clear();
    varFilePath.clear();
    foundAssociations_.reset();
    dataChosen_ = false;
    btOpenVariables->setEnabled(false);
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::SetFileChooser(TFileChooser* chooser)
{
    // A null chooser brings back the default one. The editor, when set, gets the same chooser, so
    // one call replaces every question the program asks.
    chooser_ = chooser ? chooser : &DefaultFileChooser();
    if (FormEditVariables)
        FormEditVariables->SetFileChooser(chooser_);
}

void TFormMain::SetEditor(TFormEditVariables* editor)
{
    // Removes every connection from the previous editor to this window, so a replaced editor no
    // longer triggers VariablesSaved.
    if (FormEditVariables)
        disconnect(FormEditVariables, nullptr, this, nullptr);
    FormEditVariables = editor;
    if (!editor)
        return;
    editor->SetFileChooser(chooser_);
    connect(editor, &TFormEditVariables::variablesSaved, this, &TFormMain::VariablesSaved);
}

TVariableFiles TFormMain::EditorFiles() const
{
    return {dataFilePath, varFilePath, Method(), cbTypeOfCover->currentIndex(),
            DataView->SharedSnapshot()};
}

void TFormMain::UpdateButtons()
{
    // The files are checked on disk at each call, so a file deleted meanwhile disables Start.
    const bool dataExists = FileExists(dataFilePath);
    const bool varExists = FileExists(varFilePath);
    const bool running = Running();
    // During a run the files stay as the run took them: a result must stay
    // tied to the files of its run.
    btStart->setEnabled(running || (dataExists && varExists));
    btOpen->setEnabled(!running);
    btOpenVariables->setEnabled(dataChosen_ && !running);
    btEditVariables->setEnabled(varExists && !running);
    btSaveAssociations->setEnabled(foundAssociations_ != nullptr);
    // Save Info is also offered without held rules when the method at index 1 is selected.
    btSaveInfo->setEnabled(foundAssociations_ != nullptr || cbMethod->currentIndex() == 1);

    // The menu actions mirror the buttons, so their state is read back from the buttons just set.
    actOpenData->setEnabled(btOpen->isEnabled());
    actOpenVariables->setEnabled(btOpenVariables->isEnabled());
    actEditVariables->setEnabled(btEditVariables->isEnabled());
    mnRecent->setEnabled(!running && !mnRecent->isEmpty());
    actSaveAssocs->setEnabled(btSaveAssociations->isEnabled());
    actSaveInfo->setEnabled(btSaveInfo->isEnabled());
    actStart->setEnabled(!running && dataExists && varExists);
    actStop->setEnabled(running);
    actExportRules->setEnabled(foundAssociations_ != nullptr);
}

void TFormMain::ShowBusy()
{
    // busy_ keeps a second ShowBusy from pushing another cursor; ShowIdle restores a cursor only
    // when one was pushed.
    if (!busy_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
    }
    StatusPanel0->setText(tr("working ...  "));
}

void TFormMain::ShowIdle()
{
    if (busy_) {
        QGuiApplication::restoreOverrideCursor();
        busy_ = false;
    }
    StatusPanel0->clear();
}

void TFormMain::btEditVariablesClick()
{
    if (Running())
        return;
    if (FormEditVariables)
        FormEditVariables->OpenEditor(EditorFiles());
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::btStartClick()
{
    // Start doubles as Stop: a click during a run stops it instead of starting another.
    if (runState_ == TRunState::Running) {
        StopRun();
        return;
    }
    // The parameters are read once, here, so edits made during the run do not reach it; the
    // associationsPlaced handler later copies them into resultParams_.
    runParams_ = CollectParams();
    runProblems_.clear();
    runWarnings_.clear();
    // A new run owns the report and the results from its start: whether it
    // fails, is stopped or finishes, nothing of an earlier run stays offered.
    FreeAssociations();
    StartReport();
    // Marks left by the previous run's rejected fields are cleared; HighlightRejectedFields sets
    // them again from the checks when this run finishes.
    for (QLineEdit* field : ParameterFields()) {
        field->setStyleSheet(QString());
        field->setProperty("rejected", false);
    }
    SaveSettings();
    // The raw data tab gives way to the report that the run is about to fill; any other result tab
    // stays in front.
    if (tabResults->currentWidget() == DataView)
        tabResults->setCurrentWidget(MemoOutput);
    runs_->Start(runParams_);
    SetRunState(TRunState::Running);
    UpdateButtons();
}

void TFormMain::SetRunState(TRunState state)
{
    runState_ = state;
    if (state == TRunState::Running) {
        btStart->setText(kStop);
        ShowBusy();
        // A range of 0 to 0 makes the bar show a busy indicator until the first progress signal
        // sets 0 to 100.
        ProgressRun->setRange(0, 0);
        ProgressRun->show();
    } else {
        btStart->setText(kStart);
        ShowIdle();
        ProgressRun->hide();
        ProgressRun->setRange(0, 100);
        ProgressRun->reset();
    }
}

void TFormMain::RunFinished(const RunOutcome& outcome, const std::vector<FailedCheck>& checks)
{
    lastOutcome_ = outcome;
    // An out-of-memory end adds its reason to the problems, so it reaches the warning below like
    // any other run problem.
    if (outcome.end == RunEnd::OutOfMemory)
        runProblems_.append(Sentence(QString::fromStdString(outcome.reason)));
    // Idle comes first, so UpdateButtons sees Running() as false and enables the file controls
    // again.
    SetRunState(TRunState::Idle);
    UpdateButtons();
    ShowRulesInBrowser();
    HighlightRejectedFields(checks);
    ShowReportSource();
    // Where a person must mend a file, say so where it cannot be missed.
    if (!runProblems_.isEmpty())
        Chooser().Warn(this, runProblems_.join('\n'));
    emit runFinished();
}

void TFormMain::StopRun()
{
    runs_->Stop();
    // Starting from a default RunOutcome means nothing of an earlier run's outcome remains besides
    // the Stopped end.
    lastOutcome_ = RunOutcome();
    lastOutcome_.end = RunEnd::Stopped;
    SetRunState(TRunState::Idle);
    // A stopped run leaves a mark where its report would have been.
    AddOutputLine(tr("The run was stopped.").toStdString());
    StatusPanel0->setText(tr("Stopped"));
    // The browser is brought in line with whatever rules are held once the run has stopped.
    ShowRulesInBrowser();
    UpdateButtons();
    emit runFinished();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // A run still under way is stopped before the settings are saved and the rules are freed.
    if (Running())
        StopRun();
    SaveSettings();
    FreeAssociations();
    QMainWindow::closeEvent(event);
}

bool TFormMain::event(QEvent* event)
{
    // Files may have gone or come while the window was in the background.
    if (event->type() == QEvent::WindowActivate) {
        UpdateButtons();
        UpdateFileLabels();
    }
    return QMainWindow::event(event);
}

void TFormMain::btHelpClick()
{
    // Shown inside the program: a desktop without a PDF viewer would show
    // nothing at all. The PDF beside it is for printing.
    if (!manualWindow_)
        manualWindow_ = new TManualWindow(this);
    if (!manualWindow_->Loaded())
        ShowMessage(tr("The manual could not be shown: it is missing from this build."));
    manualWindow_->show();
    manualWindow_->raise();
    manualWindow_->activateWindow();
}

void TFormMain::btExitClick()
{
    // Goes through closeEvent, so Exit also stops a run and saves the settings.
    close();
}
