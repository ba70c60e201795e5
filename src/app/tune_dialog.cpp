/*
 * Builds the Tune dialog's form and runs a cross-validated tuning of a data file with its variable
 * file on a TBackgroundJob, so the dialog stays responsive while it runs. Run reads and checks the
 * fields into a TuneRequest, then hands RunTune to the job together with shared result, error and
 * success holders that the job's finish callback reads on the dialog's thread. Only a successful
 * run replaces result_ and the file names it came from, which ShowResult lays out as a summary and
 * a table and SaveBest writes out. UpdateButtons keeps Run, Stop and Save Best... in step with the
 * job and the result.
 */
#include "app/tune_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

#include "app/background_job.h"
#include "app/job_controls.h"
#include "dialogs/file_chooser.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "mining/saving.h"
#include "mining/tune.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

// A comma-separated list of numbers as the grid takes it; false with the
// offending item in bad.
bool NumberList(const QString& text, std::vector<std::string>& values, QString& bad)
{
    // Whitespace around each item is dropped and empty items between commas are skipped, so an
    // empty field gives an empty list, which the field's comment takes as the default grid. The
    // numbers are kept as their trimmed text. Example: " 0.1, ,0.2" gives {"0.1", "0.2"}; "0.1, x"
    // fails with bad = "x".
    values.clear();
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString number = item.trimmed();
        bool ok = false;
        // Only the success flag is used; the converted value is discarded.
        number.toDouble(&ok);
        if (!ok || number.isEmpty()) {
            bad = number;
            return false;
        }
        values.push_back(number.toStdString());
    }
    return true;
}

QString VarsFor(const QString& data, const QString& vars)
{
    // An empty variable field stands for the data path with its extension changed to .var; any
    // text given is used as it stands.
    return vars.isEmpty() ? PathFromBytes(ChangeFileExt(PathBytes(data), ".var")) : vars;
}

} // namespace

TTuneDialog::TTuneDialog(TFileChooser& chooser_, const QString& initialDir_, QWidget* parent)
    : QDialog(parent), chooser(chooser_), initialDir(initialDir_)
{
    setObjectName(QStringLiteral("TuneDialog"));
    setWindowTitle(QStringLiteral("Tune"));
    job_ = new TBackgroundJob(this);

    auto* grid = new QGridLayout;
    // Puts the label in column 0 and the widget in column 1 of the row; the label's buddy makes
    // its & shortcut move focus to the widget.
    auto field = [this, grid](int row, const QString& label, QWidget* widget) {
        auto* text = new QLabel(label, this);
        text->setBuddy(widget);
        grid->addWidget(text, row, 0);
        grid->addWidget(widget, row, 1);
    };
    EditData = new QLineEdit(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    btData = new QPushButton(QStringLiteral("Choose..."), this);
    btData->setObjectName(QStringLiteral("btData"));
    field(0, QStringLiteral("&Data file:"), EditData);
    grid->addWidget(btData, 0, 2);
    EditVars = new QLineEdit(this);
    EditVars->setObjectName(QStringLiteral("EditVars"));
    EditVars->setPlaceholderText(QStringLiteral("the data file's name with .var"));
    btVars = new QPushButton(QStringLiteral("Choose..."), this);
    btVars->setObjectName(QStringLiteral("btVars"));
    field(1, QStringLiteral("&Variable file:"), EditVars);
    grid->addWidget(btVars, 1, 2);
    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->addItems({QStringLiteral("as the variable file says"), QStringLiteral("Linguistic"),
                        QStringLiteral("F-transform")});
    field(2, QStringLiteral("&Method:"), cbMethod);
    EditR = new QLineEdit(this);
    EditR->setObjectName(QStringLiteral("EditR"));
    EditR->setPlaceholderText(
        QStringLiteral("default: 0.002, 0.005, 0.01 (F-transform 0.05 to 0.3)"));
    field(3, QStringLiteral("&r values:"), EditR);
    EditGamma = new QLineEdit(this);
    EditGamma->setObjectName(QStringLiteral("EditGamma"));
    EditGamma->setPlaceholderText(QStringLiteral("default: 0.1, 0.2, 0.3 (F-transform 0.1, 0.2)"));
    field(4, QStringLiteral("&gamma values:"), EditGamma);
    seFolds = new QSpinBox(this);
    seFolds->setObjectName(QStringLiteral("seFolds"));
    seFolds->setRange(2, 1000);
    seFolds->setValue(10);
    seSeed = new QSpinBox(this);
    seSeed->setObjectName(QStringLiteral("seSeed"));
    // Non-negative only, so the cast to std::uint64_t in Run keeps the value unchanged.
    seSeed->setRange(0, INT_MAX);
    seSeed->setValue(1);
    auto* folds = new QHBoxLayout;
    folds->addWidget(seFolds);
    folds->addWidget(new QLabel(QStringLiteral("seed:"), this));
    folds->addWidget(seSeed);
    folds->addStretch();
    auto* foldsLabel = new QLabel(QStringLiteral("&Folds:"), this);
    foldsLabel->setBuddy(seFolds);
    grid->addWidget(foldsLabel, 5, 0);
    grid->addLayout(folds, 5, 1);

    MemoSummary = new QPlainTextEdit(this);
    MemoSummary->setObjectName(QStringLiteral("MemoSummary"));
    MemoSummary->setReadOnly(true);
    MemoSummary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoSummary->setMaximumHeight(90);

    // Eight columns, matching in order the eight cells ShowResult builds for each row; the first
    // five hold numbers.
    TableRows = new QTableWidget(0, 8, this);
    TableRows->setObjectName(QStringLiteral("TableRows"));
    TableRows->setHorizontalHeaderLabels(
        {"RMSE", "MAE", "covered", "contra", "rules", "setting", "inference", "defuzzification"});
    TableRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableRows->horizontalHeader()->setStretchLastSection(true);
    TableRows->setMinimumSize(640, 260);

    // MakeJobControls builds the progress bar and the button row; their widgets are kept in the
    // members and the row goes last into the layout.
    const TJobControls controls = MakeJobControls(
        this, QStringLiteral("&Run"), QStringLiteral("btRun"), QStringLiteral("&Save Best..."));
    Progress = controls.progress;
    btRun = controls.run;
    btStop = controls.stop;
    btSave = controls.save;
    btClose = controls.close;
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(MemoSummary);
    layout->addWidget(TableRows, 1);
    layout->addWidget(LabelStatus);
    layout->addLayout(controls.row);

    connect(btData, &QPushButton::clicked, this, [this] { ChooseData(); });
    connect(btVars, &QPushButton::clicked, this, [this] { ChooseVars(); });
    connect(btRun, &QPushButton::clicked, this, [this] { Run(); });
    connect(btStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btSave, &QPushButton::clicked, this, [this] { SaveBest(); });
    // Editing the data field can turn Run on or off, since Run needs a data path.
    connect(EditData, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // Each progress report from the job carries a percentage for the bar and a text for the status
    // label.
    connect(job_, &TBackgroundJob::progressed, this, [this](int percent, const QString& what) {
        Progress->setValue(percent);
        LabelStatus->setText(what);
    });
    // On the empty form Run, Stop and Save Best... all start disabled.
    UpdateButtons();
}

TTuneDialog::~TTuneDialog()
{
    // Stops and waits for a tuning under way while its widgets are there.
    delete job_;
}

bool TTuneDialog::Running() const
{
    return job_->Running();
}

void TTuneDialog::UpdateButtons()
{
    const bool running = Running();
    btRun->setEnabled(!running && !EditData->text().isEmpty());
    btStop->setEnabled(running);
    // Save needs an installed result that holds a best rule base; a result where no setting
    // predicts any record leaves it off.
    btSave->setEnabled(!running && result_ != nullptr && result_->best != nullptr);
}

void TTuneDialog::OfferFiles(const QString& data, const QString& vars)
{
    // A data path already typed or chosen is kept, and an empty offer is ignored; otherwise the
    // variable field is replaced too, an empty vars meaning the default name.
    if (!EditData->text().isEmpty() || data.isEmpty())
        return;
    EditData->setText(data);
    EditVars->setText(vars);
}

void TTuneDialog::ChooseData()
{
    TFileDialog dialog{TFileDialog::Open,
                       QStringLiteral("Open data file"),
                       QStringLiteral("dat"),
                       QStringLiteral("data files (*.dat *.csv *.tsv)|*.dat *.csv *.tsv"),
                       true,
                       false,
                       initialDir,
                       {}};
    if (chooser.Execute(dialog, this)) {
        EditData->setText(dialog.fileName);
        // Clearing the variable field lets VarsFor fall back to the new data file's .var name
        // rather than keep one chosen for another file.
        EditVars->clear();
        // Later file choosers open in the chosen file's folder.
        initialDir = QFileInfo(dialog.fileName).absolutePath();
    }
}

void TTuneDialog::ChooseVars()
{
    TFileDialog dialog{TFileDialog::Open,
                       QStringLiteral("Open variable file"),
                       QStringLiteral("var"),
                       QStringLiteral("variable files (*.var)|*.var"),
                       true,
                       false,
                       initialDir,
                       {}};
    if (chooser.Execute(dialog, this))
        EditVars->setText(dialog.fileName);
}

bool TTuneDialog::Run()
{
    // A tuning already under way is left alone and reported as not started.
    if (Running())
        return false;
    const QString data = EditData->text();
    const QString vars = VarsFor(data, EditVars->text());
    auto request = std::make_shared<TuneRequest>();
    request->dataPath = PathBytes(data);
    request->varPath = PathBytes(vars);
    request->folds = seFolds->value();
    request->seed = static_cast<std::uint64_t>(seSeed->value());
    QString bad;
    // The grid lists are checked before the variable file, so a mistyped number is reported first;
    // nothing is started on any failure.
    if (!NumberList(EditR->text(), request->grid.rTexts, bad) ||
        !NumberList(EditGamma->text(), request->grid.gammaTexts, bad)) {
        MemoSummary->setPlainText(QStringLiteral("\"%1\" is no number: the r and gamma values "
                                                 "are numbers separated by commas")
                                      .arg(bad));
        return false;
    }
    // A missing variable file ends the attempt here, before the job starts and before the form is
    // reset.
    if (!FileExists(request->varPath)) {
        MemoSummary->setPlainText(
            QStringLiteral("%1: no variable file (open the data in the main window and run it "
                           "once to write a default one)")
                .arg(vars));
        return false;
    }
    // Index 0 lets the variable file decide through DetectVariableFileMethod; any answer other
    // than F-transform counts as Linguistic.
    switch (cbMethod->currentIndex()) {
    case 1:
        request->grid.method = MiningMethod::Linguistic;
        break;
    case 2:
        request->grid.method = MiningMethod::FTransform;
        break;
    default:
        request->grid.method =
            DetectVariableFileMethod(request->varPath) == VariableFileMethod::FTransform
                ? MiningMethod::FTransform
                : MiningMethod::Linguistic;
    }

    // The previous result is dropped before the job starts, so Save Best... cannot offer it while
    // the new tuning runs or after it fails.
    result_.reset();
    TableRows->setRowCount(0);
    MemoSummary->setPlainText(QStringLiteral("Tuning..."));
    LabelStatus->clear();
    Progress->setValue(0);
    // The worker and the finish callback share these holders by shared_ptr, so each stays alive
    // for whichever side finishes with it last.
    auto result = std::make_shared<TuneResult>();
    auto error = std::make_shared<std::string>();
    auto ran = std::make_shared<bool>(false);
    job_->Start(
        [request, result, error, ran, job = job_] {
            TuneHost host;
            host.stop = [job] { return job->StopRequested(); };
            host.progress = [job](int done, int total, const std::string& what) {
                // Integer percentage of the steps done, 0 while the total is zero or unknown.
                // Example: 3 done of 12 gives 100 * 3 / 12 = 25.
                job->Progress(total > 0 ? 100 * done / total : 0, QString::fromStdString(what));
            };
            *ran = RunTune(*request, host, *result, *error);
        },
        [this, result, error, ran, data, vars](const QString& failure) {
            // A non-empty failure text from the job is shown first; otherwise a false return from
            // RunTune shows its error text, and only a true one installs the result.
            bool ok = false;
            if (!failure.isEmpty()) {
                MemoSummary->setPlainText(QStringLiteral("The tuning failed: %1").arg(failure));
            } else if (!*ran) {
                MemoSummary->setPlainText(QString::fromStdString(*error));
            } else {
                result_ = result;
                // The file names are those read when the run began, so later edits of the fields
                // do not change the sources SaveBest records.
                resultData_ = data;
                resultVars_ = vars;
                ShowResult(*result);
                ok = true;
            }
            LabelStatus->clear();
            UpdateButtons();
            // ok is true only on the path that installed the result.
            emit tuned(ok);
        });
    // While the job runs, Run is disabled and Stop enabled.
    UpdateButtons();
    return true;
}

void TTuneDialog::Stop()
{
    // Only a request: the dialog learns of the end through the finish callback given to Start.
    job_->RequestStop();
}

void TTuneDialog::ShowResult(const TuneResult& result)
{
    QStringList lines;
    lines << QStringLiteral("Records: %1, folds: %2 (seed %3), mining settings: %4 of %5")
                 .arg(result.records)
                 .arg(seFolds->value())
                 .arg(seSeed->value())
                 .arg(result.settings)
                 .arg(result.totalSettings);
    lines << QStringLiteral("Mean of the training folds: RMSE %1, MAE %2")
                 .arg(result.meanRmse, 0, 'f', 4)
                 .arg(result.meanMae, 0, 'f', 4);
    // With a best rule base, the best setting's text is taken from the first table row, the rows
    // being kept best first.
    if (result.best == nullptr)
        lines << QStringLiteral("No setting predicts any record");
    else
        lines << QStringLiteral(
                     "Best: %1, %2, %3 (%4 rules on every record): Save Best... keeps it")
                     .arg(QString::fromStdString(result.rows.front().SettingText()),
                          QString::fromLatin1(result.best->inferenceMethod->name),
                          QString::fromLatin1(result.best->defuzzMethod->name))
                     .arg(result.best->GetRuleCount());
    if (result.stopped)
        lines << QStringLiteral("Stopped: the table holds the settings completed");
    MemoSummary->setPlainText(lines.join(QLatin1Char('\n')));

    TableRows->setRowCount(static_cast<int>(result.rows.size()));
    for (int i = 0; i < TableRows->rowCount(); i++) {
        const TuneRow& row = result.rows[static_cast<std::size_t>(i)];
        const QString none = QStringLiteral("-");
        // A row that covers no record has no error to show, so its RMSE and MAE read -. Coverage
        // is a fraction shown as a percentage: 0.8735 shows as 87.35 %.
        const QStringList cells{row.covered > 0 ? QString::number(row.rmse, 'f', 4) : none,
                                row.covered > 0 ? QString::number(row.mae, 'f', 4) : none,
                                QStringLiteral("%1 %").arg(100 * row.Coverage(), 0, 'f', 2),
                                QString::number(row.contradictory),
                                QString::number(row.rules, 'f', 1),
                                QString::fromStdString(row.SettingText()),
                                QString::fromLatin1(row.InferenceName()),
                                QString::fromLatin1(row.DefuzzName())};
        for (int c = 0; c < cells.size(); c++) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The five numeric columns are right-aligned; the setting and method names keep the
            // default alignment.
            if (c < 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TableRows->setItem(i, c, item);
        }
    }
    TableRows->resizeColumnsToContents();
}

void TTuneDialog::SaveBest()
{
    // Returns without any dialog when there is no best rule base, the same condition that enables
    // the button.
    if (result_ == nullptr || result_->best == nullptr)
        return;
    // The request names the tuned data file with the suffix -tuned.rb and lists the two tuning
    // inputs, for which the lambda builds the refusal text.
    const QString path = ChooseSavePath(
        chooser, this,
        {QStringLiteral("Save the best rule base"), QStringLiteral("rb"),
         QStringLiteral("rule bases (*.rb)|*.rb"), resultData_, QStringLiteral("-tuned.rb"),
         QStringList{resultData_, resultVars_}, [](const QString& chosen, int) {
             return QStringLiteral("%1 was not written: it is an input of the tuning.").arg(chosen);
         }});
    // An empty path from ChooseSavePath ends the save with no message from here.
    if (path.isEmpty())
        return;
    std::string error;
    // The data and variable paths written with the rule base are the result's, not the fields'
    // current text.
    if (!SaveAssociations(*result_->best, PathBytes(path), PathBytes(resultData_),
                          PathBytes(resultVars_), error)) {
        chooser.Warn(this, QStringLiteral("The rule base was not saved to %1: %2")
                               .arg(path, QString::fromStdString(error)));
        return;
    }
    emit ruleBaseSaved(path);
}
