// The Tune dialog on the offscreen platform: a small grid on cars tuned off
// the window's thread, the table as the engine ranks it, a stop that keeps the
// settings completed, the best rule base saved, and from the main window the
// saved rule base offered to Predict.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "app/predict_dialog.h"
#include "app/tune_dialog.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_reader.h"
#include "mining/tune.h"
#include "test_support.h"

// Each slot builds its own dialog or windows. Only the example copies in dir_ are shared, and the
// slots save their rule bases there under distinct names (best.rb, first.rb, tuned.rb).
class TuneDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tunesASmallGridAndSavesTheBest();
    void stopKeepsTheSettingsCompleted();
    void refusesToStart_data();
    void refusesToStart();
    void theSavedRuleBaseGoesToPredict();

private:
    // Holds copies of cars.dat and cars.var made once by initTestCase; every slot's saves land
    // here too.
    QTemporaryDir dir_;
    QString data_;
};

namespace {

// Presses Run and waits for the end; the tuned() flag.
bool RunTune(TTuneDialog& dialog)
{
    // The spy exists before Run is called, so an early tuned emission is still caught.
    QSignalSpy tuned(&dialog, &TTuneDialog::tuned);
    // This gives false if the dialog refuses to start or no tuned signal arrives within 120
    // seconds.
    if (!dialog.Run() || !tuned.wait(120000))
        return false;
    // Reads the first argument of the first tuned emission.
    return tuned.front().front().toBool();
}

QString Cell(const QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* item = table.item(row, column);
    // A cell without an item reads as an empty string, so a missing cell fails a comparison
    // instead of dereferencing null.
    return item != nullptr ? item->text() : QString();
}

} // namespace

void TuneDialogTest::initTestCase()
{
    data_ = CopyExample(dir_, "cars.dat");
    // The variable file is copied under the same stem as the data. The dialog is offered no
    // variable file, while the engine request in the first test names this copy.
    CopyExample(dir_, "cars.var");
}

void TuneDialogTest::tunesASmallGridAndSavesTheBest()
{
    TestChooser chooser;
    TTuneDialog dialog(chooser, dir_.path());
    dialog.show();
    // Run stays disabled until a data file is offered.
    QVERIFY(!dialog.btRun->isEnabled());
    dialog.OfferFiles(data_, {});
    QCOMPARE(dialog.EditData->text(), data_);
    dialog.EditR->setText(QStringLiteral("0.002, 0.005"));
    dialog.EditGamma->setText(QStringLiteral("0.2"));
    dialog.seFolds->setValue(4);
    dialog.seSeed->setValue(7);
    // Save Best stays disabled until a tuning has produced a result.
    QVERIFY(!dialog.btSave->isEnabled());
    QVERIFY(RunTune(dialog));

    // The table is the engine's for the same request.
    TuneRequest request;
    request.dataPath = PathBytes(data_);
    request.varPath = PathBytes(dir_.filePath(QStringLiteral("cars.var")));
    request.folds = 4;
    request.seed = 7;
    request.grid.rTexts = {"0.002", "0.005"};
    request.grid.gammaTexts = {"0.2"};
    TuneHost host;
    TuneResult expected;
    std::string error;
    // This is the engine's four-argument RunTune, not the one-argument helper above.
    QVERIFY(::RunTune(request, host, expected, error));
    QCOMPARE(dialog.TableRows->rowCount(), static_cast<int>(expected.rows.size()));
    // With more than two rows, the indices 0, 1 and the last one are three different rows.
    QVERIFY(expected.rows.size() > 2);
    // Column 5 holds the setting, 6 the inference method and 7 the defuzzification method. Column
    // 0 holds the RMSE with four decimals, checked only for rows that covered at least one record.
    for (int i : {0, 1, dialog.TableRows->rowCount() - 1}) {
        const TuneRow& row = expected.rows[static_cast<std::size_t>(i)];
        QCOMPARE(Cell(*dialog.TableRows, i, 5), QString::fromStdString(row.SettingText()));
        QCOMPARE(Cell(*dialog.TableRows, i, 6), QString::fromLatin1(row.InferenceName()));
        QCOMPARE(Cell(*dialog.TableRows, i, 7), QString::fromLatin1(row.DefuzzName()));
        if (row.covered > 0)
            QCOMPARE(Cell(*dialog.TableRows, i, 0), QString::number(row.rmse, 'f', 4));
    }
    const QString memo = dialog.MemoSummary->toPlainText();
    QVERIFY2(memo.startsWith("Records: 392, folds: 4 (seed 7), mining settings: 4 of 4\n"
                             "Mean of the training folds: RMSE ") &&
                 memo.contains("\nBest: " + Cell(*dialog.TableRows, 0, 5)),
             qPrintable(memo));
    // The best row's RMSE must be below the mean RMSE the engine reports for the training folds.
    QVERIFY(Cell(*dialog.TableRows, 0, 0).toDouble() < expected.meanRmse);
    QCOMPARE(dialog.Progress->value(), 100);

    // Save Best writes the best setting's rules with its methods.
    QVERIFY(dialog.btSave->isEnabled());
    const QString saved = dir_.filePath(QStringLiteral("best.rb"));
    chooser.answers = {saved};
    QSignalSpy savedSpy(&dialog, &TTuneDialog::ruleBaseSaved);
    QTest::mouseClick(dialog.btSave, Qt::LeftButton);
    // The save dialog is asked with the extension rb.
    QCOMPARE(chooser.asked.back().defaultExt, QStringLiteral("rb"));
    QCOMPARE(savedSpy.size(), 1);
    QCOMPARE(savedSpy.front().front().toString(), saved);
    // The saved file is read back. Its rule count must match the engine's best rule base, and its
    // methods must match row 0 of the table.
    const RuleBaseReadResult read = LoadRuleBase(PathBytes(saved));
    QVERIFY(read.base != nullptr);
    QCOMPARE(read.base->GetRuleCount(), expected.best->GetRuleCount());
    QCOMPARE(QString::fromLatin1(read.base->inferenceMethod->name), Cell(*dialog.TableRows, 0, 6));
    QCOMPARE(QString::fromLatin1(read.base->defuzzMethod->name), Cell(*dialog.TableRows, 0, 7));

    // Never over an input.
    chooser.answers = {data_};
    QTest::mouseClick(dialog.btSave, Qt::LeftButton);
    QCOMPARE(chooser.warnings.size(), 1);
    QCOMPARE(savedSpy.size(), 1);
}

void TuneDialogTest::stopKeepsTheSettingsCompleted()
{
    TestChooser chooser;
    TTuneDialog dialog(chooser, dir_.path());
    dialog.EditData->setText(data_);
    dialog.EditR->setText(QStringLiteral("0.002,0.005,0.01,0.02"));
    dialog.EditGamma->setText(QStringLiteral("0.1,0.2,0.3"));
    // Stop as soon as the first setting is complete.
    QObject::connect(dialog.Progress, &QProgressBar::valueChanged, &dialog, [&dialog](int value) {
        if (value > 0)
            dialog.btStop->click();
    });
    QSignalSpy tuned(&dialog, &TTuneDialog::tuned);
    QVERIFY(dialog.Run());
    // Right after Run returns, the buttons show a running tuning.
    QVERIFY(dialog.btStop->isEnabled() && !dialog.btRun->isEnabled());
    QVERIFY(tuned.wait(120000));
    QVERIFY(tuned.front().front().toBool());
    const QString memo = dialog.MemoSummary->toPlainText();
    QVERIFY2(memo.contains("Stopped: the table holds the settings completed"), qPrintable(memo));
    // Takes N from "mining settings: N of M" in the summary.
    const int done =
        memo.section(QStringLiteral("mining settings: "), 1).section(' ', 0, 0).toInt();
    // The 2 by 1 grid above counted 4 settings, so this 4 by 3 grid counts 24. A count below 24
    // shows that the stop cut the tuning short.
    QVERIFY2(done >= 1 && done < 24, qPrintable(memo));
    QVERIFY(dialog.TableRows->rowCount() > 0);
    // The best so far can still be kept.
    QVERIFY(dialog.btSave->isEnabled());
    // After the stop both buttons return to the idle state.
    QVERIFY(dialog.btRun->isEnabled() && !dialog.btStop->isEnabled());
}

void TuneDialogTest::refusesToStart_data()
{
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("vars");
    QTest::addColumn<QString>("message");
    // An unreadable r value is named in the message; the second row names a variable file that
    // does not exist.
    QTest::newRow("r no number") << "0.002, 0.0x"
                                 << ""
                                 << "\"0.0x\" is no number";
    QTest::newRow("no variable file") << ""
                                      << "none.var"
                                      << "none.var: no variable file";
}

void TuneDialogTest::refusesToStart()
{
    QFETCH(QString, r);
    QFETCH(QString, vars);
    QFETCH(QString, message);
    TestChooser chooser;
    TTuneDialog dialog(chooser, dir_.path());
    dialog.EditData->setText(data_);
    dialog.EditR->setText(r);
    // An empty vars column leaves the variable field as the dialog set it.
    if (!vars.isEmpty())
        dialog.EditVars->setText(dir_.filePath(vars));
    // A refused start returns false, starts no tuning, and explains itself in the summary.
    QVERIFY(!dialog.Run());
    QVERIFY(!dialog.Running());
    QVERIFY2(dialog.MemoSummary->toPlainText().contains(message),
             qPrintable(dialog.MemoSummary->toPlainText()));
}

void TuneDialogTest::theSavedRuleBaseGoesToPredict()
{
    TestWindows t;
    t.OpenData(data_);
    t.OpenVariables(dir_.filePath(QStringLiteral("cars.var")));
    // A normal mining run in the main window gives a rule base to save.
    QVERIFY(t.Run());
    const QString first = dir_.filePath(QStringLiteral("first.rb"));
    t.chooser.answers.push_back(first);
    t.main.Ui().btSaveAssociations->click();
    QVERIFY(QFile::exists(first));
    // Predict, opened after the save, is filled with the rule base just saved.
    t.main.Ui().actPredict->trigger();
    auto* predict = t.main.findChild<TPredictDialog*>();
    QVERIFY(predict != nullptr);
    QCOMPARE(predict->EditRules->text(), first);

    t.main.Ui().actTune->trigger();
    auto* tune = t.main.findChild<TTuneDialog*>();
    QVERIFY(tune != nullptr && tune->isVisible());
    // Tune, opened from the main window, starts with the window's data file.
    QCOMPARE(tune->EditData->text(), t.main.DataFilePath());
    tune->EditR->setText(QStringLiteral("0.005"));
    tune->EditGamma->setText(QStringLiteral("0.2"));
    tune->seFolds->setValue(3);
    QVERIFY(RunTune(*tune));
    const QString best = dir_.filePath(QStringLiteral("tuned.rb"));
    t.chooser.answers.push_back(best);
    tune->btSave->click();
    QVERIFY(QFile::exists(best));
    // The open Predict dialog now shows the newer rule base.
    QCOMPARE(predict->EditRules->text(), best);
}

// Needs a full application object, since the dialogs are widgets.
QTEST_MAIN(TuneDialogTest)
#include "tune_dialog_test.moc"
