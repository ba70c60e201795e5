// The report panel: the report's lines, the line naming its run and the
// message bar.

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

// Capitalises only the first character and adds a full stop unless one is already there. For
// example, "file not found" becomes "File not found.". An empty text stays empty because no stop
// is added to it.
QString Sentence(const QString& text)
{
    QString sentence = text.left(1).toUpper() + text.mid(1);
    if (!sentence.isEmpty() && !sentence.endsWith('.'))
        sentence += '.';
    return sentence;
}

// Builds the line shown above the report from the run's saved parameters, not from the fields now
// on screen. Only the two file names appear here; their full paths go into the tooltip in
// ShowReportSource.
QString DescribeRun(const MiningParams& params)
{
    const QString data = QFileInfo(PathFromBytes(params.dataPath)).fileName();
    const QString vars = QFileInfo(PathFromBytes(params.varPath)).fileName();
    QString text = QStringLiteral("data %1, variables %2; ").arg(data, vars);
    // An F-transform run reports only its partition, r and gamma; every setting after the else
    // belongs to the linguistic method. Item returns an empty text for an index outside its table
    // instead of reading past it.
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
        // correctionIndex counts from one: 1 gives "none" and 3 gives "FDR", while 0 or any value
        // above 3 leaves the correction out. An empty level is shown as 0.05.
        const char* const corrections[] = {"none", "Holm", "FDR"};
        if (params.correctionIndex >= 1 && params.correctionIndex <= 3)
            text += QStringLiteral(", correction %1, alpha %2")
                        .arg(QString::fromLatin1(corrections[params.correctionIndex - 1]),
                             params.levelText.empty() ? QStringLiteral("0.05")
                                                      : QString::fromStdString(params.levelText));
        if (params.pruneUnproductive)
            text += QStringLiteral(", unproductive rules pruned");
        // An empty seed field is reported as seed 0, so a holdout of 0.3 with no seed reads
        // "holdout 0.3 (seed 0)".
        if (!params.holdoutText.empty())
            text += QStringLiteral(", holdout %1 (seed %2)")
                        .arg(QString::fromStdString(params.holdoutText),
                             params.seedText.empty() ? QStringLiteral("0")
                                                     : QString::fromStdString(params.seedText));
    }
    return text;
}

// Called when the open files change. An existing report is kept but marked stale, so its line says
// it came from other files; with no report there is nothing to mark.
void TFormMain::FilesChanged()
{
    if (hasReport_)
        reportStale_ = true;
    ShowReportSource();
}

void TFormMain::ShowReportSource()
{
    // With no report, the run warnings are cleared as well, so warnings from an old run never
    // outlive its report.
    if (!hasReport_) {
        lbReportSource->hide();
        MessageBar->SetRunWarnings({});
        return;
    }
    const QString source = DescribeRun(reportParams_);
    if (reportStale_) {
        lbReportSource->setText(tr("Earlier report (other files are open now) of %1").arg(source));
        // Italic, not grey: a grey reads poorly on a dark palette.
        lbReportSource->setStyleSheet(QStringLiteral("font-style: italic;"));
    } else {
        lbReportSource->setText(tr("Report of %1").arg(source));
        lbReportSource->setStyleSheet(QString());
    }
    // The tooltip holds both full paths, data first, one per line.
    lbReportSource->setToolTip(PathFromBytes(reportParams_.dataPath) + '\n' +
                               PathFromBytes(reportParams_.varPath));
    lbReportSource->show();
    // Run warnings and problems are shown together and replace those of any earlier run; messages
    // added through ShowMessage are left as they are.
    MessageBar->SetRunWarnings(runWarnings_ + runProblems_);
}

void TFormMain::ShowMessage(const QString& text)
{
    MessageBar->AddMessage(text);
}

// The warning dialog disappears once it is closed, while the copy in the message bar stays until
// the user dismisses it.
void TFormMain::WarnAndShow(const QString& text)
{
    Chooser().Warn(this, text);
    ShowMessage(text);
}

// report_ holds the raw lines in step with the memo, and btSaveInfoClick saves report_ rather than
// the memo's text. Every report line therefore has to pass through here or through AddOutputLines.
void TFormMain::AddOutputLine(const std::string& text)
{
    report_.push_back(text);
    MemoOutput->appendPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// Joins the lines so the memo receives a single append, while report_ gets the same lines in the
// same order.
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

// Must be called before the first line of a new report. It empties both the memo and report_, and
// copies runParams_ into reportParams_, so the source line keeps describing this run even after
// other files are opened.
void TFormMain::StartReport()
{
    MemoOutput->clear();
    report_.clear();
    hasReport_ = true;
    reportStale_ = false;
    reportParams_ = runParams_;
    ShowReportSource();
}
