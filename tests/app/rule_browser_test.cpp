// The found rules in the window after real runs on the cars example: the
// browser's rows in full words with their true four-fold tables or cell
// measures, sorting, both filters, selection from the table and from the
// scatter, a large result; Export Rules and Predict from the menu; the label
// shapes of the context dialog.

#include <QAbstractAxis>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QValueAxis>

#include <cmath>

#include "app/colours.h"
#include "app/frozen_table_view.h"
#include "app/predict_dialog.h"
#include "app/rule_browser.h"
#include "app/rule_matrix.h"
#include "fuzzy/rule_base.h"
#include "many_rules.h"
#include "mining/fisher_test.h"
#include "test_support.h"

namespace {

// The number of records in the cars example; every rule's four counts a, b, c and d must add up to
// it, and the four-fold panel and the Predict memo both show it.
constexpr int kCarsRecords = 392;

// Every row of the view in order for a column, as numbers (SortRole).
bool SortedBy(const QAbstractItemModel& view, int column, Qt::SortOrder order)
{
    // Compares each neighbouring pair of rows by SortRole read as doubles, so an empty or one-row
    // view counts as sorted, and equal neighbours pass in either order. For example, 3, 3, 5 is
    // ascending, but 5, 3 fails at the second row.
    for (int r = 1; r < view.rowCount(); ++r) {
        const QVariant before = view.index(r - 1, column).data(TRuleTableModel::SortRole);
        const QVariant after = view.index(r, column).data(TRuleTableModel::SortRole);
        const bool inOrder = order == Qt::AscendingOrder ? before.toDouble() <= after.toDouble()
                                                         : before.toDouble() >= after.toDouble();
        if (!inOrder)
            return false;
    }
    return true;
}

// The mean lightness of a picture's pixels, 0 to 255.
int MeanLightness(const QImage& image)
{
    // Summed in 64 bits: 255 per pixel over a large header grab could pass the range of an int.
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).lightness();
    // The divisor is at least 1, so an empty image gives 0 rather than a division by zero. For
    // example, two pixels of lightness 0 and 255 give 127, which is under the 128 that the colour
    // test reads as dark.
    return int(sum / std::max<qint64>(1, qint64(image.width()) * image.height()));
}

// The cells of a CSV line (no quoted line ends in the exports' fields).
QStringList CsvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside quotes, a doubled quote stands for one literal quote, so "a""b",c gives the
        // fields a"b and c; the index skips the second quote.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always appended, even when empty, so "a," gives two fields and an empty
    // line gives one.
    fields.append(field);
    return fields;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and most of them share the one
// run made in initTestCase. Several tests reset the filters and the sort order for that reason,
// and releasedWithTheResult, which empties the browser, comes after every test that reads the
// shared result.
class RuleBrowserTest : public QObject {
    Q_OBJECT

private:
    // The XXXXXX is filled in by QTemporaryDir. The folder holds the example copies and every file
    // the exports write, and it is removed when the test object goes.
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/lm-rules-XXXXXX")};
    // Built once in initTestCase; the tests that need another kind of run make their own local
    // TestWindows instead.
    std::unique_ptr<TestWindows> t_;

    // The browser inside the shared main window.
    TRuleBrowser& Browser() { return *t_->main.Ui().RuleBrowser; }

private slots:
    void initTestCase()
    {
        // One plain run on the cars example, so that the browser tests below have found rules to
        // read.
        t_ = std::make_unique<TestWindows>();
        t_->OpenData(CopyExample(dir_, "cars.dat"));
        t_->OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t_->Run());
        QVERIFY(t_->main.FoundAssociations());
    }

    // One row per rule in the run's order: the rule base's cells in words,
    // the report's numbers, true counts that add up to the records, and the
    // measures computed from them.
    void rowsAreTheRules()
    {
        // The rule base is the reference that the browser's model is checked against, row by row.
        const CRuleBase& rules = *t_->main.FoundAssociations();
        TRuleTableModel& model = Browser().Model();
        QCOMPARE(model.rowCount(), rules.GetRuleCount());
        // One variable column for each antecedent and each succedent.
        QCOMPARE(model.VariableColumns(), rules.GetAntecedentCount() + rules.GetSuccedentCount());
        // Column 0 holds the rule number, so the first variable heads column 1.
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(),
                 QString::fromStdString(rules.GetVariableName(0)));
        QStringList heads;
        for (int c = model.FirstMeasureColumn(); c < model.columnCount(); ++c)
            heads.append(model.headerData(c, Qt::Horizontal).toString());
        QCOMPARE(heads, QStringList({"a", "b", "c", "d", "support", "confidence", "lift"}));
        // Numbers that strictly increase show that the rows keep the run's order and that no rule
        // appears twice.
        int previous = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const int number = model.index(row, 0).data().toInt();
            QVERIFY(number > previous);
            previous = number;
            for (int v = 0; v < rules.GetAntecedentCount(); ++v)
                QCOMPARE(model.Cell(row, v).isEmpty(), rules.GetAntecedentText(v, row).empty());
            const double a = model.Value(row, "a"), b = model.Value(row, "b");
            const double c = model.Value(row, "c"), d = model.Value(row, "d");
            // The four-fold table covers every record: a + b + c + d = 392.
            QCOMPARE(a + b + c + d, double(kCarsRecords));
            QVERIFY(a > 0);
            // Confidence is a / (a + b), the share of the antecedent's records that also meet the
            // succedent.
            QCOMPARE(model.Value(row, "confidence"), a / (a + b));
            // Lift is a·n / ((a + b)(a + c)). For example, a = 10, b = 0 and c = 5 with n = 100
            // give 1000 / 150, about 6.67.
            QCOMPARE(model.Value(row, "lift"), a * kCarsRecords / ((a + b) * (a + c)));
        }
        // Expressions in full words.
        bool hedged = false;
        // The search stops at the first row that holds a hedged word ("very" or "roughly"); one is
        // enough to show that the cells are written in full words.
        for (int row = 0; row < model.rowCount() && !hedged; ++row)
            for (int v = 0; v < model.VariableColumns(); ++v)
                hedged = hedged || model.Cell(row, v).startsWith(QStringLiteral("very ")) ||
                         model.Cell(row, v).startsWith(QStringLiteral("roughly "));
        QVERIFY(hedged);
    }

    void sortingAndFilters()
    {
        TRuleBrowser& b = Browser();
        TRuleFilter& view = b.Filter();
        // The rule number, lift and a columns are each sorted both ways on the filter proxy, which
        // is the model that the table shows.
        for (const int column : {0, b.Model().ColumnOf("lift"), b.Model().ColumnOf("a")}) {
            b.tvRules->sortByColumn(column, Qt::DescendingOrder);
            QVERIFY(SortedBy(view, column, Qt::DescendingOrder));
            b.tvRules->sortByColumn(column, Qt::AscendingOrder);
            QVERIFY(SortedBy(view, column, Qt::AscendingOrder));
        }
        // Text columns sort by their words.
        const int first = b.Model().FirstVariableColumn();
        // Text columns are checked by their display strings, since their order is by words.
        b.tvRules->sortByColumn(first, Qt::AscendingOrder);
        for (int r = 1; r < view.rowCount(); ++r)
            QVERIFY(view.index(r - 1, first).data().toString() <=
                    view.index(r, first).data().toString());

        // The succedent filter keeps one succedent; the filter box a phrase.
        QVERIFY(b.cbSuccedentFilter->count() >= 2);
        // Index 0 shows every succedent, as the full row count after the reset below confirms;
        // index 1 is the first single succedent.
        b.cbSuccedentFilter->setCurrentIndex(1);
        const QString succedent = b.cbSuccedentFilter->currentText();
        QVERIFY(succedent.startsWith(QStringLiteral("mpg is ")));
        QVERIFY(view.rowCount() > 0);
        for (int r = 0; r < view.rowCount(); ++r)
            QCOMPARE(b.Model().Succedent(view.mapToSource(view.index(r, 0)).row()), succedent);
        b.cbSuccedentFilter->setCurrentIndex(0);
        // The variable name is typed in capitals, yet rows are still found, so the match ignores
        // the case of the name.
        b.edRuleFilter->setText(QStringLiteral("DISPLACEMENT is very"));
        QVERIFY(view.rowCount() > 0);
        // Displacement is the second variable, one column after the first.
        const int displacement = first + 1;
        QCOMPARE(b.Model().headerData(displacement, Qt::Horizontal).toString(),
                 QStringLiteral("displacement"));
        // The phrase must drop some rules and keep only those whose displacement cell starts with
        // "very".
        QVERIFY(view.rowCount() < b.Model().rowCount());
        for (int r = 0; r < view.rowCount(); ++r)
            QVERIFY(
                view.index(r, displacement).data().toString().startsWith(QStringLiteral("very")));
        // A phrase found nowhere leaves an empty view, and clearing the box brings back every
        // rule.
        b.edRuleFilter->setText(QStringLiteral("no such words"));
        QCOMPARE(view.rowCount(), 0);
        b.edRuleFilter->clear();
        QCOMPARE(view.rowCount(), b.Model().rowCount());
        // Restores the number order, because later tests index the view by row.
        b.tvRules->sortByColumn(0, Qt::AscendingOrder);
    }

    // Selecting a rule shows its four-fold table; a click in the scatter
    // selects the rule drawn there.
    void selection()
    {
        TRuleBrowser& b = Browser();
        TRuleTableModel& model = b.Model();
        // A rule from the middle of the table, so that neither the first nor the last row is a
        // special case.
        const int row = model.rowCount() / 2;
        // Counts the ruleSelected emissions, to show that selecting a rule signals exactly once.
        QSignalSpy selected(&b, &TRuleBrowser::ruleSelected);
        b.SelectRule(row);
        QCOMPARE(b.SelectedRule(), row);
        QCOMPARE(selected.size(), 1);
        // The panel's text puts each count between > and <, so every count and the total of 392
        // are searched for in that form.
        const QString text = b.lbFourFold->text();
        for (const char* count : {"a", "b", "c", "d"})
            QVERIFY2(text.contains(QStringLiteral(">%1<").arg(model.Value(row, count))),
                     qPrintable(text));
        QVERIFY(text.contains(QStringLiteral(">%1<").arg(kCarsRecords)));

        // Takes the last non-empty series other than the selected-rule series, which only holds
        // the ring.
        QScatterSeries* some = nullptr;
        for (QAbstractSeries* s : b.ChartRules->series()) {
            auto* series = static_cast<QScatterSeries*>(s);
            if (series->count() > 0 && series != b.SelectedSeries())
                some = series;
        }
        // The cars run has few enough rules that every one of them is plotted.
        QCOMPARE(int(b.PlottedRules().size()), model.rowCount());
        QVERIFY(some);
        // Emitting clicked stands in for a mouse click on that series' last point.
        const QPointF point = some->at(some->count() - 1);
        emit some->clicked(point);
        const int picked = b.SelectedRule();
        // The scatter plots support on x and confidence on y, so the rule picked must have those
        // two values.
        QCOMPARE(model.Value(picked, "support"), point.x());
        QCOMPARE(model.Value(picked, "confidence"), point.y());

        // A filter that hides the selected rule leaves nothing selected: no
        // four-fold table, no ring in the scatter, not another rule's.
        const int other = b.cbSuccedentFilter->findText(model.Succedent(picked)) == 1 ? 2 : 1;
        // This needs at least that many entries in the box.
        QVERIFY(other < b.cbSuccedentFilter->count());
        // Only the emissions caused by the filter are counted from here on.
        selected.clear();
        b.cbSuccedentFilter->setCurrentIndex(other);
        // Hiding the rule clears the selection and emits -1 exactly once.
        QCOMPARE(b.SelectedRule(), -1);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), -1);
        QVERIFY(b.lbFourFold->text().startsWith(QStringLiteral("Select a rule")));
        // QTRY waits until the ring series is present and empty, so the check does not depend on
        // exactly when the scatter updates.
        QTRY_VERIFY(b.SelectedSeries() && b.SelectedSeries()->count() == 0);
        // Shows every succedent again for the later tests.
        b.cbSuccedentFilter->setCurrentIndex(0);
    }

    // Export Rules writes the file its extension names, from the menu and
    // from the browser, with the counts the browser shows.
    void exportRules()
    {
        TFormMain& main = t_->main;
        QVERIFY(main.Ui().actExportRules->isEnabled());
        const QString csv = dir_.filePath(QStringLiteral("rules.csv"));
        // The test chooser hands out the queued answers in order, in place of a file dialog.
        t_->chooser.answers.push_back(csv);
        main.Ui().actExportRules->trigger();
        // The menu action asks for a name with csv as its default extension.
        QCOMPARE(t_->chooser.asked.back().defaultExt, QStringLiteral("csv"));
        // The export ends its lines with CR LF; empty pieces are dropped, which leaves one header
        // line and one line per rule.
        QStringList lines =
            QString::fromUtf8(ReadFile(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        TRuleTableModel& model = Browser().Model();
        QCOMPARE(lines.size(), model.rowCount() + 1);
        const QStringList head = CsvFields(lines[0]);
        // The four counts sit side by side, so d is three fields after a.
        const qsizetype a = head.indexOf(QStringLiteral("a"));
        QVERIFY(a > 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QStringList fields = CsvFields(lines[row + 1]);
            QCOMPARE(fields.size(), head.size());
            // The export keeps the model's row order.
            QCOMPARE(fields[0].toInt(), model.index(row, 0).data().toInt());
            QCOMPARE(fields[a].toDouble(), model.Value(row, "a"));
            QCOMPARE(fields[a + 3].toDouble(), model.Value(row, "d"));
        }

        const QString json = dir_.filePath(QStringLiteral("rules.json"));
        t_->chooser.answers.push_back(json);
        // The browser's own button exports too; the .json name selects JSON, which must parse to
        // an object.
        QTest::mouseClick(Browser().btExportRules, Qt::LeftButton);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(ReadFile(json), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isObject());

        // A name of no known format is refused with a message, nothing written.
        const QString other = dir_.filePath(QStringLiteral("rules.txt"));
        t_->chooser.answers.push_back(other);
        // Only a single new warning is expected for the unknown extension.
        const qsizetype warned = t_->chooser.warnings.size();
        main.Ui().actExportRules->trigger();
        QCOMPARE(t_->chooser.warnings.size(), warned + 1);
        QVERIFY(!QFile::exists(other));
    }

    // Predict opens the dialog with the rule base just saved and the data
    // file, and shows the evaluation.
    void predictFromTheMenu()
    {
        TFormMain& main = t_->main;
        // Saving the associations takes this queued name, and Predict then offers the saved file.
        const QString rules = dir_.filePath(QStringLiteral("cars-assoc.rb"));
        t_->chooser.answers.push_back(rules);
        main.Ui().btSaveAssociations->click();
        QVERIFY(QFile::exists(rules));
        QVERIFY(main.Ui().actPredict->isEnabled());
        main.Ui().actPredict->trigger();
        auto* dialog = main.findChild<TPredictDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // The dialog opens already filled with the rule base just saved and the main window's data
        // file.
        QCOMPARE(dialog->EditRules->text(), rules);
        QCOMPARE(dialog->EditData->text(), main.DataFilePath());
        QSignalSpy evaluated(dialog, &TPredictDialog::evaluated);
        QTest::mouseClick(dialog->btPredict, Qt::LeftButton);
        // Prediction runs in the background; the test waits up to 60 seconds for the evaluated
        // signal.
        QVERIFY(evaluated.wait(60000));
        const QString memo = dialog->MemoEvaluation->toPlainText();
        // The memo must report the cars record count and a mean absolute error.
        QVERIFY2(memo.contains(QStringLiteral("Records: %1").arg(kCarsRecords)) &&
                     memo.contains(QStringLiteral("MAE")),
                 qPrintable(memo));
        dialog->close();
    }

    // An F-transform run fills the same table with its cell measures.
    void fTransformCells()
    {
        // A separate window, so the shared plain run stays as it is.
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars-ft.var"));
        // The cars-ft.var file chooses the F-transform method.
        QCOMPARE(t.main.Method(), MiningMethod::FTransform);
        QVERIFY(t.Run());
        QVERIFY(t.main.FoundAssociations());
        TRuleTableModel& model = t.main.Ui().RuleBrowser->Model();
        QVERIFY(model.FTransform());
        QCOMPARE(model.rowCount(), t.main.FoundAssociations()->GetRuleCount());
        QVERIFY(model.rowCount() > 0);
        // The model's columns are looked up by name; F-transform runs have cell measure columns in
        // place of counts.
        QVERIFY(model.ColumnOf("r'") > 0 && model.ColumnOf("gamma3'") > 0);
        QVERIFY(model.ColumnOf("weight centre") > 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            QVERIFY(model.Value(row, "r'") > 0);
            QVERIFY(model.Value(row, "gamma'") > 0);
        }
        // The panel of a selected F-transform rule shows its cell measures instead of a four-fold
        // table.
        t.main.Ui().RuleBrowser->SelectRule(0);
        QVERIFY(t.main.Ui().RuleBrowser->lbFourFold->text().contains(QStringLiteral("gamma3'")));
        QCOMPARE(int(t.main.Ui().RuleBrowser->PlottedRules().size()), model.rowCount());
    }

    // 100,000 rules: filled, sorted by every column, filtered.
    void hundredThousandRules()
    {
        // A generated result far larger than any example run, to check that filling, sorting and
        // filtering still finish.
        constexpr int kRules = 100000;
        ExportModel rules = ManyRules(kRules, 3);
        TRuleBrowser browser;
        browser.SetRules(std::move(rules));
        QCOMPARE(browser.Model().rowCount(), kRules);
        // The scatter draws at most kMaxPlotted rules, however many rules are in the table.
        QCOMPARE(int(browser.PlottedRules().size()), TRuleBrowser::kMaxPlotted);
        TRuleFilter& view = browser.Filter();
        // Every column is sorted by its SortRole; the column number is printed if one of them
        // fails.
        for (int column = 0; column < browser.Model().columnCount(); ++column) {
            browser.tvRules->sortByColumn(column, Qt::DescendingOrder);
            QVERIFY2(SortedBy(view, column, Qt::DescendingOrder),
                     qPrintable(QString::number(column)));
        }
        // So many rules are filtered after a pause in the typing.
        browser.edRuleFilter->setText(QStringLiteral("y is very small"));
        // QTRY waits out the pause before the filter applies, then requires that it kept some
        // rules but not all.
        QTRY_VERIFY(view.rowCount() > 0 && view.rowCount() < kRules);
        // Every kept row shows exactly the phrase's words in column 2.
        for (int r = 0; r < view.rowCount(); ++r)
            QCOMPARE(view.index(r, 2).data().toString(), QStringLiteral("very small"));
    }

    // A run that tested its rules: p-value and adjusted p-value columns (the
    // Fisher p of each row's own four-fold table), sorting on them, the
    // four-fold panel, and the scatter coloured by -log10 p on request. A
    // run without the options has neither (the first run of this test).
    void pValues()
    {
        // The shared run made no tests, so it has no p-value column and no choice of scatter
        // colour.
        QVERIFY(Browser().cbScatterColour->isHidden());
        QCOMPARE(Browser().Model().PValueColumn(), -1);
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        // A length limit of 2 keeps the run short; entry 2 of the correction box is Holm.
        t.main.Ui().edMaxLength->setText(QStringLiteral("2"));
        t.main.Ui().cbCorrection->setCurrentIndex(2); // Holm
        QVERIFY(t.Run());
        TRuleBrowser& b = *t.main.Ui().RuleBrowser;
        const TRuleTableModel& model = b.Model();
        QVERIFY(model.rowCount() > 0);
        // The adjusted p-value column comes right after the p-value column.
        const int p = model.PValueColumn();
        QCOMPARE(model.headerData(p, Qt::Horizontal).toString(), QStringLiteral("p-value"));
        QCOMPARE(model.headerData(p + 1, Qt::Horizontal).toString(),
                 QStringLiteral("adj. p-value"));
        for (int row = 0; row < model.rowCount(); ++row) {
            const double a = model.Value(row, "a"), b_ = model.Value(row, "b");
            const double c = model.Value(row, "c"), d = model.Value(row, "d");
            // Each row's p-value is recomputed from its own a, b, c and d and must match to a
            // relative 1e-9.
            const double expected = FisherGreater(qint64(a), qint64(b_), qint64(c), qint64(d));
            QVERIFY(std::abs(model.Value(row, "p-value") - expected) <= 1e-9 * expected);
            // The adjustment never lowers a p-value, and every rule that is kept has an adjusted p
            // of at most 0.05.
            QVERIFY(model.Value(row, "adj. p-value") >= model.Value(row, "p-value"));
            QVERIFY(model.Value(row, "adj. p-value") <= 0.05);
        }
        b.tvRules->sortByColumn(p, Qt::AscendingOrder);
        QVERIFY(SortedBy(b.Filter(), p, Qt::AscendingOrder));
        // Selects the rule with the smallest p, which is the first row of the sorted view.
        b.SelectRule(b.Filter().mapToSource(b.Filter().index(0, 0)).row());
        QVERIFY(b.lbFourFold->text().contains(QStringLiteral("p-value ")));

        // The colour choice appears only when the result has p-values; entry 1 switches the
        // colouring from lift to -log10 p.
        QVERIFY(!b.cbScatterColour->isHidden());
        QCOMPARE(b.ChartRules->title(), QStringLiteral("Support and confidence; colour: lift"));
        b.cbScatterColour->setCurrentIndex(1);
        QCOMPARE(b.ChartRules->title(), QStringLiteral("Support and confidence; colour: -log10 p"));
        // Every rule kept by Holm at 0.05 is in a class of p at most 0.05.
        for (const int row : b.PlottedRules())
            QVERIFY(b.ColourClass(row) >= 1);
    }

    // p-values beyond a double's range: written from their logarithm, not as
    // 0, and sorted by it.
    void pValuesBelowTheDoubleRange()
    {
        ExportModel rules;
        rules.variables = {{"x", false, 0.0, 1.0}, {"y", true, 0.0, 1.0}};
        // Each rule has a = d = half and b = c = 0, a perfect association whose p shrinks as half
        // grows; for 3000 and 5000 it falls below the smallest double.
        for (const int half : {3000, 5000, 10}) {
            ExportRule rule;
            rule.number = int(rules.rules.size()) + 1;
            rule.antecedent.push_back({0, "", "small"});
            rule.succedent.push_back({1, "", "small"});
            AssociationCounts n;
            n.a = n.d = half;
            n.tested = true;
            n.pValue = FisherGreater(n.a, n.b, n.c, n.d);
            // The adjusted value is three times p, capped at 1.
            n.pAdjusted = std::min(1.0, 3 * n.pValue);
            rule.counts = n;
            rules.rules.push_back(std::move(rule));
        }
        TRuleBrowser browser;
        browser.SetRules(std::move(rules));
        const TRuleTableModel& model = browser.Model();
        // As doubles, both tiny p-values read 0.
        QCOMPARE(model.Value(0, "p-value"), 0.0);
        QCOMPARE(model.Value(1, "p-value"), 0.0);
        // The text is still written from the logarithm, as one digit, a point, one digit and an
        // exponent from -3000 to -3099.
        const QString text = model.index(1, model.PValueColumn()).data().toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-9]\\.[0-9]e-30[0-9][0-9]$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        // The -log10 p is a finite number above 3000, not an infinity.
        QVERIFY(std::isfinite(model.MinusLog10P(1)) && model.MinusLog10P(1) > 3000);
        browser.tvRules->sortByColumn(model.PValueColumn(), Qt::AscendingOrder);
        QStringList order;
        for (int r = 0; r < browser.Filter().rowCount(); ++r)
            order.append(browser.Filter().index(r, 0).data().toString());
        // Ascending p puts rule 2 (half 5000) before rule 1 (half 3000), though both read 0 as
        // doubles, and rule 3 (half 10) last.
        QCOMPARE(order, QStringList({"2", "1", "3"}));
    }

    // The colours the window sets itself read on a light and on a dark
    // palette: the scatter's classes as marks (3:1), texts on their own
    // backgrounds (4.5:1). The View menu and the desktop's wish choose the
    // palette.
    void coloursReadOnLightAndDark()
    {
        TFormMain& w = t_->main;
        TRuleBrowser& b = Browser();
        w.Ui().actColoursLight->trigger();
        QVERIFY(!IsDark(QApplication::palette()));
        w.Ui().actColoursDark->trigger();
        QVERIFY(IsDark(QApplication::palette()));
        // The chosen scheme is stored in the settings under view/colours.
        QCOMPARE(QSettings().value(QStringLiteral("view/colours")).toInt(),
                 int(ColourScheme::Dark));
        for (QAction* scheme : {w.Ui().actColoursLight, w.Ui().actColoursDark}) {
            scheme->trigger();
            // Lets the palette change reach the widgets before their colours are read.
            QCoreApplication::processEvents();
            const QColor chart = b.ChartRules->backgroundBrush().color();
            // The chart is drawn on the palette's Base colour.
            QCOMPARE(chart, b.palette().color(QPalette::Base));
            for (const QColor& colour : TRuleBrowser::ClassColours())
                QVERIFY2(ContrastRatio(colour, chart) >= 3.0,
                         qPrintable(colour.name() + " on " + chart.name()));
            QVERIFY(ContrastRatio(b.ChartRules->titleBrush().color(), chart) >= 4.5);
            for (QAbstractAxis* axis : b.ChartRules->axes())
                QVERIFY(ContrastRatio(axis->labelsColor(), chart) >= 4.5);
            // Shows the grouped view so that its cells are filled before they are checked.
            b.tabViews->setCurrentWidget(b.RuleMatrix);
            int cells = 0;
            for (int r = 0; r < b.RuleMatrix->rowCount(); ++r)
                for (int c = 0; c < b.RuleMatrix->columnCount(); ++c)
                    if (const QTableWidgetItem* cell = b.RuleMatrix->item(r, c)) {
                        ++cells;
                        QVERIFY(ContrastRatio(cell->foreground().color(),
                                              cell->background().color()) >= 4.5);
                    }
            // At least one cell must have been checked, or the loop would pass on an empty matrix.
            QVERIFY(cells > 0);
            b.tabViews->setCurrentIndex(0);
            // The frozen No. column's head is drawn like the other heads.
            auto* frozen = b.tvRules->findChild<QTableView*>(QStringLiteral("tvFrozen"));
            QVERIFY(frozen != nullptr);
            // The frozen column's grabbed head reads as dark (mean lightness under 128) exactly
            // when the palette is dark.
            QCOMPARE(MeanLightness(frozen->horizontalHeader()->grab().toImage()) < 128,
                     IsDark(QApplication::palette()));
        }
        // 21 steps, from 0 to 1 in 0.05 apart, cover the whole range of the matrix's cell colours.
        for (int step = 0; step <= 20; ++step) {
            const QColor cell = TRuleMatrix::CellColour(step / 20.0);
            QVERIFY2(ContrastRatio(TextColourOn(cell), cell) >= 4.5, qPrintable(cell.name()));
        }
        QVERIFY(ContrastRatio(RejectedText(), RejectedBackground()) >= 4.5);

        // A desktop that asks for dark only through GTK's variable gets it.
        qputenv("GTK_THEME", "Adwaita:dark");
        w.Ui().actColoursDesktop->trigger();
        QVERIFY(IsDark(QApplication::palette()));
        qunsetenv("GTK_THEME");
        w.Ui().actColoursDesktop->trigger();
        QVERIFY(!IsDark(QApplication::palette()));
        // Removes the stored choice, so that later runs start from the default.
        QSettings().remove(QStringLiteral("view/colours"));
    }

    // A run with a length limit: the antecedents outside a rule's set are
    // absent from its cells, its sentence, the filter and the exports.
    void absentAntecedentsStayAbsent()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        // A length limit of 1 gives each rule exactly one antecedent.
        t.main.Ui().edMaxLength->setText(QStringLiteral("1"));
        QVERIFY(t.Run());
        TRuleBrowser& b = *t.main.Ui().RuleBrowser;
        TRuleTableModel& model = b.Model();
        QVERIFY(model.rowCount() > 1);
        const int antecedents = t.main.FoundAssociations()->GetAntecedentCount();
        for (int row = 0; row < model.rowCount(); ++row) {
            int present = 0;
            for (int v = 0; v < model.VariableColumns(); ++v) {
                QVERIFY(model.Cell(row, v) != QStringLiteral("ignor"));
                // The bool adds 1 for each non-empty antecedent cell, and the sum must come to
                // exactly 1 for every rule.
                present += v < antecedents && !model.Cell(row, v).isEmpty();
            }
            QCOMPARE(present, 1);
        }
        b.SelectRule(0);
        QVERIFY2(!b.lbFourFold->text().contains(QStringLiteral("ignor")),
                 qPrintable(b.lbFourFold->text()));
        b.edRuleFilter->setText(QStringLiteral("horsepower"));
        // Horsepower is the third variable.
        const int horsepower = model.FirstVariableColumn() + 2;
        QCOMPARE(model.headerData(horsepower, Qt::Horizontal).toString(),
                 QStringLiteral("horsepower"));
        // Filtering by the variable's name keeps only the rules whose horsepower cell is
        // non-empty.
        QVERIFY(b.Filter().rowCount() > 0 && b.Filter().rowCount() < model.rowCount());
        for (int r = 0; r < b.Filter().rowCount(); ++r)
            QVERIFY(!b.Filter().index(r, horsepower).data().toString().isEmpty());
        // Both export formats are checked, each with a name queued in the chooser.
        for (const char* name : {"limited.csv", "limited.json"}) {
            const QString path = dir_.filePath(QString::fromLatin1(name));
            t.chooser.answers.push_back(path);
            t.main.Ui().actExportRules->trigger();
            const QByteArray text = ReadFile(path);
            QVERIFY(!text.isEmpty());
            QVERIFY2(!text.contains("ignor"), name);
        }
    }

    // Reading the rules: the No. column stays in view, the count follows the
    // filters, the scatter shows what the table shows with the selected rule
    // ringed and rules at one point drawn once, confidence ends at 1, and
    // Copy takes the selected rows.
    void readingTheRules()
    {
        ExportModel rules;
        // x and y serve as antecedents and w as the succedent.
        for (const char* name : {"x", "y"})
            rules.variables.push_back({name, false, 0.0, 1.0});
        rules.variables.push_back({"w", true, 0.0, 1.0});
        const struct {
            const char* x;
            const char* y;
            int a, b, c, d;
        } rows[] = {{"small", "", 10, 0, 5, 85},
                    {"small, wide", "big", 10, 0, 5, 85}, // the same point as the first
                    {"", "big", 20, 5, 10, 65},
                    {"medium", "", 5, 20, 30, 45}};
        // Rules are numbered 1 to 4 in the order of the rows.
        int number = 0;
        for (const auto& row : rows) {
            ExportRule rule;
            rule.number = ++number;
            // An empty string adds no expression, so rules 1 and 4 have only x, and rule 3 has
            // only y.
            if (*row.x)
                rule.antecedent.push_back({0, "", row.x});
            if (*row.y)
                rule.antecedent.push_back({1, "", row.y});
            rule.succedent.push_back({2, "", "big"});
            rule.counts = AssociationCounts{row.a, row.b, row.c, row.d, number};
            rules.rules.push_back(std::move(rule));
        }
        TRuleBrowser b;
        b.resize(700, 400);
        b.SetRules(std::move(rules));
        // The count label reads kept of all.
        QCOMPARE(b.lbRuleCount->text(), QStringLiteral("4 of 4 rules"));
        QCOMPARE(b.PlottedRules().size(), std::size_t(4));
        int spots = 0;
        for (QAbstractSeries* s : b.ChartRules->series())
            if (s != b.SelectedSeries())
                spots += int(static_cast<QScatterSeries*>(s)->count());
        // Rules 1 and 2 share support 10 / 100 = 0.1 and confidence 10 / 10 = 1, so four rules
        // give three marks.
        QCOMPARE(spots, 3);
        auto* confidence = qobject_cast<QValueAxis*>(b.ChartRules->axes(Qt::Vertical).value(0));
        QVERIFY(confidence);
        // The confidence axis reaches 1 but stops short of 1.1.
        QVERIFY(confidence->max() >= 1.0 && confidence->max() < 1.1);

        // The grouped view: conditions against succedents, rules counted.
        b.tabViews->setCurrentWidget(b.RuleMatrix);
        TRuleMatrix& matrix = *b.RuleMatrix;
        // Every rule has the succedent "w is big", so the matrix has one column.
        QCOMPARE(matrix.columnCount(), 1);
        QCOMPARE(matrix.horizontalHeaderItem(0)->text(), QStringLiteral("w is big"));
        QStringList conditions;
        for (int r = 0; r < matrix.rowCount(); ++r)
            conditions.append(matrix.verticalHeaderItem(r)->text());
        // Conditions are sorted by their text; rule 2 adds both "x is small, wide" and "y is big".
        QCOMPARE(conditions,
                 QStringList({"x is medium", "x is small", "x is small, wide", "y is big"}));
        // "y is big" comes from rules 2 and 3, so its cell counts 2 rules and is coloured
        // differently from the 1-rule cell of "x is medium".
        QCOMPARE(matrix.RulesAt(3, 0), 2);
        QVERIFY(matrix.item(3, 0)->background().color() != matrix.item(0, 0)->background().color());

        b.edRuleFilter->setText(QStringLiteral("x is small"));
        // "x is small" matches rules 1 and 2, whose conditions fill 3 matrix rows.
        QCOMPARE(b.lbRuleCount->text(), QStringLiteral("2 of 4 rules"));
        QTRY_COMPARE(matrix.rowCount(), 3); // follows the filter too
        b.tabViews->setCurrentIndex(0);
        // The scatter plots only the kept rules, rows 0 and 1.
        QTRY_COMPARE(b.PlottedRules(), std::vector<int>({0, 1}));
        b.edRuleFilter->clear();
        QTRY_COMPARE(b.PlottedRules().size(), std::size_t(4));
        b.SelectRule(3);
        // The ring holds one point, at rule 4's place in the scatter.
        QCOMPARE(b.SelectedSeries()->count(), 1);
        QCOMPARE(b.SelectedSeries()->at(0), b.PlotPoint(3));

        auto* frozen = static_cast<TFrozenTableView*>(b.tvRules);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        // Scrolled fully to the right, the frozen view still shows column 0 (No.) and hides the
        // rest.
        b.tvRules->horizontalScrollBar()->setValue(b.tvRules->horizontalScrollBar()->maximum());
        QVERIFY(frozen->Frozen()->isVisible());
        QVERIFY(!frozen->Frozen()->isColumnHidden(0));
        QVERIFY(frozen->Frozen()->isColumnHidden(1));
        QCOMPARE(frozen->Frozen()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("No."));

        // Row 0 joins row 3, which is already selected, so the copied text holds rules 1 and 4.
        b.tvRules->selectionModel()->select(b.Filter().index(0, 0), QItemSelectionModel::Select |
                                                                        QItemSelectionModel::Rows);
        // Hidden columns are left out of the copy.
        b.tvRules->setColumnHidden(b.Model().ColumnOf("lift"), true);
        const QString tsv = b.SelectedRowsText('\t');
        // Rule 1: support 10 / 100 = 0.1000, confidence 10 / 10 = 1.0000. Rule 4: 5 / 100 =
        // 0.0500, 5 / 25 = 0.2000.
        QCOMPARE(tsv.split('\n', Qt::SkipEmptyParts),
                 QStringList({"No.\tx\ty\tw\ta\tb\tc\td\tsupport\tconfidence",
                              "1\tsmall\t\tbig\t10\t0\t5\t85\t0.1000\t1.0000",
                              "4\tmedium\t\tbig\t5\t20\t30\t45\t0.0500\t0.2000"}));
        b.tvRules->selectionModel()->clearSelection();
        b.SelectRule(1);
        // With commas as separators, a field that holds a comma is quoted.
        QVERIFY(b.SelectedRowsText(',').contains(QStringLiteral("2,\"small, wide\",big,big,10")));
        // The copy action puts tab-separated text on the clipboard.
        b.findChild<QAction*>(QStringLiteral("actCopyRows"))->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("No.\tx\t")));
    }

    // A new data file releases the rules and empties the browser.
    void releasedWithTheResult()
    {
        // Opening a data file again drops the shared run's rules, disables Export Rules and
        // empties every scatter series.
        t_->OpenData(dir_.filePath(QStringLiteral("cars.dat")));
        QCOMPARE(Browser().Model().rowCount(), 0);
        QVERIFY(!t_->main.Ui().actExportRules->isEnabled());
        for (QAbstractSeries* s : Browser().ChartRules->series())
            QCOMPARE(static_cast<QScatterSeries*>(s)->count(), 0);
    }

    // The context dialog draws what the labels mean: the three atomic
    // expressions over the context, or the nodes of an F-transform partition.
    void labelShapes()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        // Loads the variable editor that the context dialog is prepared from.
        t.LoadEditor();
        QVERIFY(t.PrepareContext(3));
        QCOMPARE(t.analytic.shapeNames, QStringList({"small", "medium", "big"}));

        t.OpenVariables(CopyExample(dir_, "cars-ft.var"));
        t.LoadEditor();
        QVERIFY(t.PrepareContext(0));
        // The F-transform variables give five partition nodes in place of the three atomic
        // expressions.
        QCOMPARE(t.analytic.shapeNames.size(), 5);
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(RuleBrowserTest)
#include "rule_browser_test.moc"
