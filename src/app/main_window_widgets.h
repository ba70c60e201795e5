#pragma once

// The main window's controls, made by its layout code. The window inherits
// them privately (as a designer form's class would be), so only it changes
// them; tests read them through TFormMain::Ui().

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QWidget;
class TDataView;
class TMessageBar;
class TRuleBrowser;

struct TMainWidgets {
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
    // Linguistic method: the longest condition (empty: every antecedent).
    QLabel* lbMaxLength = nullptr;
    QLineEdit* edMaxLength = nullptr;
    // Linguistic method: the evidence asked of the rules (empty fields and
    // "no test" leave the run as without them).
    QWidget* pnSignificance = nullptr;
    QComboBox* cbCorrection = nullptr;
    QLineEdit* edLevel = nullptr;
    QCheckBox* chPruneUnproductive = nullptr;
    QLineEdit* edHoldout = nullptr;
    QLineEdit* edSeed = nullptr;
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
    // The report and the rule browser, on tabs.
    QTabWidget* tabResults = nullptr;
    QPlainTextEdit* MemoOutput = nullptr;
    TRuleBrowser* RuleBrowser = nullptr;
    // The open table's records and column summaries.
    TDataView* DataView = nullptr;
    QWidget* pnBottom = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel0 = nullptr;      // the status text
    QLabel* StatusPanel1 = nullptr;      // stays empty
    QProgressBar* ProgressRun = nullptr; // how far a long step has come
    // Above the report: the files and settings that produced it, and what the
    // user should know about that run (refused names, a file's faulty line).
    QLabel* lbReportSource = nullptr;
    // Warnings and errors that stay in view until dismissed; lbRunWarning
    // is its line for the run's own warnings.
    TMessageBar* MessageBar = nullptr;
    QLabel* lbRunWarning = nullptr;

    // Menu bar
    QMenu* mnFile = nullptr;
    QMenu* mnRecent = nullptr;
    QMenu* mnRun = nullptr;
    // View: the colour scheme, the desktop's or light or dark (remembered).
    QMenu* mnView = nullptr;
    QAction* actColoursDesktop = nullptr;
    QAction* actColoursLight = nullptr;
    QAction* actColoursDark = nullptr;
    QMenu* mnHelp = nullptr;
    QToolBar* tbMain = nullptr;
    QAction* actOpenData = nullptr;
    QAction* actOpenVariables = nullptr;
    QAction* actEditVariables = nullptr;
    QAction* actSaveInfo = nullptr;
    QAction* actSaveAssocs = nullptr;
    QAction* actExportRules = nullptr;
    QAction* actQuit = nullptr;
    QAction* actStart = nullptr;
    QAction* actStop = nullptr;
    QAction* actPredict = nullptr;
    QAction* actTune = nullptr;
    QAction* actManual = nullptr;
    QAction* actAbout = nullptr;
};
