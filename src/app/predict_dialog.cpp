#include "app/predict_dialog.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <thread>

#include "dialogs/file_chooser.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_reader.h"
#include "inference/prediction.h"
#include "table/data_file.h"

TPredictDialog::TPredictDialog(TFileChooser& chooser_, const QString& initialDir_, QWidget* parent)
    : QDialog(parent), chooser(chooser_), initialDir(initialDir_)
{
    setObjectName(QStringLiteral("PredictDialog"));
    setWindowTitle(QStringLiteral("Predict"));

    auto* files = new QGridLayout;
    auto* rulesLabel = new QLabel(QStringLiteral("&Rule base:"), this);
    EditRules = new QLineEdit(this);
    EditRules->setObjectName(QStringLiteral("EditRules"));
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

    MemoEvaluation = new QPlainTextEdit(this);
    MemoEvaluation->setObjectName(QStringLiteral("MemoEvaluation"));
    MemoEvaluation->setReadOnly(true);
    MemoEvaluation->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoEvaluation->setMaximumHeight(130);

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
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(SeriesRecords),
                                    static_cast<QAbstractSeries*>(SeriesDiagonal)}) {
        series->attachAxis(AxisActual);
        series->attachAxis(AxisPredicted);
    }
    ChartView = new QChartView(ChartPredicted, this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setMinimumSize(420, 320);

    btPredict = new QPushButton(QStringLiteral("&Predict"), this);
    btPredict->setObjectName(QStringLiteral("btPredict"));
    btPredict->setDefault(true);
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btPredict);
    buttons->addWidget(btClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(MemoEvaluation);
    layout->addWidget(ChartView, 1);
    layout->addLayout(buttons);

    connect(btRules, &QPushButton::clicked, this, [this] { ChooseRules(); });
    connect(btData, &QPushButton::clicked, this, [this] { ChooseData(); });
    connect(btPredict, &QPushButton::clicked, this, [this] { Predict(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditRules, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(EditData, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

void TPredictDialog::UpdateButtons()
{
    btPredict->setEnabled(!EditRules->text().isEmpty() && !EditData->text().isEmpty());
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
                       QStringLiteral("data files (*.dat)|*.dat"),
                       true,
                       false,
                       initialDir,
                       {}};
    if (chooser.Execute(dialog, this)) {
        EditData->setText(dialog.fileName);
        initialDir = QFileInfo(dialog.fileName).absolutePath();
    }
}

bool TPredictDialog::Predict()
{
    SeriesRecords->clear();
    SeriesDiagonal->clear();
    MemoEvaluation->clear();
    const std::string rulesPath = EditRules->text().toStdString();
    const std::string dataPath = EditData->text().toStdString();

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList lines;
    bool done = false;
    PredictionResult result;
    RuleBaseReadResult read = LoadRuleBase(rulesPath);
    DataTable data;
    std::string error;
    if (read.base == nullptr) {
        lines << QString::fromStdString(rulesPath + ": " + read.ErrorText());
    } else if (!LoadPredictionData(dataPath, data, error)) {
        lines << QString::fromStdString(dataPath + ": " + error);
    } else {
        CRuleBase& base = *read.base;
        if (!PredictData(base, base.inferenceMethod->function, base.defuzzMethod->function, data,
                         nullptr, result, error)) {
            std::string where = rulesPath + ": ";
            if (result.errorRule >= 0)
                where += "line " + std::to_string(read.firstRuleLine + result.errorRule) + ": ";
            lines << QString::fromStdString(where + error);
        } else {
            done = true;
            lines << QStringLiteral("Inference: %1, %2")
                         .arg(
                             QString::fromLatin1(InferenceTableEntryOf(base.inferenceMethod)->name),
                             QString::fromLatin1(DefuzzTableEntryOf(base.defuzzMethod)->name));
            if (result.actual.empty()) {
                lines << QStringLiteral("Records: %1").arg(result.predictions.size());
                lines << QStringLiteral("No column of actual values (%1): no evaluation")
                             .arg(QString::fromStdString(result.succedentName));
            } else {
                for (const std::string& line : EvaluationLines(result.evaluation))
                    lines << QString::fromStdString(line);
            }
        }
    }
    MemoEvaluation->setPlainText(lines.join(QLatin1Char('\n')));

    if (done && !result.actual.empty()) {
        // Every covered record; the axes span both values so that the
        // diagonal shows a perfect prediction.
        QList<QPointF> points;
        double low = INFINITY;
        double high = -INFINITY;
        for (std::size_t i = 0; i < result.predictions.size(); i++) {
            const double p = result.predictions[i];
            if (std::isnan(p))
                continue;
            const double a = result.actual[i];
            points.append(QPointF(a, p));
            low = std::min({low, a, p});
            high = std::max({high, a, p});
        }
        SeriesRecords->replace(points);
        if (!points.isEmpty()) {
            if (!(low < high)) {
                low -= 1;
                high += 1;
            }
            SeriesDiagonal->append(low, low);
            SeriesDiagonal->append(high, high);
            AxisActual->setRange(low, high);
            AxisPredicted->setRange(low, high);
        }
    }
    QGuiApplication::restoreOverrideCursor();
    return done;
}
