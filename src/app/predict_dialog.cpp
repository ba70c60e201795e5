/*
 * Runs a prediction from a rule base file and a data file on a background job, then shows the
 * evaluation as text and as a chart of predicted against actual values. Predict copies the fields
 * into a PredictRequest, and RunPrediction fills a PredictOutcome on the job's thread without
 * touching any widget. When the job ends, a callback in the dialog shows the outcome, but only if
 * generation_ still has the value it had at the start. InputsChanged bumps generation_ on every
 * edit, so a result for older inputs is ignored. shown_ holds the result on display, and only
 * while it is set can the predictions be saved as CSV.
 */
#include "app/predict_dialog.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/background_job.h"
#include "app/job_controls.h"
#include "dialogs/file_chooser.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_reader.h"
#include "inference/defuzzification.h"
#include "inference/inference.h"
#include "inference/prediction.h"
#include "mining/holdout.h"
#include "platform/safe_file_writer.h"
#include "table/data_file.h"

namespace {

// What one prediction is asked, fixed when Predict is pressed.
struct PredictRequest {
    // Byte forms of the paths for the file functions, made from the shown texts through PathBytes;
    // the shown forms are used only in messages.
    std::string rulesPath;
    std::string dataPath;
    QString rulesShown; // the paths as the fields show them
    QString dataShown;
    // Both method names come from the combo boxes' item data: empty for the first item, otherwise
    // the name of a table entry.
    std::string inference; // empty: the rule base's own
    std::string defuzz;
    // share and seed are read only when heldOut is set, and they must equal the mining run's
    // values to select the same records.
    bool heldOut = false;
    double share = 0.3;
    std::uint64_t seed = 0;
};

// What it gives: the memo's lines, and the result when there is one.
struct PredictOutcome {
    // Every path through RunPrediction adds to lines, failures included. result stays null unless
    // PredictData succeeded, and the dialog relies on that to enable Save.
    QStringList lines;
    std::shared_ptr<PredictionResult> result;
};

// The whole prediction, on the work's thread.
void RunPrediction(const PredictRequest& request, TBackgroundJob& job, PredictOutcome& outcome)
{
    QStringList& lines = outcome.lines;
    const RuleBaseReadResult read = LoadRuleBase(request.rulesPath);
    if (read.base == nullptr) {
        lines << request.rulesShown + ": " + QString::fromStdString(read.ErrorText());
        return;
    }
    CRuleBase& base = *read.base;
    lines << QStringLiteral("Rule base: %1 (%2 rules)")
                 .arg(request.rulesShown)
                 .arg(base.GetRuleCount());
    // An empty rule base ends the run here, before the data file is read.
    if (base.GetRuleCount() == 0) {
        lines << QStringLiteral("The rule base has no rules: nothing to predict with");
        return;
    }
    const auto [inference, defuzz] =
        ChoosePredictionMethods(base, request.inference, request.defuzz);

    DataTable data;
    std::string error;
    if (!LoadPredictionData(request.dataPath, data, error)) {
        lines << request.dataShown + ": " + QString::fromStdString(error);
        return;
    }
    // The record count is taken before KeepRecords shrinks the table, so the message can say, for
    // example, "held out: 30 of 100".
    const int records = data.rows.size();
    auto result = std::make_shared<PredictionResult>();
    if (request.heldOut) {
        // The records a mining run with this share and seed held out: rules
        // mined that way never saw them.
        const std::vector<char> held = HoldoutRecords(records, request.share, request.seed);
        // HoldoutRecords marks each record with a char that is nonzero when the record is held
        // out, and keep takes those marks as bools. recordNumbers lists the kept records counting
        // from 1. With 5 records of which the 2nd and 5th are held out, recordNumbers holds 2 and
        // 5 and the table keeps two rows.
        std::vector<bool> keep(held.begin(), held.end());
        for (int r = 0; r < records; r++)
            if (held[static_cast<std::size_t>(r)] != 0)
                result->recordNumbers.push_back(r + 1);
        data.rows.KeepRecords(keep);
        lines << QStringLiteral("Data: %1, held out: %2 of %3 records (share %4, seed %5)")
                     .arg(request.dataShown)
                     .arg(data.rows.size())
                     .arg(records)
                     .arg(request.share, 0, 'f', 4)
                     .arg(request.seed);
        // When no record is held out, the run ends with a message instead of predicting on an
        // empty table.
        if (data.rows.size() == 0) {
            lines << QStringLiteral("The held-out share holds no record");
            return;
        }
    } else {
        lines << QStringLiteral("Data: %1").arg(request.dataShown);
    }

    // PredictData is given a stop test and a progress callback. The callback turns a fraction done
    // into a whole percent by truncation, so 0.427 gives 42.
    auto stop = [&job] { return job.StopRequested(); };
    auto progress = [&job](double done) { job.Progress(static_cast<int>(100 * done)); };
    if (!PredictData(base, inference->function, defuzz->function, data, nullptr, *result, error,
                     stop, progress)) {
        // A stop is reported without the error text, and no result is kept.
        if (result->stopped) {
            lines << QStringLiteral("Stopped: nothing was predicted");
            return;
        }
        QString where = request.rulesShown + ": ";
        if (result->errorRule >= 0)
            where += QStringLiteral("line %1: ").arg(read.firstRuleLine + result->errorRule);
        lines << where + QString::fromStdString(error);
        return;
    }
    lines << QStringLiteral("Inference: %1, %2")
                 .arg(QString::fromLatin1(InferenceTableEntryOf(inference)->name),
                      QString::fromLatin1(DefuzzTableEntryOf(defuzz)->name));
    // Without a column of actual values, only the number of predictions is reported. The result is
    // still kept, so the predictions can be saved even though the chart stays empty.
    if (result->actual.empty()) {
        lines << QStringLiteral("Records: %1").arg(result->predictions.size());
        lines << QStringLiteral("No column of actual values (%1): no evaluation")
                     .arg(QString::fromStdString(result->succedentName));
    } else {
        for (const std::string& line : EvaluationLines(result->evaluation))
            lines << QString::fromStdString(line);
    }
    outcome.result = std::move(result);
}

// A choice of method: the rule base's own first, then every carried-out one.
template <class Table, class Supported>
QComboBox* MethodChoice(QWidget* parent, const char* name, const Table& table, Supported supported)
{
    // The first item carries an empty name, which leaves the choice to the rule base. Each later
    // item carries its table name, and methods with a non-empty unsupported reason are left out.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItem(QStringLiteral("as the rule base says"), QString());
    for (const auto& entry : table)
        if (supported(entry.function).empty())
            combo->addItem(QString::fromLatin1(entry.name), QString::fromLatin1(entry.name));
    return combo;
}

} // namespace

// initialDir is the folder where both file dialogs start; it moves to the folder of each file the
// user chooses.
TPredictDialog::TPredictDialog(TFileChooser& chooser_, const QString& initialDir_, QWidget* parent)
    : QDialog(parent), chooser(chooser_), initialDir(initialDir_)
{
    setObjectName(QStringLiteral("PredictDialog"));
    setWindowTitle(QStringLiteral("Predict"));
    // The job is a Qt child of the dialog, but the destructor deletes it explicitly, earlier than
    // Qt would.
    job_ = new TBackgroundJob(this);

    auto* files = new QGridLayout;
    auto* rulesLabel = new QLabel(QStringLiteral("&Rule base:"), this);
    EditRules = new QLineEdit(this);
    EditRules->setObjectName(QStringLiteral("EditRules"));
    // The buddy lets the label's & shortcut move focus to the field.
    rulesLabel->setBuddy(EditRules);
    btRules = new QPushButton(QStringLiteral("Choose..."), this);
    btRules->setObjectName(QStringLiteral("btRules"));
    auto* dataLabel = new QLabel(QStringLiteral("&Data file:"), this);
    EditData = new QLineEdit(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    dataLabel->setBuddy(EditData);
    btData = new QPushButton(QStringLiteral("Choose..."), this);
    btData->setObjectName(QStringLiteral("btData"));
    files->addWidget(rulesLabel, 0, 0);
    files->addWidget(EditRules, 0, 1);
    files->addWidget(btRules, 0, 2);
    files->addWidget(dataLabel, 1, 0);
    files->addWidget(EditData, 1, 1);
    files->addWidget(btData, 1, 2);

    auto* methodLabel = new QLabel(QStringLiteral("&Inference:"), this);
    cbInference = MethodChoice(this, "cbInference", InferenceMethodTable,
                               [](InferenceFunction f) { return InferenceUnsupportedReason(f); });
    methodLabel->setBuddy(cbInference);
    auto* defuzzLabel = new QLabel(QStringLiteral("De&fuzzification:"), this);
    cbDefuzz = MethodChoice(this, "cbDefuzz", DefuzzMethodTable,
                            [](DefuzzFunction f) { return DefuzzUnsupportedReason(f); });
    defuzzLabel->setBuddy(cbDefuzz);
    files->addWidget(methodLabel, 2, 0);
    files->addWidget(cbInference, 2, 1, 1, 2);
    files->addWidget(defuzzLabel, 3, 0);
    files->addWidget(cbDefuzz, 3, 1, 1, 2);

    // The records evaluated: all, or those a mining run with --holdout held out.
    rbWholeData = new QRadioButton(QStringLiteral("&Every record"), this);
    rbWholeData->setObjectName(QStringLiteral("rbWholeData"));
    // Every record is the default; seShare and seSeed are enabled only while the held-out button
    // is checked, as UpdateButtons sets.
    rbWholeData->setChecked(true);
    rbHeldOut = new QRadioButton(QStringLiteral("&Held-out share"), this);
    rbHeldOut->setObjectName(QStringLiteral("rbHeldOut"));
    auto* group = new QButtonGroup(this);
    group->addButton(rbWholeData);
    group->addButton(rbHeldOut);
    seShare = new QDoubleSpinBox(this);
    seShare->setObjectName(QStringLiteral("seShare"));
    seShare->setDecimals(4);
    // The share lies strictly between 0 and 1 with four decimals, the same precision the data line
    // prints it with.
    seShare->setRange(0.0001, 0.9999);
    seShare->setSingleStep(0.05);
    seShare->setValue(0.3);
    seSeed = new QSpinBox(this);
    seSeed->setObjectName(QStringLiteral("seSeed"));
    // Seeds run from 0 up to the spin box's int limit; Predict widens the value to 64 bits.
    seSeed->setRange(0, INT_MAX);
    seSeed->setPrefix(QStringLiteral("seed "));
    auto* records = new QHBoxLayout;
    records->addWidget(new QLabel(QStringLiteral("Evaluate on:"), this));
    records->addWidget(rbWholeData);
    records->addWidget(rbHeldOut);
    records->addWidget(seShare);
    records->addWidget(seSeed);
    records->addStretch();

    MemoEvaluation = new QPlainTextEdit(this);
    MemoEvaluation->setObjectName(QStringLiteral("MemoEvaluation"));
    MemoEvaluation->setReadOnly(true);
    MemoEvaluation->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoEvaluation->setMaximumHeight(160);

    // The chart, its series and its axes are made without a parent. The view takes ownership of
    // the chart, and the chart takes ownership of the series and axes added to it.
    ChartPredicted = new QChart;
    ChartPredicted->setAnimationOptions(QChart::NoAnimation);
    ChartPredicted->setTitle(QStringLiteral("Predicted against actual"));
    SeriesRecords = new QScatterSeries;
    SeriesRecords->setName(QStringLiteral("records"));
    SeriesRecords->setMarkerSize(6);
    SeriesDiagonal = new QLineSeries;
    SeriesDiagonal->setName(QStringLiteral("predicted = actual"));
    ChartPredicted->addSeries(SeriesRecords);
    ChartPredicted->addSeries(SeriesDiagonal);
    AxisActual = new QValueAxis;
    AxisActual->setTitleText(QStringLiteral("actual"));
    AxisPredicted = new QValueAxis;
    AxisPredicted->setTitleText(QStringLiteral("predicted"));
    ChartPredicted->addAxis(AxisActual, Qt::AlignBottom);
    ChartPredicted->addAxis(AxisPredicted, Qt::AlignLeft);
    // Both series use the same two axes, so the points and the diagonal are drawn on one scale.
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(SeriesRecords),
                                    static_cast<QAbstractSeries*>(SeriesDiagonal)}) {
        series->attachAxis(AxisActual);
        series->attachAxis(AxisPredicted);
    }
    ChartView = new QChartView(ChartPredicted, this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setMinimumSize(420, 320);

    // MakeJobControls supplies the progress bar, the run, stop, save and close buttons, and the
    // row that holds them.
    const TJobControls controls =
        MakeJobControls(this, QStringLiteral("&Predict"), QStringLiteral("btPredict"),
                        QStringLiteral("&Save CSV..."));
    Progress = controls.progress;
    btPredict = controls.run;
    btStop = controls.stop;
    btSave = controls.save;
    btClose = controls.close;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addLayout(records);
    layout->addWidget(MemoEvaluation);
    layout->addWidget(ChartView, 1);
    layout->addLayout(controls.row);

    connect(btRules, &QPushButton::clicked, this, [this] { ChooseRules(); });
    connect(btData, &QPushButton::clicked, this, [this] { ChooseData(); });
    connect(btPredict, &QPushButton::clicked, this, [this] { Predict(); });
    connect(btStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btSave, &QPushButton::clicked, this, [this] { SavePredictions(); });
    connect(job_, &TBackgroundJob::progressed, Progress, &QProgressBar::setValue);
    // Any edit to a path, a method or the held-out settings goes to InputsChanged, which drops the
    // shown result. The share and seed trigger it even while their boxes are disabled.
    for (QLineEdit* edit : {EditRules, EditData})
        connect(edit, &QLineEdit::textChanged, this, [this] { InputsChanged(); });
    for (QComboBox* combo : {cbInference, cbDefuzz})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { InputsChanged(); });
    connect(rbHeldOut, &QRadioButton::toggled, this, [this] { InputsChanged(); });
    connect(seShare, &QDoubleSpinBox::valueChanged, this, [this] { InputsChanged(); });
    connect(seSeed, &QSpinBox::valueChanged, this, [this] { InputsChanged(); });
    // Called only after every widget exists. Predict starts disabled because both path fields are
    // empty.
    UpdateButtons();
}

TPredictDialog::~TPredictDialog()
{
    // Stops and waits for a prediction under way while the widgets it ends in
    // are still there.
    delete job_;
}

bool TPredictDialog::Running() const
{
    return job_->Running();
}

// Reads only widget and job state, so it can be called after any change of inputs or running
// state.
void TPredictDialog::UpdateButtons()
{
    const bool running = Running();
    btPredict->setEnabled(!running && !EditRules->text().isEmpty() && !EditData->text().isEmpty());
    btStop->setEnabled(running);
    btSave->setEnabled(!running && shown_ != nullptr);
    seShare->setEnabled(rbHeldOut->isChecked());
    seSeed->setEnabled(rbHeldOut->isChecked());
}

// generation_ is bumped before the stop request, so the result of a running job is already stale
// when its callback compares generations. The note is written only when a result or some text is
// showing, so edits in a fresh dialog leave the memo empty.
void TPredictDialog::InputsChanged()
{
    generation_++;
    if (Running())
        job_->RequestStop();
    if (shown_ != nullptr || !MemoEvaluation->toPlainText().isEmpty()) {
        shown_.reset();
        SeriesRecords->clear();
        SeriesDiagonal->clear();
        MemoEvaluation->setPlainText(
            QStringLiteral("The files or choices changed: press Predict to evaluate them."));
        Progress->setValue(0);
    }
    UpdateButtons();
}

void TPredictDialog::OfferRules(const QString& path)
{
    // An empty path leaves the field as it is.
    if (path.isEmpty())
        return;
    // Set even when the name is the same: the file behind it is new.
    if (EditRules->text() == path)
        InputsChanged();
    else
        EditRules->setText(path);
}

// Fills the field only while it is empty, so a data file the user chose here is not replaced by
// the main window's open file on the next offer.
void TPredictDialog::OfferData(const QString& path)
{
    if (EditData->text().isEmpty())
        EditData->setText(path);
}

void TPredictDialog::ChooseRules()
{
    TFileDialog dialog{TFileDialog::Open,
                       QStringLiteral("Open rule base"),
                       QStringLiteral("rb"),
                       QStringLiteral("rule bases (*.rb)|*.rb"),
                       true,
                       false,
                       initialDir,
                       {}};
    // After a choice, the next dialog of either kind starts in the chosen file's folder.
    if (chooser.Execute(dialog, this)) {
        EditRules->setText(dialog.fileName);
        initialDir = QFileInfo(dialog.fileName).absolutePath();
    }
}

void TPredictDialog::ChooseData()
{
    TFileDialog dialog{TFileDialog::Open,
                       QStringLiteral("Open data file"),
                       QStringLiteral("dat"),
                       QStringLiteral("data files (*.dat *.csv *.tsv)|*.dat *.csv *.tsv"),
                       true,
                       false,
                       initialDir,
                       {}};
    // Shares initialDir with ChooseRules, so both dialogs start where the last file was chosen.
    if (chooser.Execute(dialog, this)) {
        EditData->setText(dialog.fileName);
        initialDir = QFileInfo(dialog.fileName).absolutePath();
    }
}

// Returns false and does nothing while a job runs. Otherwise it starts a job and returns true
// before the prediction is done. The fields are copied into request now, so later edits cannot
// reach the running work; they bump generation_ instead.
bool TPredictDialog::Predict()
{
    if (Running())
        return false;
    auto request = std::make_shared<PredictRequest>();
    request->rulesShown = EditRules->text();
    request->dataShown = EditData->text();
    request->rulesPath = PathBytes(request->rulesShown);
    request->dataPath = PathBytes(request->dataShown);
    request->inference = cbInference->currentData().toString().toStdString();
    request->defuzz = cbDefuzz->currentData().toString().toStdString();
    request->heldOut = rbHeldOut->isChecked();
    request->share = seShare->value();
    request->seed = static_cast<std::uint64_t>(seSeed->value());

    // The old result is dropped before the start, so Save stays disabled until this run delivers a
    // result.
    shown_.reset();
    SeriesRecords->clear();
    SeriesDiagonal->clear();
    MemoEvaluation->setPlainText(QStringLiteral("Predicting..."));
    Progress->setValue(0);
    auto outcome = std::make_shared<PredictOutcome>();
    // The generation at the start is captured by value, for the callback to compare with
    // generation_ when the job ends.
    const int generation = generation_;
    // request and outcome are shared pointers held by both lambdas, so they last until both are
    // done. The work lambda captures the job pointer, not this.
    job_->Start([request, outcome, job = job_] { RunPrediction(*request, *job, *outcome); },
                [this, outcome, request, generation](const QString& failure) {
                    bool ok = false;
                    // ok stays false for a stale run, a failed one or one without a result, and
                    // evaluated reports it. A stale run leaves the memo with the note written by
                    // InputsChanged.
                    if (generation != generation_) {
                        // The fields changed meanwhile: the result is not theirs.
                    } else if (!failure.isEmpty()) {
                        // A non-empty failure text is added after whatever lines the work had
                        // already written.
                        outcome->lines << QStringLiteral("The prediction failed: %1").arg(failure);
                        MemoEvaluation->setPlainText(outcome->lines.join(QLatin1Char('\n')));
                    } else {
                        MemoEvaluation->setPlainText(outcome->lines.join(QLatin1Char('\n')));
                        if (outcome->result != nullptr) {
                            shown_ = outcome->result;
                            shownRules_ = request->rulesShown;
                            shownData_ = request->dataShown;
                            ShowResult(*shown_);
                            // The bar is set to 100 only when a result is delivered; a stop or
                            // failure leaves it at the job's last progress.
                            Progress->setValue(100);
                            ok = true;
                        }
                    }
                    UpdateButtons();
                    emit evaluated(ok);
                });
    UpdateButtons();
    return true;
}

void TPredictDialog::Stop()
{
    // Only asks the job to stop; the buttons come back when the job's callback runs.
    job_->RequestStop();
}

void TPredictDialog::ShowResult(const PredictionResult& result)
{
    if (result.actual.empty())
        return;
    // Every covered record; the axes span both values so that the diagonal
    // shows a perfect prediction.
    QList<QPointF> points;
    // Records where either value is NaN are skipped. The axes span the lowest and highest of both
    // values: with values from 2 to 7 both axes run from 2 to 7, and the diagonal goes from (2,2)
    // to (7,7).
    double low = INFINITY;
    double high = -INFINITY;
    for (std::size_t i = 0; i < result.predictions.size(); i++) {
        const double p = result.predictions[i];
        const double a = result.actual[i];
        if (std::isnan(p) || std::isnan(a))
            continue;
        points.append(QPointF(a, p));
        low = std::min({low, a, p});
        high = std::max({high, a, p});
    }
    SeriesRecords->replace(points);
    if (points.isEmpty())
        return;
    // When every point has the same value, say 4, the range widens to 3..5 so that the axes are
    // not empty.
    if (!(low < high)) {
        low -= 1;
        high += 1;
    }
    SeriesDiagonal->append(low, low);
    SeriesDiagonal->append(high, high);
    AxisActual->setRange(low, high);
    AxisPredicted->setRange(low, high);
}

void TPredictDialog::SavePredictions()
{
    if (shown_ == nullptr)
        return;
    // Saves shown_ together with the files that produced it, not what the fields hold now. The
    // data file and the suffix -predicted.csv are passed for the name, and both input files are
    // passed for refusal. The message names a refused file by its index: 0 is the rule base, 1 the
    // data file.
    const QString path = ChooseSavePath(
        chooser, this,
        {QStringLiteral("Save predictions"), QStringLiteral("csv"),
         QStringLiteral("CSV files (*.csv)|*.csv"), shownData_, QStringLiteral("-predicted.csv"),
         QStringList{shownRules_, shownData_}, [](const QString& chosen, int input) {
             return QStringLiteral("%1 was not written: it is the %2 of the prediction.")
                 .arg(chosen,
                      input == 0 ? QStringLiteral("rule base") : QStringLiteral("data file"));
         }});
    if (path.isEmpty())
        return;
    // WriteFileSafely returns an error code that is false on success; only a failure is reported,
    // as a warning with the code's message.
    if (const std::error_code written = WriteFileSafely(PathBytes(path), PredictionsCsv(*shown_)))
        chooser.Warn(this, QStringLiteral("The predictions were not saved to %1: %2")
                               .arg(path, QString::fromStdString(written.message())));
}
