// The main window's widgets and menus, placed as the user sees them.

#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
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

void TFormMain::BuildLayout()
{
    // Starting size of the window; the minimum below keeps the fixed-width side columns and the
    // centre usable.
    resize(1009, 575);
    setMinimumSize(640, 400);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top strip: the file buttons and labels, Help and Exit on the right.
    pnTop = Named(new QWidget(central), "pnTop");
    // The strip's height is fixed, so all spare vertical space goes to the middle row added with
    // stretch 1 below.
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
    // The button row spans all three grid columns, while the two label rows below use only columns
    // 0 and 1.
    top->addLayout(buttons, 0, 0, 1, 3);
    top->addWidget(Label1, 1, 0);
    top->addWidget(lbFileName, 1, 1);
    top->addWidget(Label2, 2, 0);
    top->addWidget(lbVarFileName, 2, 1);
    // Column 2 holds no widget and takes all the spare width, so the caption and file-name columns
    // stay at their content width and sit flush left.
    top->setColumnStretch(2, 1);
    outer->addWidget(pnTop);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    pnLeft = Named(new QWidget(central), "pnLeft");
    // The 15-pixel spacer matches the top strip's 15-pixel left margin, so the tabs line up under
    // the file buttons.
    pnLeft->setFixedWidth(15);
    middle->addWidget(pnLeft);

    pnCenter = Named(new QWidget(central), "pnCenter");
    auto* center = new QVBoxLayout(pnCenter);
    center->setContentsMargins(0, 0, 0, 0);
    lbReportSource = Named(new QLabel(pnCenter), "lbReportSource");
    lbReportSource->setWordWrap(true);
    lbReportSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Starts hidden, so it takes no height in the centre column until something shows it.
    lbReportSource->hide();
    center->addWidget(lbReportSource);
    MessageBar = new TMessageBar(pnCenter);
    // The window keeps a direct pointer to the message bar's own warning label; the bar still owns
    // it.
    lbRunWarning = MessageBar->lbRunWarning;
    center->addWidget(MessageBar);
    tabResults = Named(new QTabWidget(pnCenter), "tabResults");
    tabResults->setDocumentMode(true);
    MemoOutput = Named(new QPlainTextEdit(tabResults), "MemoOutput");
    MemoOutput->setReadOnly(true);
    MemoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With the vertical bar always on, the text area keeps the same width whether or not the
    // report overflows.
    MemoOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-pitch font keeps column-aligned report text lined up.
    MemoOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    RuleBrowser = new TRuleBrowser(tabResults);
    DataView = new TDataView(tabResults);
    // Data first: an opened table is seen before anything is run on it.
    tabResults->addTab(DataView, tr("D&ata"));
    tabResults->addTab(MemoOutput, tr("Re&port"));
    tabResults->addTab(RuleBrowser, tr("Ru&les"));
    center->addWidget(tabResults);
    // Stretch 1 gives the centre every pixel that the fixed-width left and right columns leave.
    middle->addWidget(pnCenter, 1);

    // Right column: method, quantifier or partition type in one place, range,
    // the parameter fields (each method's own fields lie on one another) and
    // the start panel at the bottom.
    pnRight = Named(new QWidget(central), "pnRight");
    // Only a starting width; it is replaced once all items exist, further down.
    pnRight->setFixedWidth(185);
    auto* right = new QGridLayout(pnRight);
    right->setContentsMargins(10, 4, 10, 6);
    right->setVerticalSpacing(3);
    methodCaption = BoldLabel(tr("Method"), "methodCaption", pnRight);
    cbMethod = Named(new QComboBox(pnRight), "cbMethod");
    // Order matters: Method() reads index 1 as F-transform and cbMethodChange reads index 0 as
    // linguistic.
    cbMethod->addItems({tr("Linguistic"), tr("F-transform")});
    quantifierCaption = BoldLabel(tr("Quantifier:"), "quantifierCaption", pnRight);
    cbQuantifier = Named(new QComboBox(pnRight), "cbQuantifier");
    // Order matters: cbQuantifierChange treats index 2 as the symmetrical quantifier and hides
    // gamma for it, and CollectParams passes the raw index on.
    cbQuantifier->addItems(
        {tr("Implicational"), tr("Implicational with reduction"), QStringLiteral("Symmetrical")});
    typeOfCoverCaption = BoldLabel(tr("Type of partition"), "typeOfCoverCaption", pnRight);
    cbTypeOfCover = Named(new QComboBox(pnRight), "cbTypeOfCover");
    // Only the two partitions exist: nothing else can be typed.
    cbTypeOfCover->setEditable(false);
    // CollectParams passes the raw index, so 0 is quadratic and 1 triangular.
    cbTypeOfCover->addItems({tr("Quadratic"), tr("Triangular")});
    rangeCaption = BoldLabel(tr("Range:"), "rangeCaption", pnRight);
    cbRange = Named(new QComboBox(pnRight), "cbRange");
    // The raw index goes into the run parameters, so the order of these three entries is part of
    // the contract.
    cbRange->addItems({tr("All"), tr("Atomic with ML & VE"), tr("Atomic only")});
    lbRParam = BoldLabel(tr("r:"), "lbRParam", pnRight);
    // Default texts; a run reads them as typed, unparsed.
    edRParam = Named(new QLineEdit(QStringLiteral("0.005"), pnRight), "edRParam");
    lbGamma = BoldLabel(tr("gamma:"), "lbGamma", pnRight);
    edGammaParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edGammaParam");
    lbMaxLength = BoldLabel(tr("Max. length:"), "lbMaxLength", pnRight);
    // Left empty by default, which the tooltip defines as no length limit.
    edMaxLength = Named(new QLineEdit(pnRight), "edMaxLength");
    edMaxLength->setToolTip(QStringLiteral("Conditions over 1 to this many antecedents; "
                                           "empty: over all of them"));
    // The evidence of the rules, compact: a label beside each field.
    pnSignificance = Named(new QWidget(pnRight), "pnSignificance");
    auto* evidence = new QGridLayout(pnSignificance);
    evidence->setContentsMargins(0, 4, 0, 0);
    evidence->setHorizontalSpacing(6);
    evidence->setVerticalSpacing(3);
    cbCorrection = Named(new QComboBox(pnSignificance), "cbCorrection");
    // CollectParams passes this index raw, so index 0 is "no test" and 1 to 3 the corrections in
    // this order.
    cbCorrection->addItems({tr("no test"), tr("none"), tr("Holm"), tr("FDR")});
    cbCorrection->setToolTip(
        tr("Fisher's exact test of every rule. none: raw p-values; Holm: family-wise error; FDR: "
           "Benjamini-Hochberg false discovery rate. Rules whose adjusted p-value is above alpha "
           "are left out."));
    edLevel = Named(new QLineEdit(pnSignificance), "edLevel");
    // The placeholder only shows the default; the field's text stays empty, and an empty text is
    // what a run receives.
    edLevel->setPlaceholderText(QStringLiteral("0.05"));
    edLevel->setToolTip(tr("The significance level alpha (0 < alpha <= 1); empty: 0.05."));
    chPruneUnproductive =
        Named(new QCheckBox(tr("Prune &unproductive"), pnSignificance), "chPruneUnproductive");
    chPruneUnproductive->setToolTip(
        tr("Keeps a rule only when its confidence beats that of every more general rule with "
           "the same succedent."));
    edHoldout = Named(new QLineEdit(pnSignificance), "edHoldout");
    edHoldout->setPlaceholderText(tr("none"));
    edHoldout->setToolTip(tr("The share of the records held out to test the found rules "
                             "(0 < share < 1); empty: mine on every record."));
    edSeed = Named(new QLineEdit(pnSignificance), "edSeed");
    edSeed->setPlaceholderText(QStringLiteral("0"));
    edSeed->setToolTip(tr("The seed of the holdout split: the same seed, the same split."));
    // Caption and field pairs, laid out in this order by the loop below.
    const std::pair<QString, QWidget*> evidenceRows[] = {{tr("Test:"), cbCorrection},
                                                         {tr("alpha:"), edLevel},
                                                         {tr("Holdout:"), edHoldout},
                                                         {tr("Seed:"), edSeed}};
    int evidenceRow = 0;
    for (const auto& [caption, field] : evidenceRows) {
        auto* label = new QLabel(caption, pnSignificance);
        // The buddy ties each caption to its field.
        label->setBuddy(field);
        evidence->addWidget(label, evidenceRow, 0);
        // The row advances after the field is placed, so each pair gets its own row.
        evidence->addWidget(field, evidenceRow++, 1);
        // The checkbox gets its own row spanning both columns right after alpha, so rows run Test
        // 0, alpha 1, prune 2, Holdout 3, Seed 4.
        if (field == edLevel)
            evidence->addWidget(chPruneUnproductive, evidenceRow++, 0, 1, 2);
    }
    evidence->setColumnStretch(1, 1);

    // The F-transform's two fields, placed in the same grid cells as the linguistic r and gamma
    // below.
    lbAlpha = BoldLabel(tr("r:"), "lbAlpha", pnRight);
    edAlphaParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edAlphaParam");
    lbGammaFT = BoldLabel(tr("gamma:"), "lbGammaFT", pnRight);
    edGammaFTParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edGammaFTParam");

    // Rows advance only on row++, so widgets placed without it share a cell with the next one.
    // Traced: caption 0, method 1, spacer 2, the two captions 3, the two combos 4, spacer 5, range
    // 6 and 7, spacer 8, r labels 9, r fields 10, gamma labels 11, gamma fields 12, max length 13
    // and 14, evidence 15, stretch 16, start panel 17.
    int row = 0;
    right->addWidget(methodCaption, row++, 0);
    right->addWidget(cbMethod, row++, 0);
    right->addItem(new QSpacerItem(0, 8), row++, 0);
    // Same row as the partition caption; cbMethodChange keeps only one of each pair visible.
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
    right->addWidget(pnSignificance, row++, 0);
    // An empty stretching row pushes the start panel to the bottom of the column.
    right->setRowStretch(row++, 1);

    pnStart = Named(new QWidget(pnRight), "pnStart");
    auto* start = new QGridLayout(pnStart);
    start->setContentsMargins(0, 0, 0, 0);
    start->setSpacing(6);
    btStart = Named(new QPushButton(kStart, pnStart), "btStart");
    btStart->setDefault(true);
    btSaveAssociations = Named(new QPushButton(tr("&Save Assocs"), pnStart), "btSaveAssociations");
    btSaveInfo = Named(new QPushButton(tr("Save &Info"), pnStart), "btSaveInfo");
    // Start sits in column 1, above Save Assocs, and cell 0,0 stays empty.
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
    // Right-aligned text in a fixed 150-pixel panel keeps the panel's right edge in one place as
    // its text changes.
    StatusPanel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusPanel1 = Named(new QLabel(StatusBar), "StatusPanel1");
    StatusPanel1->setFixedWidth(50);
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1);
    // A permanent widget stays at the bar's right end; the bar starts hidden and its range reads
    // as a percentage.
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

    // primaryScreen can return null, for example with no display attached, and then the window
    // keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Moves the window so that the centre of its 1009 by 575 rectangle lands on the centre of
        // the screen's free area.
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
    for (QLineEdit* field : ParameterFields()) {
        connect(field, &QLineEdit::returnPressed, this, &TFormMain::StartFromKeyboard);
        // The field itself is the connection's context, so the connection ends with the field;
        // textEdited fires only for user edits, so text set from code keeps a mark set by
        // HighlightRejectedFields.
        connect(field, &QLineEdit::textEdited, field, [field] {
            field->setStyleSheet(QString());
            // Clears both parts of the mark that HighlightRejectedFields sets: the style and the
            // "rejected" property.
            field->setProperty("rejected", false);
        });
    }
}

void TFormMain::BuildMenus()
{
    // Helper for every menu entry: adds the action, names it for lookup, and sets its shortcut,
    // where an empty key sequence means none.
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
    // Created empty here, between Open Variables and Edit Variables.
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
    // The handler below stops only while a run is going, so Escape does nothing when idle.
    actStop = action(mnRun, tr("S&top"), "actStop", QKeySequence(Qt::Key_Escape));
    mnRun->addSeparator();
    actPredict = action(mnRun, tr("&Predict..."), "actPredict", QKeySequence(Qt::CTRL | Qt::Key_P));
    actTune = action(mnRun, tr("T&une..."), "actTune");

    mnView = menuBar()->addMenu(tr("Vie&w"));
    mnView->setObjectName(QStringLiteral("mnView"));
    // A QActionGroup is exclusive by default, so checking one scheme unchecks the other two.
    auto* schemes = new QActionGroup(this);
    // Each entry writes the created action back into its member through the pointer.
    const struct {
        QAction** action;
        QString text;
        const char* name;
        ColourScheme scheme;
    } colours[] = {{&actColoursDesktop, tr("Colours of the &Desktop"), "actColoursDesktop",
                    ColourScheme::Desktop},
                   {&actColoursLight, tr("&Light Colours"), "actColoursLight", ColourScheme::Light},
                   {&actColoursDark, tr("D&ark Colours"), "actColoursDark", ColourScheme::Dark}};
    for (const auto& c : colours) {
        *c.action = action(mnView, c.text, c.name);
        (*c.action)->setCheckable(true);
        (*c.action)->setData(int(c.scheme));
        schemes->addAction(*c.action);
        // The scheme is captured by value; picking it both applies it and saves it as an int under
        // "view/colours".
        connect(*c.action, &QAction::triggered, this, [scheme = c.scheme] {
            ApplyColourScheme(scheme);
            QSettings().setValue(QStringLiteral("view/colours"), int(scheme));
        });
    }
    // setChecked does not emit triggered, so this marks the desktop scheme without applying or
    // saving anything.
    actColoursDesktop->setChecked(true);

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
    // The toolbar holds only these seven menu actions and shares their shortcuts and handlers.
    for (const auto& tool : tools) {
        tool.action->setIcon(style()->standardIcon(tool.icon));
        tbMain->addAction(tool.action);
        // Separators after Open, Stop and Predict group the toolbar as Open | Start, Stop | Save,
        // Export, Predict | Manual.
        if (tool.action == actOpenData || tool.action == actStop || tool.action == actPredict)
            tbMain->addSeparator();
    }

    // Menu items call the same handlers as the buttons, so both paths behave alike.
    connect(actOpenData, &QAction::triggered, this, &TFormMain::btOpenClick);
    connect(actOpenVariables, &QAction::triggered, this, &TFormMain::btOpenVariablesClick);
    connect(actEditVariables, &QAction::triggered, this, &TFormMain::btEditVariablesClick);
    connect(actSaveAssocs, &QAction::triggered, this, &TFormMain::btSaveAssociationsClick);
    connect(actSaveInfo, &QAction::triggered, this, &TFormMain::btSaveInfoClick);
    connect(actExportRules, &QAction::triggered, this, &TFormMain::ExportRulesClick);
    connect(actQuit, &QAction::triggered, this, &TFormMain::btExitClick);
    connect(actPredict, &QAction::triggered, this, &TFormMain::PredictClick);
    connect(actTune, &QAction::triggered, this, &TFormMain::TuneClick);
    // F5 goes through StartFromKeyboard, so it respects a running job and a disabled Start button
    // exactly as Return in a field does.
    connect(actStart, &QAction::triggered, this, &TFormMain::StartFromKeyboard);
    connect(actStop, &QAction::triggered, this, [this] {
        if (Running())
            StopRun();
    });
    connect(actManual, &QAction::triggered, this, &TFormMain::btHelpClick);
    connect(actAbout, &QAction::triggered, this, &TFormMain::btAboutClick);
}
