#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>

#include <numeric>

#include <QTabWidget>

#include "app/colours.h"
#include "app/data_view.h"
#include "dialogs/variable_table.h"
#include "test_support.h"

// A small table: x runs over 0..10, y is a second column.
static const QByteArray kData = "x y\n"
                                "0 5\n1 5\n2 6\n3 6\n4 7\n5 7\n6 8\n7 8\n8 9\n9 9\n10 9.5\n";
static const QByteArray kVars = "x: 1: [0.000, 10.000]\n"
                                "y: 2: [5.000, 9.500]\n";

class DialogsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Windows with the small table chosen and the editor loaded.
    std::unique_ptr<TestWindows> Open(const QByteArray& vars = kVars,
                                      const QString& dataName = QStringLiteral("t.dat"),
                                      const QByteArray& dataText = kData)
    {
        auto t = std::make_unique<TestWindows>();
        const QString data = WriteFile(dir_.filePath(dataName), dataText);
        const QString var = WriteFile(dir_.filePath(QStringLiteral("t.var")), vars);
        t->OpenData(data);
        t->OpenVariables(var);
        t->LoadEditor();
        return t;
    }

private slots:
    void editorSave()
    {
        auto t = Open();
        QCOMPARE(t->editor.MemoLine(0), QStringLiteral("x: 1: [0.000, 10.000]"));
        // Results held before the save are released by it.
        QVERIFY(t->Run());
        t->editor.SetMemoLine(1, QStringLiteral("y: 2: [4.000, 10.000]"));
        t->editor.show();
        t->editor.btSave->click();
        QCOMPARE(t->editor.result(), int(QDialog::Accepted));
        QVERIFY(!t->editor.isVisible());
        QCOMPARE(ReadFile(t->main.VarFilePath()), QByteArray("x: 1: [0.000, 10.000]\n"
                                                             "y: 2: [4.000, 10.000]\n"));
        QVERIFY(!t->main.FoundAssociations());
        t->main.UpdateButtons();
        QVERIFY(!t->main.Ui().btSaveAssociations->isEnabled());

        // Cancel discards the changes; the next opening reloads the file.
        t->editor.show();
        t->editor.SetMemoLine(0, QStringLiteral("changed"));
        t->editor.btCancel->click();
        t->LoadEditor();
        QCOMPARE(t->editor.MemoLine(0), QStringLiteral("x: 1: [0.000, 10.000]"));
    }

    void editorSaveAs()
    {
        auto t = Open();
        const QString old = t->main.VarFilePath();
        const QString renamed = dir_.filePath(QStringLiteral("renamed.var"));
        QFile::remove(renamed);

        // Cancelled: the editor stays open and nothing is written.
        t->editor.show();
        t->chooser.answers.push_back(std::nullopt);
        t->editor.SetMemoLine(0, QStringLiteral("x: 0: [0.000, 10.000]"));
        t->editor.btSaveAs->click();
        QVERIFY(t->editor.isVisible());
        QCOMPARE(t->main.VarFilePath(), old);
        QCOMPARE(ReadFile(old), kVars);
        QCOMPARE(t->chooser.asked.back().fileName, old);

        t->chooser.answers.push_back(renamed);
        t->editor.btSaveAs->click();
        QVERIFY(!t->editor.isVisible());
        QCOMPARE(t->main.VarFilePath(), renamed);
        QCOMPARE(ReadFile(renamed), QByteArray("x: 0: [0.000, 10.000]\ny: 2: [5.000, 9.500]\n"));
        QCOMPARE(ReadFile(old), kVars);
        t->main.UpdateFileLabels();
        QCOMPARE(t->main.Ui().lbVarFileName->text(), FileLabelText(renamed));

        // A save that cannot be written says so; the path stays the old one.
        t->editor.show();
        t->chooser.answers.push_back(dir_.filePath(QStringLiteral("missing/dir/x.var")));
        t->editor.btSaveAs->click();
        QCOMPARE(t->chooser.warnings.size(), 1);
        QVERIFY(t->editor.isVisible());
        QCOMPARE(t->main.VarFilePath(), renamed);
        t->editor.hide();
    }

    // The editor's table: one row per entry with its role and context; an
    // edit replaces its line in the text, a context that is no number is
    // marked and keeps the line, and a save waits until it is mended.
    void variableTable()
    {
        auto t = Open(kVars + "# a note\n");
        QTRY_VERIFY(!t->main.Ui().DataView->Loading());
        t->LoadEditor(); // with the table the window has read
        TVariableTable& table = *t->editor.VariableTable;
        QCOMPARE(table.rowCount(), 3);
        // The values over the context, with the labels' shapes drawn on them.
        const QList<int> bins = table.item(0, TVariableTable::ShapesColumn)
                                    ->data(TVariableTable::HistogramRole)
                                    .value<QList<int>>();
        QCOMPARE(std::accumulate(bins.begin(), bins.end(), 0), 11);
        QVERIFY(table.isColumnHidden(TVariableTable::NodesColumn));
        auto role = [&table](int row) {
            return qobject_cast<QComboBox*>(table.cellWidget(row, TVariableTable::RoleColumn));
        };
        QCOMPARE(role(0)->currentIndex(), 1);
        QCOMPARE(role(1)->currentIndex(), 2);
        QVERIFY(!role(2)); // the note is no entry: shown, not editable
        QCOMPARE(table.item(1, TVariableTable::HighColumn)->text(), QStringLiteral("9.500"));

        const struct {
            int column;
            QString text;
            QString line; // the text's line 1 afterwards
            bool refused;
        } edits[] = {
            {TVariableTable::HighColumn, "10", "y: 2: [5.000, 10]", false},
            {TVariableTable::LowColumn, "abc", "y: 2: [5.000, 10]", true},
            {TVariableTable::LowColumn, "20", "y: 2: [5.000, 10]", true}, // above High
            {TVariableTable::LowColumn, "4.5", "y: 2: [4.5, 10]", false},
        };
        for (const auto& e : edits) {
            table.item(1, e.column)->setText(e.text);
            QCOMPARE(t->editor.MemoLine(1), e.line);
            QCOMPARE(table.HasRefusedCells(), e.refused);
        }
        role(0)->setCurrentIndex(0);
        emit role(0)->activated(0);
        QCOMPARE(t->editor.MemoLine(0), QStringLiteral("x: 0: [0.000, 10.000]"));
        QVERIFY(t->editor.MemoVariables->document()->isModified());

        table.item(1, TVariableTable::LowColumn)->setText(QStringLiteral("x"));
        t->editor.btSaveClick();
        QCOMPARE(t->chooser.warnings.size(), 1);
        QCOMPARE(ReadFile(t->main.VarFilePath()), kVars + "# a note\n");
        table.item(1, TVariableTable::LowColumn)->setText(QStringLiteral("4.5"));
        t->editor.btSaveClick();
        QCOMPARE(ReadFile(t->main.VarFilePath()),
                 QByteArray("x: 0: [0.000, 10.000]\ny: 2: [4.5, 10]\n# a note\n"));

        // F-transform: an antecedent's node count is its role.
        auto f = Open("x: 5: [0.000, 10.000]\ny: -1: [5.000, 9.500]\n");
        QCOMPARE(f->main.Method(), MiningMethod::FTransform);
        TVariableTable& ft = *f->editor.VariableTable;
        QVERIFY(!ft.isColumnHidden(TVariableTable::NodesColumn));
        auto* nodes = qobject_cast<QSpinBox*>(ft.cellWidget(0, TVariableTable::NodesColumn));
        QCOMPARE(nodes->value(), 5);
        QVERIFY(
            !qobject_cast<QSpinBox*>(ft.cellWidget(1, TVariableTable::NodesColumn))->isEnabled());
        nodes->setValue(7);
        QCOMPARE(f->editor.MemoLine(0), QStringLiteral("x: 7: [0.000, 10.000]"));

        // The table follows text typed in the other view.
        f->editor.SetMemoLine(1, QStringLiteral("y: 0: [5.000, 9.500]"));
        f->editor.tabsVariables->setCurrentIndex(1);
        f->editor.tabsVariables->setCurrentIndex(0);
        QCOMPARE(
            qobject_cast<QComboBox*>(ft.cellWidget(1, TVariableTable::RoleColumn))->currentIndex(),
            0);
    }

    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<bool>("nodesEnabled");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<QString>("lowText");
        QTest::addColumn<QString>("highText");
        QTest::addColumn<QString>("written");
        QTest::newRow("linguistic antecedent") << "x: 1: [0, 10]" << 0 << 1 << false << 0 << "0"
                                               << "10"
                                               << "x: 1: [0, 10]";
        QTest::newRow("succedent in F-transform") << "x: -1: [1, 9]" << 1 << 2 << false << 0 << "1"
                                                  << "9"
                                                  << "x: -1: [1, 9]";
        QTest::newRow("nodes in F-transform") << "x: 7: [0.5, 9.5]" << 1 << 1 << true << 7 << "0.5"
                                              << "9.5"
                                              << "x: 7: [0.5, 9.5]";
        // Only a name: role 0 and the context of the variable file; the data's
        // column name is written.
        QTest::newRow("name only") << "whatever" << 0 << 0 << false << 0 << "0"
                                   << "10"
                                   << "x: 0: [0, 10]";
        // A context the user does not edit is written back as the line has it.
        QTest::newRow("context kept") << "x: 2: [0.500, 1613]" << 0 << 2 << false << 0 << "0.500"
                                      << "1613"
                                      << "x: 2: [0.500, 1613]";
        // What was read before a fault stays; the rest keeps the file's context.
        QTest::newRow("bad high") << "x: 1: [2, zz]" << 0 << 1 << false << 0 << "2"
                                  << "10"
                                  << "x: 1: [2, 10]";
        QTest::newRow("no bracket") << "x: 1: 2, 3" << 0 << 1 << false << 0 << "0"
                                    << "10"
                                    << "x: 1: [0, 10]";
        QTest::newRow("role not a number") << "x: a: [1, 2]" << 0 << 0 << false << 0 << "1"
                                           << "2"
                                           << "x: 0: [1, 2]";
        QTest::newRow("ignored in F-transform keeps the list")
            << "x: 0: [1, 2]" << 1 << 0 << false << 0 << "1"
            << "2"
            << "x: 0: [1, 2]";
    }
    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(int, method);
        QFETCH(int, typeIndex);
        QFETCH(bool, nodesEnabled);
        QFETCH(int, nodes);
        QFETCH(QString, lowText);
        QFETCH(QString, highText);
        QFETCH(QString, written);
        auto t = Open();
        t->main.Ui().cbMethod->setCurrentIndex(method);
        t->main.cbMethodChange();
        t->editor.SetMemoLine(0, line);
        TFormAnalytic& a = t->analytic;
        QVERIFY(t->PrepareContext(0));
        QCOMPARE(a.CBVarType->currentIndex(), typeIndex);
        QCOMPARE(a.CSpinNodes->isEnabled(), nodesEnabled);
        if (nodesEnabled)
            QCOMPARE(a.CSpinNodes->value(), nodes);
        QCOMPARE(a.EditLo->text(), lowText);
        QCOMPARE(a.EditHi->text(), highText);
        QCOMPARE(a.EditVarName->text(), QStringLiteral("x"));
        QCOMPARE(a.WriteLine(0), written);
    }

    // The whole round: Edit Context on the cursor's line, edits, OK.
    void editContextThroughTheEditor()
    {
        auto t = Open();
        QTextCursor cursor(t->editor.MemoVariables->document()->findBlockByNumber(1));
        t->editor.MemoVariables->setTextCursor(cursor);
        TFormAnalytic& a = t->analytic;
        QTimer::singleShot(0, &a, [&a] {
            a.EditVarName->setText(QStringLiteral("why"));
            a.CBVarType->setCurrentIndex(1);
            a.CBVarTypeChange();
            a.EditLo->setText(QStringLiteral("6"));
            a.BtnContextOK->click();
        });
        t->editor.btnEditContext->click();
        QCOMPARE(t->editor.MemoLine(1), QStringLiteral("why: 1: [6, 9.500]"));
        QVERIFY(a.ChartHistogram->series().isEmpty());

        QCOMPARE(t->editor.MemoLine(0), QStringLiteral("x: 1: [0.000, 10.000]"));

        // Cancel changes nothing.
        QTimer::singleShot(0, &a, [&a] {
            a.EditLo->setText(QStringLiteral("1"));
            a.BtnContextCancel->click();
        });
        t->editor.btnEditContext->click();
        QCOMPARE(t->editor.MemoLine(1), QStringLiteral("why: 1: [6, 9.500]"));

        // No such column, or no data file: not shown.
        QCOMPARE(a.EditContext(2, t->editor.Files(), QString()), -1);
        QFile::remove(t->main.DataFilePath());
        QCOMPARE(a.EditContext(0, t->editor.Files(), t->editor.MemoLine(0)), -1);
    }

    void histogramColours()
    {
        auto t = Open();
        TFormAnalytic& a = t->analytic;
        QVERIFY(t->PrepareContext(0));
        a.CPrecHisto->setValue(10);
        a.EditLo->setText(QStringLiteral("2"));
        a.EditHi->setText(QStringLiteral("4"));
        QCOMPARE(int(a.histogramPoints.size()), 11);
        for (int i = 0; i <= 10; ++i) {
            const THistogramPoint& p = a.histogramPoints[std::size_t(i)];
            QCOMPARE(p.label, QString::number(i));
            QCOMPARE(p.count, 1); // one record per point
            QCOMPARE(p.color, (i >= 2 && i <= 4) ? QColor(0, 0, 255) : QColor(255, 0, 0));
        }
        // The chart shows the points in both colours, with a legend.
        QVERIFY(a.ChartHistogram->series().size() >= 2);
        QVERIFY(a.ChartHistogram->legend()->isVisible());

        // A non-number is refused at its field and draws nothing new.
        a.EditHi->setText(QStringLiteral("x"));
        QCOMPARE(a.hi, 4.0f);
        QVERIFY(!a.BtnContextOK->isEnabled());
        QCOMPARE(a.histogramPoints[3].color, QColor(0, 0, 255));
    }

    // The title, the context's error and a refused field read on a light
    // and on a dark palette (4.5:1 against what they are drawn on).
    void contextTextsReadOnBothPalettes()
    {
        auto t = Open();
        TFormAnalytic& a = t->analytic;
        QVERIFY(t->PrepareContext(0));
        const QPalette before = QApplication::palette();
        for (const QPalette& palette : {QApplication::style()->standardPalette(), DarkPalette()}) {
            QApplication::setPalette(palette);
            QCoreApplication::processEvents();
            a.EditLo->setText(QStringLiteral("9"));
            a.EditHi->setText(QStringLiteral("1")); // Low above High: refused
            QVERIFY(!a.lbContextError->text().isEmpty());
            const QColor window = a.palette().color(QPalette::Window);
            for (QWidget* text :
                 {static_cast<QWidget*>(a.ChartTitle), static_cast<QWidget*>(a.lbContextError)}) {
                text->ensurePolished();
                const QColor colour = text->palette().color(QPalette::WindowText);
                QVERIFY2(
                    ContrastRatio(colour, window) >= 4.5,
                    qPrintable(text->objectName() + ": " + colour.name() + " on " + window.name()));
            }
            a.EditLo->ensurePolished();
            QVERIFY(ContrastRatio(a.EditLo->palette().color(QPalette::Text),
                                  a.EditLo->palette().color(QPalette::Base)) >= 4.5);
        }
        QApplication::setPalette(before);
    }

    // A context narrower than the data: records outside it are left out of
    // the bins, never counted outside the array.
    void histogramNarrowContext()
    {
        auto t = Open("x: 1: [3.000, 5.000]\ny: 2: [5.000, 9.500]\n");
        TFormAnalytic& a = t->analytic;
        QVERIFY(t->PrepareContext(0));
        a.CPrecHisto->setValue(2);
        QCOMPARE(a.histLow, 3.0f);
        QCOMPARE(a.histHigh, 5.0f);
        QCOMPARE(int(a.histogramPoints.size()), 3);
        QCOMPARE(a.histogramPoints[0].count + a.histogramPoints[1].count +
                     a.histogramPoints[2].count,
                 3); // the records 3, 4 and 5
        QCOMPARE(a.recordsOutside, 8);
        // An empty context (a constant column) is drawn around its value.
        auto c = Open("x: 1: [3.000, 3.000]\ny: 2: [5.000, 9.500]\n");
        QVERIFY(c->PrepareContext(0));
        QCOMPARE(c->analytic.recordsOutside, 10);
    }

    // A gap of a CSV table is no value: neither binned nor outside.
    void histogramMissingValues()
    {
        auto t = Open("x: 1: [0.000, 10.000]\ny: 2: [0.000, 10.000]\n", QStringLiteral("g.csv"),
                      "x,y\n1,2\n,3\n5,NA\n9,9\n");
        TFormAnalytic& a = t->analytic;
        QVERIFY(t->PrepareContext(0));
        QCOMPARE(a.recordsMissing, 1);
        QCOMPARE(a.recordsOutside, 0);
        int binned = 0;
        for (const THistogramPoint& p : a.histogramPoints)
            binned += p.count;
        QCOMPARE(binned, 3);
    }

    void numberFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 0.5 << 3 << 5 << "0.5";
        QTest::newRow("rounded") << 12.34 << 3 << 5 << "12.3";
        QTest::newRow("small") << 1.5e-5 << 3 << 5 << "1.5E-5";
        QTest::newRow("large") << 123456.0 << 3 << 5 << "1.23E5";
        QTest::newRow("exponent digits") << 1.5e-5 << 3 << 3 << "1.5E-005";
        QTest::newRow("negative") << -2.26 << 2 << 5 << "-2.3";
        QTest::newRow("zero") << 0.0 << 3 << 5 << "0";
    }
    void numberFormat()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(FormatGeneral(value, precision, digits), text);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
