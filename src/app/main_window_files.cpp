// Opening files: data and variable files, drops, the recent files and the
// settings remembered between starts.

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
#include "table/data_file.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

using namespace window_parts;

// A set path whose file is missing still reads "not opened". Example: a 50-character path shows
// its first 16 characters, "..." and its last 21, which makes 40 characters in all.
QString FileLabelText(const QString& path)
{
    if (!FileExists(path))
        return QStringLiteral("not opened");
    if (path.size() <= 40)
        return path;
    return path.left(16) + QStringLiteral("...") + path.right(21);
}

void TFormMain::VariablesSaved(const QString& path)
{
    // Save as makes the new file the variable file; either way the held
    // associations may no longer fit the variables.
    varFilePath = path;
    FreeAssociations();
    FilesChanged();
}

QStringList TFormMain::RecentFiles() const
{
    return QSettings().value(QStringLiteral("recent/files")).toStringList();
}

void TFormMain::RememberRecent(const QString& path)
{
    // Moves the path to the front without duplicates, then trims the list to kRecentFiles. Were
    // kRecentFiles 3 and the list [b, a, c], remembering a gives [a, b, c], and remembering d then
    // gives [d, a, b].
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles)
        files.removeLast();
    QSettings settings;
    settings.setValue(QStringLiteral("recent/files"), files);
    // The folder is also stored for LoadSettings, which makes it the starting folder of Open Data
    // at the next start.
    settings.setValue(QStringLiteral("folders/data"), FolderOf(path));
    UpdateRecentMenu();
}

void TFormMain::RememberVariables(const QString& data, const QString& vars)
{
    QSettings settings;
    QVariantMap map = settings.value(QStringLiteral("recent/variables")).toMap();
    // The map is keyed by the data path; a later variable file for the same data replaces the
    // earlier one.
    map.insert(data, vars);
    // Only the recent data files keep theirs.
    const QStringList recent = RecentFiles();
    // Entries whose data file has left the recent list are erased, so the map never outgrows that
    // list. The entry just inserted survives only when its data file is recent; UseDataFile
    // remembers each data file before any variable file is chosen for it.
    for (auto it = map.begin(); it != map.end();)
        it = recent.contains(it.key()) ? std::next(it) : map.erase(it);
    settings.setValue(QStringLiteral("recent/variables"), map);
}

void TFormMain::UpdateRecentMenu()
{
    // Rebuilt from the settings at every change, with accelerators &1, &2 and so on in list order.
    // Each action holds its path by value for the lambda.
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
    // A remembered folder counts only while it still is a directory.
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
    // A saved index outside the box's entries is ignored, so a shorter list of choices cannot
    // select a missing entry; with no saved value the current index stays.
    auto index = [&settings](const char* key, QComboBox* box) {
        const int i = settings.value(QLatin1String(key), box->currentIndex()).toInt();
        if (i >= 0 && i < box->count())
            box->setCurrentIndex(i);
    };
    index("run/method", cbMethod);
    index("run/quantifier", cbQuantifier);
    index("run/range", cbRange);
    index("run/cover", cbTypeOfCover);
    // With no saved text, the field keeps the text it has.
    auto text = [&settings](const char* key, QLineEdit* field) {
        field->setText(settings.value(QLatin1String(key), field->text()).toString());
    };
    text("run/r", edRParam);
    text("run/gamma", edGammaParam);
    text("run/alpha", edAlphaParam);
    text("run/gammaFT", edGammaFTParam);
    text("run/maxLength", edMaxLength);
    index("run/correction", cbCorrection);
    text("run/level", edLevel);
    chPruneUnproductive->setChecked(
        settings.value(QStringLiteral("run/pruneUnproductive"), false).toBool());
    text("run/holdout", edHoldout);
    text("run/seed", edSeed);
    // Called once every value is in, as after a change of method by the user.
    cbMethodChange();
    UpdateRecentMenu();
    // The colours as the user last chose them; the desktop's by default.
    const int scheme = settings.value(QStringLiteral("view/colours"), 0).toInt();
    // The action whose data matches the saved number is checked and applied; a number matching
    // none leaves the colour actions as they were.
    for (QAction* a : {actColoursDesktop, actColoursLight, actColoursDark})
        if (a->data().toInt() == scheme) {
            a->setChecked(true);
            ApplyColourScheme(ColourScheme(scheme));
        }
}

void TFormMain::SaveSettings() const
{
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("window/state"), saveState());
    // Only named splitters are saved, because the key is built from the object name; an unnamed
    // one would have to share the single key "window/".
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
    settings.setValue(QStringLiteral("run/correction"), cbCorrection->currentIndex());
    settings.setValue(QStringLiteral("run/level"), edLevel->text());
    settings.setValue(QStringLiteral("run/pruneUnproductive"), chPruneUnproductive->isChecked());
    settings.setValue(QStringLiteral("run/holdout"), edHoldout->text());
    settings.setValue(QStringLiteral("run/seed"), edSeed->text());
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

void TFormMain::btOpenClick()
{
    if (Running())
        return;
    if (Chooser().Execute(OpenDialogData, this))
        UseDataFile(OpenDialogData.fileName);
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::btOpenVariablesClick()
{
    if (Running() || !dataChosen_)
        return;
    // Starts in the data file's folder and proposes wine.var beside wine.dat, but only when that
    // file already exists.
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
    // The held rules go first, since they were made with the old variables.
    FreeAssociations();
    varFilePath = path;
    // A path with no file behind it gets a default variable file written from the data file.
    if (!FileExists(varFilePath)) {
        // The report belongs to a run: why no variable file could be written
        // goes to a message and the message bar, never into another report.
        std::string reason;
        const int written =
            WriteDefaultVariableFile(PathBytes(dataFilePath), PathBytes(varFilePath),
                                     [&reason](const std::string& line) { reason = line; });
        if (written != kDefaultVarWritten) {
            // A fault found in the data file takes precedence over the writer's last reported line
            // as the reason given.
            const std::string fault = DescribeDataFault(PathBytes(dataFilePath));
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
        // The path is dropped, so the label says "not opened" and Start stays disabled.
        varFilePath.clear(); // no path of a file that is not there
        return;
    }
    const VariableFileMethod method = DetectVariableFileMethod(PathBytes(varFilePath));
    // An unreadable file keeps its path, but it is neither remembered for the data file nor
    // allowed to change the method.
    if (method == VariableFileMethod::Unreadable)
        return;
    RememberVariables(dataFilePath, varFilePath);
    // FTransform selects method index 1; any other readable kind selects index 0.
    cbMethod->setCurrentIndex(method == VariableFileMethod::FTransform ? 1 : 0);
    cbMethodChange();
}

void TFormMain::OpenFiles(const QString& data, const QString& vars)
{
    if (data.isEmpty() || Running())
        return;
    // Made absolute and cleaned, so "d/../wine.dat" and the same file's full path give one entry
    // in the recent list and in the variable map.
    const QString dataPath = QDir::cleanPath(QFileInfo(data).absoluteFilePath());
    if (!FileExists(dataPath)) {
        Chooser().Warn(this, tr("Data file not found: %1").arg(dataPath));
        return;
    }
    // UseDataFile clears the variable file, which is why vars is applied only after it.
    UseDataFile(dataPath);
    if (!vars.isEmpty())
        ChooseVariableFile(QDir::cleanPath(QFileInfo(vars).absoluteFilePath()));
    UpdateButtons();
    UpdateFileLabels();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    // A drop is refused during a run and when the drag carries no usable file.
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
    // Lower-cased, so WINE.VAR counts as a variable file.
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
    // OpenFiles cleans the path, checks that the file exists and warns when it does not, so true
    // here means only that the drop was taken.
    OpenFiles(path, QString());
    return true;
}

void TFormMain::UseDataFile(const QString& path)
{
    // A new table: no variable file and no result of the old one.
    dataFilePath = path;
    FreeAssociations();
    varFilePath.clear();
    dataChosen_ = true;
    btOpenVariables->setEnabled(true);
    // Open Data then starts in this folder for the rest of the session, and RememberRecent stores
    // the folder for the next one.
    OpenDialogData.initialDir = FolderOf(dataFilePath);
    RememberRecent(dataFilePath);
    FilesChanged();
    // Switches the results to the data tab, so the newly opened table is what the user sees.
    ShowData();
}
