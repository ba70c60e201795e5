#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/run_controller.h"
#include "dialogs/edit_variables.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "mining/saving.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

const QString kStart = QStringLiteral("S&tart");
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

} // namespace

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
    setWindowTitle(QStringLiteral("Lingmine 1.52"));

    OpenDialogData = {TFileDialog::Open,
                      QStringLiteral("Open data file"),
                      QStringLiteral("dat"),
                      QStringLiteral("data files (*.dat)|*.dat"),
                      true,
                      false,
                      {},
                      {}};
    OpenDialogVariables = {TFileDialog::Open,
                           QStringLiteral("Open variable file"),
                           QStringLiteral("var"),
                           QStringLiteral("variable files (*.var)|*.var"),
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
    SaveDialogInfo = {TFileDialog::Save,
                      QStringLiteral("Save info file"),
                      QStringLiteral("inf"),
                      QStringLiteral("info files (*.inf)|*.inf"),
                      false,
                      true,
                      {},
                      {}};

    BuildLayout();

    connect(runs_, &TRunController::outputCleared, this, [this] {
        MemoOutput->clear();
        report_.clear();
    });
    connect(runs_, &TRunController::outputLines, this, &TFormMain::AddOutputLines);
    connect(runs_, &TRunController::statusText, this, [this](const QString& text) {
        StatusPanel0->setText(text);
        // Painted now, so that a stage shows even when the next one follows
        // within the same batch.
        if (StatusPanel0->isVisible())
            StatusPanel0->repaint();
    });
    connect(runs_, &TRunController::associationsFreed, this, &TFormMain::FreeAssociations);
    connect(runs_, &TRunController::associationsPlaced, this,
            [this](std::shared_ptr<CRuleBase> associations) {
                foundAssociations_ = std::move(associations);
            });
    connect(runs_, &TRunController::associationsComment, this, [this](const std::string& text) {
        if (foundAssociations_)
            foundAssociations_->comment = text;
    });
    connect(runs_, &TRunController::finished, this, &TFormMain::RunFinished);

    FormCreate();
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
    btOpen = Named(new QPushButton(QStringLiteral("Open &Data"), pnTop), "btOpen");
    btOpenVariables =
        Named(new QPushButton(QStringLiteral("Open &Variables"), pnTop), "btOpenVariables");
    btEditVariables =
        Named(new QPushButton(QStringLiteral("&Edit Variables"), pnTop), "btEditVariables");
    Label1 = BoldLabel(QStringLiteral("Data File:"), "Label1", pnTop);
    lbFileName = Named(new QLabel(pnTop), "lbFileName");
    Label2 = BoldLabel(QStringLiteral("Variable File:"), "Label2", pnTop);
    lbVarFileName = Named(new QLabel(pnTop), "lbVarFileName");
    Help = Named(new QPushButton(QStringLiteral("Help"), pnTop), "Help");
    Button2 = Named(new QPushButton(QStringLiteral("&Exit"), pnTop), "Button2");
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
    MemoOutput = Named(new QPlainTextEdit(pnCenter), "MemoOutput");
    MemoOutput->setReadOnly(true);
    MemoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    center->addWidget(MemoOutput);
    middle->addWidget(pnCenter, 1);

    // Right column: method, quantifier or partition type in one place, range,
    // the parameter fields (each method's own fields lie on one another) and
    // the start panel at the bottom.
    pnRight = Named(new QWidget(central), "pnRight");
    pnRight->setFixedWidth(185);
    auto* right = new QGridLayout(pnRight);
    right->setContentsMargins(10, 4, 10, 6);
    right->setVerticalSpacing(3);
    methodCaption = BoldLabel(QStringLiteral("Method"), "methodCaption", pnRight);
    cbMethod = Named(new QComboBox(pnRight), "cbMethod");
    cbMethod->addItems({QStringLiteral("Linguistic"), QStringLiteral("F-transform")});
    quantifierCaption = BoldLabel(QStringLiteral("Quantifier:"), "quantifierCaption", pnRight);
    cbQuantifier = Named(new QComboBox(pnRight), "cbQuantifier");
    cbQuantifier->addItems({QStringLiteral("Implicational"),
                            QStringLiteral("Implicational with reduction"),
                            QStringLiteral("Symmetrical")});
    typeOfCoverCaption =
        BoldLabel(QStringLiteral("Type of partition"), "typeOfCoverCaption", pnRight);
    cbTypeOfCover = Named(new QComboBox(pnRight), "cbTypeOfCover");
    cbTypeOfCover->setEditable(true);
    cbTypeOfCover->addItems({QStringLiteral("Quadratic"), QStringLiteral("Triangular")});
    rangeCaption = BoldLabel(QStringLiteral("Range:"), "rangeCaption", pnRight);
    cbRange = Named(new QComboBox(pnRight), "cbRange");
    cbRange->addItems({QStringLiteral("All"), QStringLiteral("Atomic with ML & VE"),
                       QStringLiteral("Atomic only")});
    lbRParam = BoldLabel(QStringLiteral("r:"), "lbRParam", pnRight);
    edRParam = Named(new QLineEdit(QStringLiteral("0.005"), pnRight), "edRParam");
    lbGamma = BoldLabel(QStringLiteral("gamma:"), "lbGamma", pnRight);
    edGammaParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edGammaParam");
    lbMaxLength = BoldLabel(QStringLiteral("Max. length:"), "lbMaxLength", pnRight);
    edMaxLength = Named(new QLineEdit(pnRight), "edMaxLength");
    edMaxLength->setToolTip(QStringLiteral("Conditions over 1 to this many antecedents; "
                                           "empty: over all of them"));
    lbAlpha = BoldLabel(QStringLiteral("r:"), "lbAlpha", pnRight);
    edAlphaParam = Named(new QLineEdit(QStringLiteral("0.2"), pnRight), "edAlphaParam");
    lbGammaFT = BoldLabel(QStringLiteral("gamma:"), "lbGammaFT", pnRight);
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
    btSaveAssociations =
        Named(new QPushButton(QStringLiteral("&Save Assocs"), pnStart), "btSaveAssociations");
    btSaveInfo = Named(new QPushButton(QStringLiteral("Save &Info"), pnStart), "btSaveInfo");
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
    bottom->addWidget(StatusBar);
    outer->addWidget(pnBottom);

    setCentralWidget(central);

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
    return {dataFilePath, varFilePath, Method()};
}

void TFormMain::VariablesSaved(const QString& path)
{
    // Save as makes the new file the variable file; either way the held
    // associations may no longer fit the variables.
    varFilePath = path;
    FreeAssociations();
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
    btStart->setEnabled(dataExists && varExists);
    btEditVariables->setEnabled(varExists);
    btSaveAssociations->setEnabled(foundAssociations_ != nullptr);
    btSaveInfo->setEnabled(foundAssociations_ != nullptr || cbMethod->currentIndex() == 1);
}

void TFormMain::UpdateFileLabels()
{
    lbFileName->setText(FileLabelText(dataFilePath));
    lbVarFileName->setText(FileLabelText(varFilePath));
}

void TFormMain::FreeAssociations()
{
    foundAssociations_.reset();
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
    StatusPanel0->setText(QStringLiteral("working ...  "));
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
    if (Chooser().Execute(OpenDialogData, this)) {
        dataFilePath = OpenDialogData.fileName;
        FreeAssociations();
        varFilePath.clear();
        btOpenVariables->setEnabled(true);
    }
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::btOpenVariablesClick()
{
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
        const int written =
            WriteDefaultVariableFile(PathBytes(dataFilePath), PathBytes(varFilePath),
                                     [this](const std::string& line) { AddOutputLine(line); });
        if (written == kDefaultVarWriteFailed)
            Chooser().Warn(
                this,
                QStringLiteral("The variable file %1 could not be written.").arg(varFilePath));
    }
    // When no file could be written the memo holds the reason; the method
    // stays as it was. Only a regular file is read: opening a named pipe
    // would wait for a writer and freeze the window.
    if (!FileExists(varFilePath))
        return;
    const VariableFileMethod method = DetectVariableFileMethod(PathBytes(varFilePath));
    if (method == VariableFileMethod::Unreadable)
        return;
    cbMethod->setCurrentIndex(method == VariableFileMethod::FTransform ? 1 : 0);
    cbMethodChange();
}

void TFormMain::OpenFiles(const QString& data, const QString& vars)
{
    if (data.isEmpty())
        return;
    const QString dataPath = QDir::cleanPath(QFileInfo(data).absoluteFilePath());
    if (!FileExists(dataPath)) {
        Chooser().Warn(this, QStringLiteral("Data file not found: %1").arg(dataPath));
        return;
    }
    dataFilePath = dataPath;
    FreeAssociations();
    varFilePath.clear();
    btOpenVariables->setEnabled(true);
    if (!vars.isEmpty())
        ChooseVariableFile(QDir::cleanPath(QFileInfo(vars).absoluteFilePath()));
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::btEditVariablesClick()
{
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
    runs_->Start(CollectParams());
    SetRunState(TRunState::Running);
}

void TFormMain::SetRunState(TRunState state)
{
    runState_ = state;
    if (state == TRunState::Running) {
        btStart->setText(kStop);
        ShowBusy();
    } else {
        btStart->setText(kStart);
        ShowIdle();
    }
}

void TFormMain::RunFinished()
{
    UpdateButtons();
    SetRunState(TRunState::Idle);
    emit runFinished();
}

void TFormMain::StopRun()
{
    runs_->Stop();
    SetRunState(TRunState::Idle);
    UpdateButtons();
    emit runFinished();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (Running())
        StopRun();
    FreeAssociations();
    QMainWindow::closeEvent(event);
}

void TFormMain::btSaveAssociationsClick()
{
    if (!foundAssociations_)
        return;
    const QString suggested = ReplaceExtension(dataFilePath, QStringLiteral("-assoc.rb"));
    SaveDialogAssociations.initialDir = FolderOf(suggested);
    SaveDialogAssociations.fileName = QFileInfo(suggested).fileName();
    if (!Chooser().Execute(SaveDialogAssociations, this))
        return;
    std::string error;
    if (!SaveAssociations(*foundAssociations_, PathBytes(SaveDialogAssociations.fileName),
                          PathBytes(dataFilePath), PathBytes(varFilePath), error))
        Chooser().Warn(this,
                       QStringLiteral("The associations were not saved to %1: %2")
                           .arg(SaveDialogAssociations.fileName, QString::fromStdString(error)));
}

void TFormMain::btSaveInfoClick()
{
    const QString suggested = ReplaceExtension(varFilePath, QStringLiteral(".inf"));
    SaveDialogInfo.initialDir = FolderOf(suggested);
    SaveDialogInfo.fileName = QFileInfo(suggested).fileName();
    if (!Chooser().Execute(SaveDialogInfo, this))
        return;
    std::string error;
    if (!SaveInfo(report_, PathBytes(SaveDialogInfo.fileName), error))
        Chooser().Warn(this, QStringLiteral("The info file was not saved to %1: %2")
                                 .arg(SaveDialogInfo.fileName, QString::fromStdString(error)));
}

void TFormMain::btHelpClick()
{
    // Beside the program in the build tree; an installed program finds it
    // with the documentation. What happens without the file or a viewer is
    // the desktop's business.
    QString help = QCoreApplication::applicationDirPath() + QStringLiteral("/VOQhelp.pdf");
#ifdef LINGMINE_INSTALLED_DOCDIR
    if (!QFileInfo::exists(help))
        help = QStringLiteral(LINGMINE_INSTALLED_DOCDIR "/VOQhelp.pdf");
#endif
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TFormMain::btExitClick()
{
    close();
}
