#include "app/main_window.h"

#include <QAction>
#include <QApplication>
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
#include "app/file_checks.h"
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

namespace {

const QString kStart = QStringLiteral("S&tart");
const QString kTitle = QStringLiteral("Lingmine 1.52");
const QString kStop = QStringLiteral("S&top");

QLabel* BoldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

bool FileExists(const QString& path)
{
    return ::FileExists(PathBytes(path));
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

const char* const kQuantifiers[] = {"Implicational", "Implicational with reduction", "Symmetrical"};
const char* const kRanges[] = {"All", "Atomic with ML & VE", "Atomic only"};
const char* const kCovers[] = {"Quadratic", "Triangular"};
constexpr int kRecentFiles = 8;
const QString kRejectedStyle = QStringLiteral("background: rgb(255, 215, 215);");

QString Item(const char* const* items, int count, int index)
{
    return index >= 0 && index < count ? QString::fromLatin1(items[index]) : QString();
}

} // namespace

QString DescribeRun(const MiningParams& params)
{
    const QString data = QFileInfo(PathFromBytes(params.dataPath)).fileName();
    const QString vars = QFileInfo(PathFromBytes(params.varPath)).fileName();
    QString text = QStringLiteral("data %1, variables %2; ").arg(data, vars);
    if (params.method == MiningMethod::FTransform) {
        text +=
            QStringLiteral("F-transform, %1 partition, r=%2, gamma=%3")
                .arg(Item(kCovers, 2, params.coverIndex), QString::fromStdString(params.alphaText),
                     QString::fromStdString(params.gammaFTText));
    } else {
        text += QStringLiteral("Linguistic, %1, range %2, r=%3")
                    .arg(Item(kQuantifiers, 3, params.quantifierIndex),
                         Item(kRanges, 3, params.rangeIndex), QString::fromStdString(params.rText));
        if (params.gammaVisible)
            text += QStringLiteral(", gamma=%1").arg(QString::fromStdString(params.gammaText));
        if (!params.maxLengthText.empty())
            text += QStringLiteral(", max. length %1")
                        .arg(QString::fromStdString(params.maxLengthText));
    }
    return text;
}

QString FileLabelText(const QString& path)
{
    if (!FileExists(path))
        return QStringLiteral("not opened");
    if (path.size() <= 40)
        return path;
    return path.left(16) + QStringLiteral("...") + path.right(21);
}

QString ReplaceExtension(const QString& path, const QString& extension)
{
    return PathFromBytes(ChangeFileExt(PathBytes(path), PathBytes(extension)));
}

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent), chooser_(&DefaultFileChooser()), runs_(new TRunController(this))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(kTitle);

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

    BuildLayout();
    BuildMenus();
    setAcceptDrops(true);

    connect(runs_, &TRunController::outputCleared, this, [this] {
        MemoOutput->clear();
        report_.clear();
        hasReport_ = true;
        reportStale_ = false;
        reportParams_ = runParams_;
        ShowReportSource();
    });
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
    connect(runs_, &TRunController::runProblem, this,
            [this](const QString& text) { runProblem_ = text; });
    // Such as variable lines that name other columns than the data's at
    // their positions (the run goes on by position).
    connect(runs_, &TRunController::runWarning, this, [this](const QString& text) {
        runWarnings_.append(text.left(1).toUpper() + text.mid(1) + '.');
    });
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

    FormCreate();
    LoadSettings();
}

TFormMain::~TFormMain()
{
    // A run still under way ends with the window; its worker must not outlive
    // the objects it reports to.
    delete runs_;
    runs_ = nullptr;
    if (busy_)
        QGuiApplication::restoreOverrideCursor();
}

void TFormMain::BuildLayout()
{
    resize(1009, 575);
    setMinimumSize(640, 400);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top strip: the file buttons and labels, Help and Exit on the right.
    pnTop = Named(new QWidget(central), "pnTop");
    pnTop->setFixedHeight(73);
    auto* top = new QGridLayout(pnTop);
    top->setContentsMargins(15, 6, 10, 4);
    top->setHorizontalSpacing(8);
    top->setVerticalSpacing(2);
    btOpen = Named(new QPushButton(tr("Open &Data"), pnTop), "btOpen");
    btOpenVariables = Named(new QPushButton(tr("Open &Variables"), pnTop), "btOpenVariables");
    btEditVariables = Named(new QPushButton(tr("&Edit Variables"), pnTop), "btEditVariables");
    Label1 = BoldLabel(tr("Data File:"), "Label1", pnTop);
    lbFileName = Named(new QLabel(pnTop), "lbFileName");
    Label2 = BoldLabel(tr("Variable File:"), "Label2", pnTop);
    lbVarFileName = Named(new QLabel(pnTop), "lbVarFileName");
    Help = Named(new QPushButton(tr("Help"), pnTop), "Help");
    // Alt+E belongs to Edit Variables.
    Button2 = Named(new QPushButton(tr("E&xit"), pnTop), "Button2");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(btOpen);
    buttons->addWidget(btOpenVariables);
    buttons->addWidget(btEditVariables);
    buttons->addStretch(1);
    buttons->addWidget(Help);
    buttons->addWidget(Button2);
    top->addLayout(buttons, 0, 0, 1, 3);
    top->addWidget(Label1, 1, 0);
    top->addWidget(lbFileName, 1, 1);
    top->addWidget(Label2, 2, 0);
    top->addWidget(lbVarFileName, 2, 1);
    top->setColumnStretch(2, 1);
    outer->addWidget(pnTop);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    pnLeft = Named(new QWidget(central), "pnLeft");
    pnLeft->setFixedWidth(15);
    middle->addWidget(pnLeft);

    pnCenter = Named(new QWidget(central), "pnCenter");
    auto* center = new QVBoxLayout(pnCenter);
    center->setContentsMargins(0, 0, 0, 0);
    lbReportSource = Named(new QLabel(pnCenter), "lbReportSource");
    lbReportSource->setWordWrap(true);
    lbReportSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbReportSource->hide();
    center->addWidget(lbReportSource);
    MessageBar = new TMessageBar(pnCenter);
    lbRunWarning = MessageBar->lbRunWarning;
    center->addWidget(MessageBar);
    tabResults = Named(new QTabWidget(pnCenter), "tabResults");
    tabResults->setDocumentMode(true);
    MemoOutput = Named(new QPlainTextEdit(tabResults), "MemoOutput");
    MemoOutput->setReadOnly(true);
    MemoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    RuleBrowser = new TRuleBrowser(tabResults);
    DataView = new TDataView(tabResults);
    // Data first: an opened table is seen before anything is run on it.
    tabResults->addTab(DataView, tr("D&ata"));
    tabResults->addTab(MemoOutput, tr("Re&port"));
    tabResults->addTab(RuleBrowser, tr("Ru&les"));
    center->addWidget(tabResults);
    middle->addWidget(pnCenter, 1);

    // Right column: method, quantifier or partition type in one place, range,
    // the parameter fields (each method's own fields lie on one another) and
    // the start panel at the bottom.
    pnRight = Named(new QWidget(central), "pnRight");
    pnRight->setFixedWidth(185);
    auto* right = new QGridLayout(pnRight);
    right->setContentsMargins(10, 4, 10, 6);
    right->setVerticalSpacing(3);
    methodCaption = BoldLabel(tr("Method"), "methodCaption", pnRight);
    cbMethod = Named(new QComboBox(pnRight), "cbMethod");
    cbMethod->addItems({tr("Linguistic"), tr("F-transform")});
    quantifierCaption = BoldLabel(tr("Quantifier:"), "quantifierCaption", pnRight);
    cbQuantifier = Named(new QComboBox(pnRight), "cbQuantifier");
    cbQuantifier->addItems(
        {tr("Implicational"), tr("Implicational with reduction"), QStringLiteral("Symmetrical")});
    typeOfCoverCaption = BoldLabel(tr("Type of partition"), "typeOfCoverCaption", pnRight);
    cbTypeOfCover = Named(new QComboBox(pnRight), "cbTypeOfCover");
    // Only the two partitions exist: nothing else can be typed.
    cbTypeOfCover->setEditable(false);
    cbTypeOfCover->addItems({tr("Quadratic"), tr("Triangular")});
    rangeCaption = BoldLabel(tr("Range:"), "rangeCaption", pnRight);
    cbRange = Named(new QComboBox(pnRight), "cbRange");
    cbRange->addItems({tr("All"), tr("Atomic with ML & VE"), tr("Atomic only")});
    lbRParam = BoldLabel(tr("r:"), "lbRParam", pnRight);
    edRParam = Named(new QLineEdit(QStringLiteral("0.005"), pnRight), "edRParam");
    lbGamma = BoldLabel(tr("gamma:"), "lbGamma", pnRight);
    edGammaParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edGammaParam");
    lbMaxLength = BoldLabel(tr("Max. length:"), "lbMaxLength", pnRight);
    edMaxLength = Named(new QLineEdit(pnRight), "edMaxLength");
    edMaxLength->setToolTip(QStringLiteral("Conditions over 1 to this many antecedents; "
                                           "empty: over all of them"));
    lbAlpha = BoldLabel(tr("r:"), "lbAlpha", pnRight);
    edAlphaParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edAlphaParam");
    lbGammaFT = BoldLabel(tr("gamma:"), "lbGammaFT", pnRight);
    edGammaFTParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edGammaFTParam");

    int row = 0;
    right->addWidget(methodCaption, row++, 0);
    right->addWidget(cbMethod, row++, 0);
    right->addItem(new QSpacerItem(0, 8), row++, 0);
    right->addWidget(quantifierCaption, row, 0);
    right->addWidget(typeOfCoverCaption, row++, 0);
    right->addWidget(cbQuantifier, row, 0);
    right->addWidget(cbTypeOfCover, row++, 0);
    right->addItem(new QSpacerItem(0, 8), row++, 0);
    right->addWidget(rangeCaption, row++, 0);
    right->addWidget(cbRange, row++, 0);
    right->addItem(new QSpacerItem(0, 8), row++, 0);
    right->addWidget(lbRParam, row, 0);
    right->addWidget(lbAlpha, row++, 0);
    right->addWidget(edRParam, row, 0);
    right->addWidget(edAlphaParam, row++, 0);
    right->addWidget(lbGamma, row, 0);
    right->addWidget(lbGammaFT, row++, 0);
    right->addWidget(edGammaParam, row, 0);
    right->addWidget(edGammaFTParam, row++, 0);
    right->addWidget(lbMaxLength, row++, 0);
    right->addWidget(edMaxLength, row++, 0);
    right->setRowStretch(row++, 1);

    pnStart = Named(new QWidget(pnRight), "pnStart");
    auto* start = new QGridLayout(pnStart);
    start->setContentsMargins(0, 0, 0, 0);
    start->setSpacing(6);
    btStart = Named(new QPushButton(kStart, pnStart), "btStart");
    btStart->setDefault(true);
    btSaveAssociations = Named(new QPushButton(tr("&Save Assocs"), pnStart), "btSaveAssociations");
    btSaveInfo = Named(new QPushButton(tr("Save &Info"), pnStart), "btSaveInfo");
    start->addWidget(btStart, 0, 1);
    start->addWidget(btSaveInfo, 1, 0);
    start->addWidget(btSaveAssociations, 1, 1);
    right->addWidget(pnStart, row++, 0);
    middle->addWidget(pnRight);
    outer->addLayout(middle, 1);

    // Bottom strip: the status bar with its two panels.
    pnBottom = Named(new QWidget(central), "pnBottom");
    auto* bottom = new QVBoxLayout(pnBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    StatusBar = Named(new QStatusBar(pnBottom), "StatusBar");
    StatusBar->setSizeGripEnabled(true);
    StatusPanel0 = Named(new QLabel(StatusBar), "StatusPanel0");
    StatusPanel0->setFixedWidth(150);
    StatusPanel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusPanel1 = Named(new QLabel(StatusBar), "StatusPanel1");
    StatusPanel1->setFixedWidth(50);
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1);
    ProgressRun = Named(new QProgressBar(StatusBar), "ProgressRun");
    ProgressRun->setMaximumWidth(220);
    ProgressRun->setRange(0, 100);
    ProgressRun->hide();
    StatusBar->addPermanentWidget(ProgressRun);
    bottom->addWidget(StatusBar);
    outer->addWidget(pnBottom);

    setCentralWidget(central);

    // The right column is as wide as its longest item needs.
    const int needed = cbQuantifier->sizeHint().width() + 20;
    pnRight->setFixedWidth(std::max(185, needed));

    edRParam->setToolTip(QStringLiteral("Support r: the least share of all records that must "
                                        "satisfy an association (0 < r <= 1)."));
    edGammaParam->setToolTip(QStringLiteral(
        "Confidence gamma: the least share of the records with the antecedents that must also "
        "have the succedent (0 < gamma <= 1). Not used by the symmetrical quantifier."));
    edAlphaParam->setToolTip(QStringLiteral(
        "Support r: the least share of the records that a combination of nodes must cover "
        "(0 < r <= 1)."));
    edGammaFTParam->setToolTip(QStringLiteral(
        "Fit gamma: how well a component must describe its records (0 < gamma <= 1)."));
    cbQuantifier->setToolTip(QStringLiteral(
        "Implicational: support and confidence; with reduction only the narrowest succedent of "
        "each antecedent is kept. Symmetrical: a*d >= b*c and support."));
    cbRange->setToolTip(tr("Which evaluative expressions describe the values."));
    cbTypeOfCover->setToolTip(tr("The shape of the partition's basic functions."));
    cbMethod->setToolTip(tr("The mining method; opening a variable file chooses it."));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }

    connect(btOpen, &QPushButton::clicked, this, &TFormMain::btOpenClick);
    connect(btOpenVariables, &QPushButton::clicked, this, &TFormMain::btOpenVariablesClick);
    connect(btEditVariables, &QPushButton::clicked, this, &TFormMain::btEditVariablesClick);
    connect(btStart, &QPushButton::clicked, this, &TFormMain::btStartClick);
    connect(btSaveAssociations, &QPushButton::clicked, this, &TFormMain::btSaveAssociationsClick);
    connect(btSaveInfo, &QPushButton::clicked, this, &TFormMain::btSaveInfoClick);
    connect(Help, &QPushButton::clicked, this, &TFormMain::btHelpClick);
    connect(Button2, &QPushButton::clicked, this, &TFormMain::btExitClick);
    // Only the user's choice runs the handlers, as with the original lists;
    // the window applies them itself where it changes a selection.
    connect(cbMethod, &QComboBox::activated, this, &TFormMain::cbMethodChange);
    connect(cbQuantifier, &QComboBox::activated, this, &TFormMain::cbQuantifierChange);
    // Return in a parameter field starts a run; an edit clears its mark.
    for (QLineEdit* field : {edRParam, edGammaParam, edMaxLength, edAlphaParam, edGammaFTParam}) {
        connect(field, &QLineEdit::returnPressed, this, &TFormMain::StartFromKeyboard);
        connect(field, &QLineEdit::textEdited, field, [field] {
            field->setStyleSheet(QString());
            field->setProperty("rejected", false);
        });
    }
}

void TFormMain::BuildMenus()
{
    auto action = [this](QMenu* menu, const QString& text, const char* name,
                         const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        return a;
    };
    mnFile = menuBar()->addMenu(tr("&File"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    actOpenData =
        action(mnFile, tr("Open &Data..."), "actOpenData", QKeySequence(Qt::CTRL | Qt::Key_O));
    actOpenVariables = action(mnFile, tr("Open &Variables..."), "actOpenVariables");
    mnRecent = mnFile->addMenu(tr("Open &Recent"));
    mnRecent->setObjectName(QStringLiteral("mnRecent"));
    actEditVariables = action(mnFile, tr("&Edit Variables..."), "actEditVariables");
    mnFile->addSeparator();
    actSaveAssocs =
        action(mnFile, tr("&Save Assocs..."), "actSaveAssocs", QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveInfo = action(mnFile, tr("Save &Info..."), "actSaveInfo");
    actExportRules = action(mnFile, tr("E&xport Rules..."), "actExportRules",
                            QKeySequence(Qt::CTRL | Qt::Key_E));
    mnFile->addSeparator();
    actQuit = action(mnFile, tr("&Quit"), "actQuit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnRun = menuBar()->addMenu(tr("&Run"));
    mnRun->setObjectName(QStringLiteral("mnRun"));
    actStart = action(mnRun, tr("&Start"), "actStart", QKeySequence(Qt::Key_F5));
    actStop = action(mnRun, tr("S&top"), "actStop", QKeySequence(Qt::Key_Escape));
    mnRun->addSeparator();
    actPredict = action(mnRun, tr("&Predict..."), "actPredict", QKeySequence(Qt::CTRL | Qt::Key_P));

    mnHelp = menuBar()->addMenu(tr("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    actManual = action(mnHelp, tr("&Manual"), "actManual", QKeySequence(Qt::Key_F1));
    actAbout = action(mnHelp, tr("&About Lingmine"), "actAbout");

    // The toolbar: the everyday steps with the desktop's standard icons.
    tbMain = addToolBar(tr("Main toolbar"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const struct {
        QAction* action;
        QStyle::StandardPixmap icon;
    } tools[] = {{actOpenData, QStyle::SP_DialogOpenButton},
                 {actStart, QStyle::SP_MediaPlay},
                 {actStop, QStyle::SP_MediaStop},
                 {actSaveAssocs, QStyle::SP_DialogSaveButton},
                 {actExportRules, QStyle::SP_FileDialogDetailedView},
                 {actPredict, QStyle::SP_FileDialogContentsView},
                 {actManual, QStyle::SP_DialogHelpButton}};
    for (const auto& tool : tools) {
        tool.action->setIcon(style()->standardIcon(tool.icon));
        tbMain->addAction(tool.action);
        if (tool.action == actOpenData || tool.action == actStop || tool.action == actPredict)
            tbMain->addSeparator();
    }

    connect(actOpenData, &QAction::triggered, this, &TFormMain::btOpenClick);
    connect(actOpenVariables, &QAction::triggered, this, &TFormMain::btOpenVariablesClick);
    connect(actEditVariables, &QAction::triggered, this, &TFormMain::btEditVariablesClick);
    connect(actSaveAssocs, &QAction::triggered, this, &TFormMain::btSaveAssociationsClick);
    connect(actSaveInfo, &QAction::triggered, this, &TFormMain::btSaveInfoClick);
    connect(actExportRules, &QAction::triggered, this, &TFormMain::ExportRulesClick);
    connect(actQuit, &QAction::triggered, this, &TFormMain::btExitClick);
    connect(actPredict, &QAction::triggered, this, &TFormMain::PredictClick);
    connect(actStart, &QAction::triggered, this, &TFormMain::StartFromKeyboard);
    connect(actStop, &QAction::triggered, this, [this] {
        if (Running())
            StopRun();
    });
    connect(actManual, &QAction::triggered, this, &TFormMain::btHelpClick);
    connect(actAbout, &QAction::triggered, this, &TFormMain::btAboutClick);
}

void TFormMain::btAboutClick()
{
    QMessageBox::about(this, tr("About Lingmine"),
                       QStringLiteral("Lingmine 1.52\n\nMines linguistic associations from "
                                      "numeric tables."));
}

void TFormMain::StartFromKeyboard()
{
    if (!Running() && btStart->isEnabled())
        btStartClick();
}

void TFormMain::FormCreate()
{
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
    chooser_ = chooser ? chooser : &DefaultFileChooser();
    if (FormEditVariables)
        FormEditVariables->SetFileChooser(chooser_);
}

void TFormMain::SetEditor(TFormEditVariables* editor)
{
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

void TFormMain::VariablesSaved(const QString& path)
{
    // Save as makes the new file the variable file; either way the held
    // associations may no longer fit the variables.
    varFilePath = path;
    FreeAssociations();
    FilesChanged();
}

void TFormMain::FilesChanged()
{
    if (hasReport_)
        reportStale_ = true;
    ShowReportSource();
}

void TFormMain::ShowReportSource()
{
    if (!hasReport_) {
        lbReportSource->hide();
        MessageBar->SetRunWarnings({});
        return;
    }
    const QString source = DescribeRun(reportParams_);
    if (reportStale_) {
        lbReportSource->setText(tr("Earlier report (other files are open now) of %1").arg(source));
        lbReportSource->setStyleSheet(QStringLiteral("color: rgb(120, 120, 120);"));
    } else {
        lbReportSource->setText(tr("Report of %1").arg(source));
        lbReportSource->setStyleSheet(QString());
    }
    lbReportSource->setToolTip(PathFromBytes(reportParams_.dataPath) + '\n' +
                               PathFromBytes(reportParams_.varPath));
    lbReportSource->show();
    QStringList warnings = runWarnings_;
    if (!runProblem_.isEmpty())
        warnings.append(runProblem_);
    MessageBar->SetRunWarnings(warnings);
}

void TFormMain::ShowMessage(const QString& text)
{
    MessageBar->AddMessage(text);
}

void TFormMain::WarnAndShow(const QString& text)
{
    Chooser().Warn(this, text);
    ShowMessage(text);
}

void TFormMain::HighlightRejectedFields()
{
    const bool ftransform = reportParams_.method == MiningMethod::FTransform;
    QLineEdit* r = ftransform ? edAlphaParam : edRParam;
    QLineEdit* gamma = ftransform ? edGammaFTParam : edGammaParam;
    const std::pair<QLineEdit*, const char*> checks[] = {
        {r, "Wrong r parameter"},
        {gamma, "Wrong gamma parameter"},
        {edMaxLength, ftransform ? nullptr : "Wrong max. length parameter"}};
    for (const auto& [field, line] : checks) {
        const bool rejected =
            line && std::find(report_.begin(), report_.end(), std::string(line)) != report_.end();
        field->setProperty("rejected", rejected);
        field->setStyleSheet(rejected ? kRejectedStyle : QString());
    }
}

QStringList TFormMain::RecentFiles() const
{
    return QSettings().value(QStringLiteral("recent/files")).toStringList();
}

void TFormMain::RememberRecent(const QString& path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles)
        files.removeLast();
    QSettings settings;
    settings.setValue(QStringLiteral("recent/files"), files);
    settings.setValue(QStringLiteral("folders/data"), FolderOf(path));
    UpdateRecentMenu();
}

void TFormMain::RememberVariables(const QString& data, const QString& vars)
{
    QSettings settings;
    QVariantMap map = settings.value(QStringLiteral("recent/variables")).toMap();
    map.insert(data, vars);
    // Only the recent data files keep theirs.
    const QStringList recent = RecentFiles();
    for (auto it = map.begin(); it != map.end();)
        it = recent.contains(it.key()) ? std::next(it) : map.erase(it);
    settings.setValue(QStringLiteral("recent/variables"), map);
}

void TFormMain::UpdateRecentMenu()
{
    mnRecent->clear();
    int number = 0;
    for (const QString& path : RecentFiles()) {
        ++number;
        QAction* a = mnRecent->addAction(
            QStringLiteral("&%1 %2").arg(number).arg(QFileInfo(path).fileName()));
        a->setToolTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] {
            // With the variable file it was last used with, when that is still there.
            const QString vars = QSettings()
                                     .value(QStringLiteral("recent/variables"))
                                     .toMap()
                                     .value(path)
                                     .toString();
            OpenFiles(path, FileExists(vars) ? vars : QString());
        });
    }
    mnRecent->setEnabled(!Running() && !mnRecent->isEmpty());
}

void TFormMain::LoadSettings()
{
    QSettings settings;
    const QString folder = settings.value(QStringLiteral("folders/data")).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        OpenDialogData.initialDir = folder;
    const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // The toolbar and the panes as the user left them.
    restoreState(settings.value(QStringLiteral("window/state")).toByteArray());
    for (QSplitter* split : findChildren<QSplitter*>())
        split->restoreState(
            settings.value(QStringLiteral("window/") + split->objectName()).toByteArray());
    auto index = [&settings](const char* key, QComboBox* box) {
        const int i = settings.value(QLatin1String(key), box->currentIndex()).toInt();
        if (i >= 0 && i < box->count())
            box->setCurrentIndex(i);
    };
    index("run/method", cbMethod);
    index("run/quantifier", cbQuantifier);
    index("run/range", cbRange);
    index("run/cover", cbTypeOfCover);
    auto text = [&settings](const char* key, QLineEdit* field) {
        field->setText(settings.value(QLatin1String(key), field->text()).toString());
    };
    text("run/r", edRParam);
    text("run/gamma", edGammaParam);
    text("run/alpha", edAlphaParam);
    text("run/gammaFT", edGammaFTParam);
    text("run/maxLength", edMaxLength);
    cbMethodChange();
    UpdateRecentMenu();
}

void TFormMain::SaveSettings() const
{
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("window/state"), saveState());
    for (const QSplitter* split : findChildren<QSplitter*>())
        if (!split->objectName().isEmpty())
            settings.setValue(QStringLiteral("window/") + split->objectName(), split->saveState());
    settings.setValue(QStringLiteral("run/method"), cbMethod->currentIndex());
    settings.setValue(QStringLiteral("run/quantifier"), cbQuantifier->currentIndex());
    settings.setValue(QStringLiteral("run/range"), cbRange->currentIndex());
    settings.setValue(QStringLiteral("run/cover"), cbTypeOfCover->currentIndex());
    settings.setValue(QStringLiteral("run/r"), edRParam->text());
    settings.setValue(QStringLiteral("run/gamma"), edGammaParam->text());
    settings.setValue(QStringLiteral("run/alpha"), edAlphaParam->text());
    settings.setValue(QStringLiteral("run/gammaFT"), edGammaFTParam->text());
    settings.setValue(QStringLiteral("run/maxLength"), edMaxLength->text());
}

void TFormMain::AddOutputLine(const std::string& text)
{
    report_.push_back(text);
    MemoOutput->appendPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void TFormMain::AddOutputLines(const std::vector<std::string>& lines)
{
    QStringList text;
    text.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines) {
        text.append(QString::fromUtf8(line.data(), qsizetype(line.size())));
        report_.push_back(line);
    }
    MemoOutput->appendPlainText(text.join('\n'));
}

void TFormMain::UpdateButtons()
{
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
    btSaveInfo->setEnabled(foundAssociations_ != nullptr || cbMethod->currentIndex() == 1);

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

void TFormMain::UpdateFileLabels()
{
    lbFileName->setText(FileLabelText(dataFilePath));
    lbVarFileName->setText(FileLabelText(varFilePath));
    // The title names the open table.
    setWindowTitle(
        dataFilePath.isEmpty()
            ? kTitle
            : QStringLiteral("%1 \u2014 %2").arg(QFileInfo(dataFilePath).fileName(), kTitle));
}

void TFormMain::ShowData()
{
    DataView->ShowFile(dataFilePath);
    tabResults->setCurrentWidget(DataView);
}

void TFormMain::FreeAssociations()
{
    if (foundAssociations_)
        ++resultGeneration_;
    foundAssociations_.reset();
    foundCounts_.clear();
    foundCells_.clear();
    ShowRulesInBrowser();
    UpdateButtons();
}

void TFormMain::ShowRulesInBrowser()
{
    // Rebuilt only when the held rules changed: a run that ended at a check
    // keeps the table as the user left it.
    if (browsedGeneration_ == resultGeneration_)
        return;
    browsedGeneration_ = resultGeneration_;
    RuleBrowser->SetRules(foundAssociations_ ? BuildExportModel(ExportSource()) : ExportModel());
}

RuleExportSource TFormMain::ExportSource() const
{
    // The result's own run: its files and parameters, whatever is open now.
    RuleExportSource source;
    source.params = resultParams_;
    source.rules = foundAssociations_.get();
    source.counts = foundCounts_;
    source.cells = foundCells_;
    return source;
}

MiningMethod TFormMain::Method() const
{
    return cbMethod->currentIndex() == 1 ? MiningMethod::FTransform : MiningMethod::Linguistic;
}

MiningParams TFormMain::CollectParams() const
{
    MiningParams params;
    params.dataPath = PathBytes(dataFilePath);
    params.varPath = PathBytes(varFilePath);
    params.method = Method();
    params.rangeIndex = cbRange->currentIndex();
    params.quantifierIndex = cbQuantifier->currentIndex();
    params.coverIndex = cbTypeOfCover->currentIndex();
    params.rText = edRParam->text().toStdString();
    params.gammaText = edGammaParam->text().toStdString();
    params.alphaText = edAlphaParam->text().toStdString();
    params.gammaFTText = edGammaFTParam->text().toStdString();
    // Hidden explicitly, not merely off screen: a window not yet shown still
    // checks the fields the user would see.
    params.rVisible = !edRParam->isHidden();
    params.gammaVisible = !edGammaParam->isHidden();
    params.alphaVisible = !edAlphaParam->isHidden();
    params.gammaFTVisible = !edGammaFTParam->isHidden();
    if (!edMaxLength->isHidden())
        params.maxLengthText = edMaxLength->text().toStdString();
    return params;
}

void TFormMain::ShowBusy()
{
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

void TFormMain::btOpenClick()
{
    if (Running())
        return;
    if (Chooser().Execute(OpenDialogData, this)) {
        dataFilePath = OpenDialogData.fileName;
        FreeAssociations();
        varFilePath.clear();
        dataChosen_ = true;
        btOpenVariables->setEnabled(true);
        OpenDialogData.initialDir = FolderOf(dataFilePath);
        RememberRecent(dataFilePath);
        FilesChanged();
        ShowData();
    }
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::btOpenVariablesClick()
{
    if (Running() || !dataChosen_)
        return;
    OpenDialogVariables.initialDir = FolderOf(dataFilePath);
    const QString suggested = ReplaceExtension(dataFilePath, QStringLiteral(".var"));
    OpenDialogVariables.fileName = FileExists(suggested) ? suggested : QString();
    if (Chooser().Execute(OpenDialogVariables, this))
        ChooseVariableFile(OpenDialogVariables.fileName);
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::ChooseVariableFile(const QString& path)
{
    FreeAssociations();
    varFilePath = path;
    if (!FileExists(varFilePath)) {
        // The report belongs to a run: why no variable file could be written
        // goes to a message and the message bar, never into another report.
        std::string reason;
        const int written =
            WriteDefaultVariableFile(PathBytes(dataFilePath), PathBytes(varFilePath),
                                     [&reason](const std::string& line) { reason = line; });
        if (written != kDefaultVarWritten) {
            const std::string fault = DescribeDataFileFault(PathBytes(dataFilePath));
            if (!fault.empty())
                reason = fault;
            QString text = tr("The variable file %1 could not be written").arg(varFilePath);
            if (!reason.empty())
                text += QStringLiteral(": ") + QString::fromStdString(reason);
            text += '.';
            WarnAndShow(text);
        }
    }
    FilesChanged();
    // When no file could be written the method stays as it was. Only a
    // regular file is read: opening a named pipe would wait for a writer and
    // freeze the window.
    if (!FileExists(varFilePath)) {
        varFilePath.clear(); // no path of a file that is not there
        return;
    }
    const VariableFileMethod method = DetectVariableFileMethod(PathBytes(varFilePath));
    if (method == VariableFileMethod::Unreadable)
        return;
    RememberVariables(dataFilePath, varFilePath);
    cbMethod->setCurrentIndex(method == VariableFileMethod::FTransform ? 1 : 0);
    cbMethodChange();
}

void TFormMain::OpenFiles(const QString& data, const QString& vars)
{
    if (data.isEmpty() || Running())
        return;
    const QString dataPath = QDir::cleanPath(QFileInfo(data).absoluteFilePath());
    if (!FileExists(dataPath)) {
        Chooser().Warn(this, tr("Data file not found: %1").arg(dataPath));
        return;
    }
    dataFilePath = dataPath;
    FreeAssociations();
    varFilePath.clear();
    dataChosen_ = true;
    btOpenVariables->setEnabled(true);
    OpenDialogData.initialDir = FolderOf(dataFilePath);
    RememberRecent(dataFilePath);
    FilesChanged();
    ShowData();
    if (!vars.isEmpty())
        ChooseVariableFile(QDir::cleanPath(QFileInfo(vars).absoluteFilePath()));
    UpdateButtons();
    UpdateFileLabels();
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

void TFormMain::cbMethodChange()
{
    const bool linguistic = cbMethod->currentIndex() == 0;
    for (QWidget* w : {static_cast<QWidget*>(cbQuantifier),
                       static_cast<QWidget*>(quantifierCaption), static_cast<QWidget*>(cbRange),
                       static_cast<QWidget*>(rangeCaption), static_cast<QWidget*>(edRParam),
                       static_cast<QWidget*>(lbGamma), static_cast<QWidget*>(edGammaParam),
                       static_cast<QWidget*>(lbMaxLength), static_cast<QWidget*>(edMaxLength)})
        w->setVisible(linguistic);
    for (QWidget* w :
         {static_cast<QWidget*>(edAlphaParam), static_cast<QWidget*>(lbAlpha),
          static_cast<QWidget*>(edGammaFTParam), static_cast<QWidget*>(lbGammaFT),
          static_cast<QWidget*>(typeOfCoverCaption), static_cast<QWidget*>(cbTypeOfCover)})
        w->setVisible(!linguistic);
    lbRParam->show();
    // The symmetrical quantifier takes no gamma, whichever way the method
    // was chosen.
    if (linguistic)
        cbQuantifierChange();
    UpdateButtons();
}

void TFormMain::cbQuantifierChange()
{
    const bool gamma = cbQuantifier->currentIndex() != 2;
    lbGamma->setVisible(gamma);
    edGammaParam->setVisible(gamma);
}

void TFormMain::btStartClick()
{
    if (runState_ == TRunState::Running) {
        StopRun();
        return;
    }
    runParams_ = CollectParams();
    runProblem_.clear();
    runWarnings_.clear();
    // A new run owns the report and the results from its start: whether it
    // fails, is stopped or finishes, nothing of an earlier run stays offered.
    FreeAssociations();
    MemoOutput->clear();
    report_.clear();
    hasReport_ = true;
    reportStale_ = false;
    reportParams_ = runParams_;
    ShowReportSource();
    for (QLineEdit* field : {edRParam, edGammaParam, edMaxLength, edAlphaParam, edGammaFTParam}) {
        field->setStyleSheet(QString());
        field->setProperty("rejected", false);
    }
    SaveSettings();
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

void TFormMain::RunFinished()
{
    SetRunState(TRunState::Idle);
    UpdateButtons();
    ShowRulesInBrowser();
    HighlightRejectedFields();
    ShowReportSource();
    // Where a person must mend a file, say so where it cannot be missed.
    if (!runProblem_.isEmpty())
        Chooser().Warn(this, runProblem_);
    emit runFinished();
}

void TFormMain::StopRun()
{
    runs_->Stop();
    SetRunState(TRunState::Idle);
    // A stopped run leaves a mark where its report would have been.
    AddOutputLine(tr("The run was stopped.").toStdString());
    StatusPanel0->setText(tr("Stopped"));
    ShowRulesInBrowser();
    UpdateButtons();
    emit runFinished();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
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

namespace {

// The tables the window reads: the data format, CSV and TSV.
bool IsDataFileName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("dat") || suffix == QStringLiteral("csv") ||
           suffix == QStringLiteral("tsv") || suffix == QStringLiteral("txt");
}

QString DroppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls()[0].isLocalFile())
        return {};
    const QString path = mime->urls()[0].toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Running() && !DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    if (OpenDropped(event->mimeData()))
        event->acceptProposedAction();
}

bool TFormMain::OpenDropped(const QMimeData* mime)
{
    const QString path = DroppedFile(mime);
    if (Running() || path.isEmpty())
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A variable file joins the open data; a table is opened as data; any
    // other file (a rule base, an exported block) is refused with a word.
    if (suffix == QStringLiteral("var")) {
        if (!dataChosen_) {
            WarnAndShow(tr("%1 is a variable file: open a data file first, then drop it.")
                            .arg(QFileInfo(path).fileName()));
            return false;
        }
        ChooseVariableFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        UpdateButtons();
        UpdateFileLabels();
        return true;
    }
    if (!IsDataFileName(path)) {
        WarnAndShow(tr("%1 was not opened: only data files (.dat, .csv, .tsv, .txt) and "
                       "variable files (.var) can be dropped here.")
                        .arg(QFileInfo(path).fileName()));
        return false;
    }
    OpenFiles(path, QString());
    return true;
}

void TFormMain::btSaveAssociationsClick()
{
    if (!foundAssociations_)
        return;
    // The result names the files of the run that found it, whatever is open now.
    const QString runData = PathFromBytes(resultParams_.dataPath);
    const QString suggested = ReplaceExtension(runData, QStringLiteral("-assoc.rb"));
    SaveDialogAssociations.initialDir = FolderOf(suggested);
    SaveDialogAssociations.fileName = QFileInfo(suggested).fileName();
    if (!Chooser().Execute(SaveDialogAssociations, this))
        return;
    if (!ConfirmReplace(SaveDialogAssociations.fileName))
        return;
    std::string error;
    if (!SaveAssociations(*foundAssociations_, PathBytes(SaveDialogAssociations.fileName),
                          resultParams_.dataPath, resultParams_.varPath, error))
        WarnAndShow(QStringLiteral("The associations were not saved to %1: %2")
                        .arg(SaveDialogAssociations.fileName, QString::fromStdString(error)));
    else
        savedRules_ = SaveDialogAssociations.fileName;
}

void TFormMain::ExportRulesClick()
{
    if (!foundAssociations_)
        return;
    const QString runData = PathFromBytes(resultParams_.dataPath);
    const QString suggested = ReplaceExtension(runData, QStringLiteral("-rules.csv"));
    SaveDialogExport.initialDir = FolderOf(suggested);
    SaveDialogExport.fileName = QFileInfo(suggested).fileName();
    if (!Chooser().Execute(SaveDialogExport, this))
        return;
    const QString path = SaveDialogExport.fileName;
    if (!ExportFormatOf(PathBytes(path))) {
        Chooser().Warn(this, QStringLiteral("%1 was not written: the name must end in .csv, "
                                            ".json or .fcl, which chooses the format.")
                                 .arg(path));
        return;
    }
    if (!ConfirmReplace(path))
        return;
    std::string error;
    if (!ExportRules(ExportSource(), PathBytes(path), error))
        WarnAndShow(QStringLiteral("The rules were not exported to %1: %2")
                        .arg(path, QString::fromStdString(error)));
}

void TFormMain::PredictClick()
{
    // One dialog, kept: it remembers its files between uses. It starts with
    // the rule base saved last and the open data file.
    const QString folder =
        dataFilePath.isEmpty() ? OpenDialogData.initialDir : FolderOf(dataFilePath);
    if (!predictDialog_) {
        predictDialog_ = new TPredictDialog(Chooser(), folder, this);
        if (!savedRules_.isEmpty())
            predictDialog_->EditRules->setText(savedRules_);
        predictDialog_->EditData->setText(dataFilePath);
    } else {
        if (!savedRules_.isEmpty() && predictDialog_->EditRules->text().isEmpty())
            predictDialog_->EditRules->setText(savedRules_);
        if (predictDialog_->EditData->text().isEmpty())
            predictDialog_->EditData->setText(dataFilePath);
    }
    predictDialog_->show();
    predictDialog_->raise();
    predictDialog_->activateWindow();
}

void TFormMain::btSaveInfoClick()
{
    // Named after the variable file of the run that wrote the report.
    const QString vars = hasReport_ ? PathFromBytes(reportParams_.varPath) : varFilePath;
    const QString suggested = ReplaceExtension(vars, QStringLiteral(".inf"));
    SaveDialogInfo.initialDir = FolderOf(suggested);
    SaveDialogInfo.fileName = QFileInfo(suggested).fileName();
    if (!Chooser().Execute(SaveDialogInfo, this))
        return;
    if (!ConfirmReplace(SaveDialogInfo.fileName))
        return;
    std::string error;
    if (!SaveInfo(report_, PathBytes(SaveDialogInfo.fileName), error))
        WarnAndShow(QStringLiteral("The info file was not saved to %1: %2")
                        .arg(SaveDialogInfo.fileName, QString::fromStdString(error)));
}

bool TFormMain::ConfirmReplace(const QString& path)
{
    // The file dialog's question is about any existing file; a read-only one
    // is replaced only when the user says so once more.
    return !IsReadOnlyFile(path) ||
           Chooser().Confirm(this, tr("%1 is read-only.\nReplace it anyway?").arg(path));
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
    close();
}
