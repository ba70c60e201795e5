// The Predict dialog on the offscreen platform: files chosen through the
// chooser, the methods and records chosen in the dialog, the evaluation in
// the memo, one point per covered record, the predictions saved as CSV, a
// stop, and a result that never outlives the fields it came from.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QtTest>

#include "app/predict_dialog.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_reader.h"
#include "inference/prediction.h"
#include "mining/holdout.h"
#include "table/data_file.h"
#include "test_support.h"

// A Qt Test suite in which each private slot is one test. A slot ending in _data supplies the rows
// for the slot of the same name, which runs once per row and reads that row with QFETCH.
class PredictDialogTest : public QObject {
    Q_OBJECT

private slots:
    void predictsAndDrawsEveryCoveredRecord();
    void showsWhyNothingWasPredicted_data();
    void showsWhyNothingWasPredicted();
    void savesWhatTheChosenMethodsPredict_data();
    void savesWhatTheChosenMethodsPredict();
    void aNewRuleBaseClearsTheResult();
    void stopsAPrediction();

private:
    // One temporary folder for the whole suite. It holds the files the tests write, such as
    // predicted.csv and many.dat, and QTemporaryDir removes it with the test object.
    QTemporaryDir dir_;
};

namespace {

// The root of the source tree, taken from a build macro; every fixture path below is built from
// it.
const QString kSource = QStringLiteral(LINGMINE_SOURCE_DIR);
const QString kRules = kSource + "/tests/e2e/cases/implicational-all/expect/found-assoc.rb";
const QString kData = kSource + "/tests/e2e/data/small.dat";
// Its variables (cylinders, displacement, …) are columns of cars.dat but not of small.dat, which
// is why the "missing column" row pairs it with kData.
const QString kCarsRules = kSource + "/tests/mining/data/ftransform/cars-quadratic.rb";

// Presses Predict and waits for the end; the evaluated() flag.
bool RunPredict(TPredictDialog& dialog)
{
    // The spy is attached before Predict is called, so an evaluated() emitted at any point after
    // the press is still recorded. The function returns false if Predict refuses to start or
    // nothing arrives within 60 s; otherwise it returns the signal's first argument.
    QSignalSpy evaluated(&dialog, &TPredictDialog::evaluated);
    if (!dialog.Predict() || !evaluated.wait(60000))
        return false;
    return evaluated.front().front().toBool();
}

// The CSV the engine writes for these files and methods on these records
// (1-based numbers; all when empty).
QByteArray EngineCsv(const QString& rules, const QString& data, const char* inference,
                     const char* defuzz, const std::vector<int>& records)
{
    // Takes the dialog's path without the dialog: it loads the rule base and the data, keeps the
    // chosen records, picks the methods, predicts and formats the CSV. Any failure returns an
    // empty array, which makes the later comparison fail.
    RuleBaseReadResult read = LoadRuleBase(PathBytes(rules));
    DataTable table;
    std::string error;
    if (read.base == nullptr || !LoadPredictionData(PathBytes(data), table, error))
        return {};
    PredictionResult result;
    if (!records.empty()) {
        // A keep flag per row, indexed from 0 while record numbers start at 1; records {2, 5} set
        // flags 1 and 4.
        std::vector<bool> keep(static_cast<std::size_t>(table.rows.size()), false);
        for (int r : records)
            keep[static_cast<std::size_t>(r - 1)] = true;
        table.rows.KeepRecords(keep);
        // The result keeps the original numbers of the records that stay.
        result.recordNumbers = records;
    }
    CRuleBase& base = *read.base;
    // An empty name (first char '\0') means the method stored in the rule base; otherwise the
    // method is looked up by name.
    const InferenceFunction i =
        *inference ? FindInferenceMethod(inference)->function : base.inferenceMethod->function;
    const DefuzzFunction d =
        *defuzz ? FindDefuzzMethod(defuzz)->function : base.defuzzMethod->function;
    if (!PredictData(base, i, d, table, nullptr, result, error))
        return {};
    return QByteArray::fromStdString(PredictionsCsv(result));
}

} // namespace

void PredictDialogTest::predictsAndDrawsEveryCoveredRecord()
{
    TestChooser chooser;
    // Answers are handed out in order: the Rules button receives kRules and the Data button then
    // receives kData.
    chooser.answers = {kRules, kData};
    TPredictDialog dialog(chooser, kSource);
    dialog.show();
    // Predict and Save stay disabled until both fields are filled and a result exists.
    QVERIFY(!dialog.btPredict->isEnabled());
    QVERIFY(!dialog.btSave->isEnabled());
    QTest::mouseClick(dialog.btRules, Qt::LeftButton);
    QTest::mouseClick(dialog.btData, Qt::LeftButton);
    QCOMPARE(dialog.EditRules->text(), kRules);
    QCOMPARE(dialog.EditData->text(), kData);
    QCOMPARE(chooser.asked.size(), std::size_t{2});
    // The chooser records each request; the first was for the rule base, with the extension rb.
    QCOMPARE(chooser.asked[0].defaultExt, QStringLiteral("rb"));
    QVERIFY(dialog.btPredict->isEnabled());

    QSignalSpy evaluated(&dialog, &TPredictDialog::evaluated);
    QTest::mouseClick(dialog.btPredict, Qt::LeftButton);
    QVERIFY(evaluated.wait(60000));
    QVERIFY(evaluated.front().front().toBool());
    const QString memo = dialog.MemoEvaluation->toPlainText();
    // The memo names what was evaluated.
    QVERIFY2(memo.startsWith("Rule base: " + kRules + " (") &&
                 memo.contains("\nData: " + kData + "\n") &&
                 memo.contains("Inference: Logical_Deduction, SimpDefuzzLingExpression\n"
                               "Records: 11\nCovered: "),
             qPrintable(memo));
    QVERIFY2(memo.contains("Rules: MAE ") && memo.contains("(on the covered records)"),
             qPrintable(memo));
    // The memo's count of covered records is the number of points drawn.
    const int covered =
        memo.section(QStringLiteral("Covered: "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY(covered > 0);
    // One scatter point per covered record; the diagonal is a line with its two end points.
    QCOMPARE(dialog.SeriesRecords->count(), covered);
    QCOMPARE(dialog.SeriesDiagonal->count(), 2);
    QVERIFY(dialog.btSave->isEnabled());
    QVERIFY(!dialog.btStop->isEnabled());
}

void PredictDialogTest::showsWhyNothingWasPredicted_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("heldOut");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad rule base")
        << kData << kData << false << "line 1: expected \"TypeOfDescription=\"";
    QTest::newRow("missing data") << kRules << kSource + "/none.dat" << false
                                  << "Error opening file with data.";
    QTest::newRow("missing column")
        << kCarsRules << kData << false << "the data has no column for cylinders, displacement";
    // 11 records, a share of 0.01 rounds to none.
    QTest::newRow("empty held-out share")
        << kRules << kData << true << "The held-out share holds no record";
}

void PredictDialogTest::showsWhyNothingWasPredicted()
{
    QFETCH(QString, rules);
    QFETCH(QString, data);
    QFETCH(bool, heldOut);
    QFETCH(QString, message);
    TestChooser chooser;
    TPredictDialog dialog(chooser, kSource);
    dialog.EditRules->setText(rules);
    dialog.EditData->setText(data);
    dialog.rbHeldOut->setChecked(heldOut);
    // The share is set for every row but counts only when the held-out radio button is checked.
    dialog.seShare->setValue(0.01);
    // Each row must fail, either because Predict refuses to start or because evaluated() reports
    // false; no points are drawn and Save stays off.
    QVERIFY(!RunPredict(dialog));
    QVERIFY2(dialog.MemoEvaluation->toPlainText().contains(message),
             qPrintable(dialog.MemoEvaluation->toPlainText()));
    QCOMPARE(dialog.SeriesRecords->count(), 0);
    QVERIFY(!dialog.btSave->isEnabled());
}

void PredictDialogTest::savesWhatTheChosenMethodsPredict_data()
{
    QTest::addColumn<QString>("inference");
    QTest::addColumn<QString>("defuzz");
    QTest::addColumn<double>("share"); // 0: every record
    // Empty names leave the combo boxes at their starting entry, so the rule base's own methods
    // apply.
    QTest::newRow("the rule base's methods") << ""
                                             << "" << 0.0;
    QTest::newRow("functional, centre of gravity") << "Fuzzy_Approximation-functional"
                                                   << "SimpleCenterOfGravity" << 0.0;
    QTest::newRow("held-out share") << "Logical_Deduction-fallback"
                                    << "MeanOfMaxima" << 0.3;
}

void PredictDialogTest::savesWhatTheChosenMethodsPredict()
{
    QFETCH(QString, inference);
    QFETCH(QString, defuzz);
    QFETCH(double, share);
    const QString cars = ExampleFile("cars.dat");
    TestChooser chooser;
    TPredictDialog dialog(chooser, kSource);
    dialog.EditRules->setText(kCarsRules);
    dialog.EditData->setText(cars);
    if (!inference.isEmpty()) {
        dialog.cbInference->setCurrentIndex(dialog.cbInference->findText(inference));
        dialog.cbDefuzz->setCurrentIndex(dialog.cbDefuzz->findText(defuzz));
        // findText gives −1 for a name that is not offered, and that fails this check.
        QVERIFY(dialog.cbInference->currentIndex() > 0 && dialog.cbDefuzz->currentIndex() > 0);
    }
    // Methods that are not carried out are not offered.
    QCOMPARE(dialog.cbInference->findText("Takagi-Sugeno Inference"), -1);
    QCOMPARE(dialog.cbDefuzz->findText("ModifiedCenterOfGravity"), -1);
    std::vector<int> records;
    if (share > 0) {
        dialog.rbHeldOut->setChecked(true);
        dialog.seShare->setValue(share);
        dialog.seSeed->setValue(5);
        // Recomputes the dialog's held-out selection from the same count, share and seed. The memo
        // check below expects 392 records in cars.dat; flag r set gives record r + 1.
        const std::vector<char> held = HoldoutRecords(392, share, 5);
        for (std::size_t r = 0; r < held.size(); r++)
            if (held[r] != 0)
                records.push_back(static_cast<int>(r) + 1);
    }
    QVERIFY(RunPredict(dialog));
    const QString memo = dialog.MemoEvaluation->toPlainText();
    const QString methods =
        inference.isEmpty()
            ? QStringLiteral("Fuzzy_Approximation-functional, SimpleCenterOfGravity")
            : inference + ", " + defuzz;
    QVERIFY2(memo.contains("Inference: " + methods + "\n"), qPrintable(memo));
    if (share > 0)
        QVERIFY2(memo.contains(QStringLiteral("Data: %1, held out: %2 of 392 records "
                                              "(share 0.3000, seed 5)\nInference:")
                                   .arg(cars)
                                   .arg(records.size())),
                 qPrintable(memo));

    const QString csv = dir_.filePath(QStringLiteral("predicted.csv"));
    chooser.answers = {csv};
    QTest::mouseClick(dialog.btSave, Qt::LeftButton);
    QCOMPARE(chooser.asked.back().kind, TFileDialog::Save);
    QCOMPARE(chooser.asked.back().defaultExt, QStringLiteral("csv"));
    // Empty names make EngineCsv fall back to the rule base's methods as well, so every row is
    // compared against the engine running the same methods.
    const QByteArray expected = EngineCsv(kCarsRules, cars, inference.toLatin1().constData(),
                                          defuzz.toLatin1().constData(), records);
    // Guards against an empty expected value, which would say nothing about the saved file.
    QVERIFY(expected.startsWith("record,mpg_predicted,actual\n"));
    QCOMPARE(ReadFile(csv), expected);

    // An input is never overwritten by the predictions.
    chooser.answers = {cars};
    QTest::mouseClick(dialog.btSave, Qt::LeftButton);
    QCOMPARE(chooser.warnings.size(), 1);
    QVERIFY(chooser.warnings.front().contains("data file"));
}

void PredictDialogTest::aNewRuleBaseClearsTheResult()
{
    TestChooser chooser;
    TPredictDialog dialog(chooser, kSource);
    // OfferRules and OfferData fill the fields without the chooser; OfferData leaves a field that
    // is already filled unchanged.
    dialog.OfferRules(kRules);
    dialog.OfferData(kData);
    dialog.OfferData(kSource + "/other.dat"); // a filled field is kept
    QCOMPARE(dialog.EditData->text(), kData);
    QVERIFY(RunPredict(dialog));
    QVERIFY(dialog.SeriesRecords->count() > 0);

    // A rule base saved anew under the same name: the result shown came from
    // the file it replaced.
    dialog.OfferRules(kRules);
    QVERIFY(!dialog.btSave->isEnabled());
    QCOMPARE(dialog.SeriesRecords->count(), 0);
    QVERIFY(!dialog.MemoEvaluation->toPlainText().contains("Rules: MAE"));
    QVERIFY(RunPredict(dialog));

    // Another rule base, or another method: the same.
    dialog.OfferRules(kCarsRules);
    QCOMPARE(dialog.EditRules->text(), kCarsRules);
    QVERIFY(!dialog.MemoEvaluation->toPlainText().contains("Rules: MAE"));
    // The cars rule base needs the cars columns; small.dat would fail on a missing column.
    dialog.EditData->setText(ExampleFile("cars.dat"));
    QVERIFY(RunPredict(dialog));
    // Index 1 picks a different inference method, which clears the held result just as a new rule
    // base does.
    dialog.cbInference->setCurrentIndex(1);
    QVERIFY(!dialog.btSave->isEnabled());
    QCOMPARE(dialog.SeriesRecords->count(), 0);
}

void PredictDialogTest::stopsAPrediction()
{
    // Enough records that the stop arrives long before the end.
    QByteArray text = "cylinders displacement horsepower weight acceleration year origin mpg\n";
    QByteArray block;
    for (int i = 0; i < 1000; i++)
        block += QByteArray::number(4 + i % 5) + " " + QByteArray::number(100 + i % 300) + " " +
                 QByteArray::number(60 + i % 150) + " " + QByteArray::number(2000 + i % 2500) +
                 " " + QByteArray::number(10 + i % 15) + " " + QByteArray::number(70 + i % 13) +
                 " " + QByteArray::number(1 + i % 3) + " " + QByteArray::number(10 + i % 35) + "\n";
    for (int i = 0; i < 400; i++)
        text += block;
    const QString data = WriteFile(dir_.filePath(QStringLiteral("many.dat")), text);
    TestChooser chooser;
    TPredictDialog dialog(chooser, kSource);
    dialog.EditRules->setText(kCarsRules);
    dialog.EditData->setText(data);
    QSignalSpy evaluated(&dialog, &TPredictDialog::evaluated);
    // Predict returns as soon as the run starts, so Running() is already true. Stop is enabled and
    // Predict disabled for as long as the run lasts.
    QVERIFY(dialog.Predict());
    QVERIFY(dialog.Running());
    QVERIFY(dialog.btStop->isEnabled() && !dialog.btPredict->isEnabled());
    QTest::mouseClick(dialog.btStop, Qt::LeftButton);
    QVERIFY(evaluated.wait(60000));
    // A stopped run emits evaluated(false) and leaves no result to save, while Predict is enabled
    // again.
    QVERIFY(!evaluated.front().front().toBool());
    QVERIFY2(dialog.MemoEvaluation->toPlainText().contains("Stopped: nothing was predicted"),
             qPrintable(dialog.MemoEvaluation->toPlainText()));
    QVERIFY(!dialog.btSave->isEnabled());
    QVERIFY(dialog.btPredict->isEnabled());
}

// Generates main() for the suite; the .moc include is needed because a Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(PredictDialogTest)
#include "predict_dialog_test.moc"
