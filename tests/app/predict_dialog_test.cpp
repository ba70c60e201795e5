// The Predict dialog on the offscreen platform: files chosen through the
// chooser, the evaluation in the memo, one point per covered record.

#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QtTest>

#include "app/predict_dialog.h"
#include "test_support.h"

class PredictDialogTest : public QObject {
    Q_OBJECT

private slots:
    void predictsAndDrawsEveryCoveredRecord();
    void showsWhyNothingWasPredicted_data();
    void showsWhyNothingWasPredicted();
};

namespace {

const QString kSource = QStringLiteral(LINGMINE_SOURCE_DIR);
const QString kRules = kSource + "/tests/e2e/cases/implicational-all/expect/found-assoc.rb";
const QString kData = kSource + "/tests/e2e/data/small.dat";

} // namespace

void PredictDialogTest::predictsAndDrawsEveryCoveredRecord()
{
    TestChooser chooser;
    chooser.answers = {kRules, kData};
    TPredictDialog dialog(chooser, kSource);
    dialog.show();
    QVERIFY(!dialog.btPredict->isEnabled());
    QTest::mouseClick(dialog.btRules, Qt::LeftButton);
    QTest::mouseClick(dialog.btData, Qt::LeftButton);
    QCOMPARE(dialog.EditRules->text(), kRules);
    QCOMPARE(dialog.EditData->text(), kData);
    QCOMPARE(chooser.asked.size(), std::size_t{2});
    QCOMPARE(chooser.asked[0].defaultExt, QStringLiteral("rb"));
    QVERIFY(dialog.btPredict->isEnabled());

    QTest::mouseClick(dialog.btPredict, Qt::LeftButton);
    const QString memo = dialog.MemoEvaluation->toPlainText();
    QVERIFY2(memo.startsWith("Inference: Logical_Deduction, SimpDefuzzLingExpression\n"
                             "Records: 11\nCovered: "),
             qPrintable(memo));
    QVERIFY2(memo.contains("Rules: MAE ") && memo.contains("(on the covered records)"),
             qPrintable(memo));
    // The memo's count of covered records is the number of points drawn.
    const int covered =
        memo.section(QStringLiteral("Covered: "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY(covered > 0);
    QCOMPARE(dialog.SeriesRecords->count(), covered);
    QCOMPARE(dialog.SeriesDiagonal->count(), 2);
}

void PredictDialogTest::showsWhyNothingWasPredicted_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad rule base") << kData << kData << "line 1: expected \"TypeOfDescription=\"";
    QTest::newRow("missing data") << kRules << kSource + "/none.dat"
                                  << "Error opening file with data.";
    QTest::newRow("missing column")
        << kSource + "/tests/mining/data/ftransform/cars-quadratic.rb" << kData
        << "the data has no column for cylinders, displacement";
}

void PredictDialogTest::showsWhyNothingWasPredicted()
{
    QFETCH(QString, rules);
    QFETCH(QString, data);
    QFETCH(QString, message);
    TestChooser chooser;
    TPredictDialog dialog(chooser, kSource);
    dialog.EditRules->setText(rules);
    dialog.EditData->setText(data);
    QVERIFY(!dialog.Predict());
    QVERIFY2(dialog.MemoEvaluation->toPlainText().contains(message),
             qPrintable(dialog.MemoEvaluation->toPlainText()));
    QCOMPARE(dialog.SeriesRecords->count(), 0);
}

QTEST_MAIN(PredictDialogTest)
#include "predict_dialog_test.moc"
