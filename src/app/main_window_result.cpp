// The result of the last run: the held rules, the rule browser's rows and
// the saves and exports made from them.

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
#include "app/main_window_parts.h"
#include "app/manual_window.h"
#include "app/message_bar.h"
#include "app/predict_dialog.h"
#include "app/rule_browser.h"
#include "app/run_controller.h"
#include "app/tune_dialog.h"
#include "dialogs/edit_variables.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "mining/saving.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

using namespace window_parts;

QString ReplaceExtension(const QString& path, const QString& extension)
{
    return PathFromBytes(ChangeFileExt(PathBytes(path), PathBytes(extension)));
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
        RuleBaseSaved(SaveDialogAssociations.fileName);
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
    else
        ShowWritten(tr("The rules were exported to %1.").arg(path));
}

void TFormMain::PredictClick()
{
    // One dialog, kept: it remembers its files between uses. It starts with
    // the rule base saved last and the open data file.
    const QString folder =
        dataFilePath.isEmpty() ? OpenDialogData.initialDir : FolderOf(dataFilePath);
    if (!predictDialog_) {
        predictDialog_ = new TPredictDialog(Chooser(), folder, this);
        predictDialog_->OfferRules(savedRules_);
    }
    predictDialog_->OfferData(dataFilePath);
    predictDialog_->show();
    predictDialog_->raise();
    predictDialog_->activateWindow();
}

void TFormMain::RuleBaseSaved(const QString& path)
{
    // The dialog shows the newest rule base, never one saved before it.
    savedRules_ = path;
    ShowWritten(tr("The rule base was saved to %1.").arg(path));
    if (predictDialog_)
        predictDialog_->OfferRules(path);
}

void TFormMain::TuneClick()
{
    if (!tuneDialog_) {
        const QString folder =
            dataFilePath.isEmpty() ? OpenDialogData.initialDir : FolderOf(dataFilePath);
        tuneDialog_ = new TTuneDialog(Chooser(), folder, this);
        connect(tuneDialog_, &TTuneDialog::ruleBaseSaved, this, &TFormMain::RuleBaseSaved);
    }
    tuneDialog_->OfferFiles(dataFilePath, varFilePath);
    tuneDialog_->show();
    tuneDialog_->raise();
    tuneDialog_->activateWindow();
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
    else
        ShowWritten(tr("The report was saved to %1.").arg(SaveDialogInfo.fileName));
}

void TFormMain::ShowWritten(const QString& text)
{
    // A save that worked says so, briefly; one that failed stays in the
    // message bar.
    StatusBar->showMessage(text, 20000);
}

bool TFormMain::ConfirmReplace(const QString& path)
{
    // The file dialog's question is about any existing file; a read-only one
    // is replaced only when the user says so once more.
    return !IsReadOnlyFile(path) ||
           Chooser().Confirm(this, tr("%1 is read-only.\nReplace it anyway?").arg(path));
}
