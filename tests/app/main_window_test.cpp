/*
 * Drives the application's main window through a Qt Test suite. Each case builds a fresh
 * TestWindows fixture, opens example or generated data and variable files, then presses buttons,
 * triggers actions or calls the window's handlers directly. It checks what the window shows:
 * enabled buttons, shown and hidden parameter fields, file labels, memo lines and saved files.
 * File choices and warnings pass through the fixture's chooser, so an answer must be pushed before
 * the call that asks for a file; its asked and warnings lists record what the window requested.
 * Runs are either started and awaited, or held at a numbered point so that stop, restart, close
 * and exception paths can be timed.
 */
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <numeric>
#include <thread>

#include "app/data_view.h"
#include "app/rule_browser.h"
#include "fuzzy/rule_base.h"
#include "test_support.h"

// Each private slot is one test case, run in declaration order; parameterFields takes its rows
// from parameterFields_data.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // A single temporary directory lives as long as the test object, so every case shares it and
    // files from earlier cases may still be there. QTemporaryDir replaces XXXXXX with a unique
    // suffix and removes the directory when destroyed.
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/lm-XXXXXX")};

    // Enabled flags of the five action buttons, in the order start, open variables, edit
    // variables, save associations, save info; every brace list passed to CompareButtons follows
    // this order.
    struct Buttons {
        bool start, openVariables, editVariables, saveAssocs, saveInfo;
    };
    // Reads only isEnabled, so a button that is hidden but enabled still counts as on.
    static Buttons ButtonsOf(const TFormMain& w)
    {
        return {w.Ui().btStart->isEnabled(), w.Ui().btOpenVariables->isEnabled(),
                w.Ui().btEditVariables->isEnabled(), w.Ui().btSaveAssociations->isEnabled(),
                w.Ui().btSaveInfo->isEnabled()};
    }
    // Compares one flag at a time so a failure names the button that differs. A failing QCOMPARE
    // returns only from this helper, so the calling case keeps going after the failure is
    // recorded.
    static void CompareButtons(const TFormMain& w, Buttons want)
    {
        const Buttons got = ButtonsOf(w);
        QCOMPARE(got.start, want.start);
        QCOMPARE(got.openVariables, want.openVariables);
        QCOMPARE(got.editVariables, want.editVariables);
        QCOMPARE(got.saveAssocs, want.saveAssocs);
        QCOMPARE(got.saveInfo, want.saveInfo);
    }

private slots:
    // Checks the newly built window against fixed expectations: title, sizes, panel geometry,
    // default texts, the Linguistic fields shown, and that each control can be found by its object
    // name.
    void initialWindow()
    {
        TestWindows t;
        TFormMain& w = t.main;
        QCOMPARE(w.windowTitle(), QStringLiteral("Lingmine 1.52"));
        QCOMPARE(w.size(), QSize(1009, 575));
        QCOMPARE(w.minimumSize(), QSize(640, 400));
        QCOMPARE(w.Ui().btStart->text(), QStringLiteral("S&tart"));
        QCOMPARE(w.Ui().lbFileName->text(), QStringLiteral("not opened"));
        QCOMPARE(w.Ui().lbVarFileName->text(), QStringLiteral("not opened"));
        QVERIFY(w.Ui().MemoOutput->isReadOnly());
        QCOMPARE(w.Ui().pnTop->height(), 73);
        // The right panel is only held to a minimum width of 185, while the top height and left
        // width must match exactly.
        QVERIFY(w.Ui().pnRight->width() >= 185);
        QCOMPARE(w.Ui().pnLeft->width(), 15);
        // Linguistic fields shown, F-transform fields hidden.
        for (QWidget* shown : {(QWidget*)w.Ui().cbQuantifier, (QWidget*)w.Ui().cbRange,
                               (QWidget*)w.Ui().edRParam, (QWidget*)w.Ui().edGammaParam})
            QVERIFY(!shown->isHidden());
        // isHidden reads the widget's own hide flag and does not depend on whether the window is
        // on screen, which isVisible would.
        for (QWidget* hidden :
             {(QWidget*)w.Ui().edAlphaParam, (QWidget*)w.Ui().edGammaFTParam,
              (QWidget*)w.Ui().cbTypeOfCover, (QWidget*)w.Ui().typeOfCoverCaption})
            QVERIFY(hidden->isHidden());
        // Default parameter texts; later cases rely on r staying 0.005, printed in the memo as
        // r=0.0050.
        QCOMPARE(w.Ui().edRParam->text(), QStringLiteral("0.005"));
        QCOMPARE(w.Ui().edGammaParam->text(), QStringLiteral("0.2"));
        // Every control is found by its name.
        for (const char* name : {"btOpen",
                                 "btOpenVariables",
                                 "btEditVariables",
                                 "Label1",
                                 "lbFileName",
                                 "Label2",
                                 "lbVarFileName",
                                 "Button2",
                                 "Help",
                                 "methodCaption",
                                 "cbMethod",
                                 "quantifierCaption",
                                 "cbQuantifier",
                                 "typeOfCoverCaption",
                                 "cbTypeOfCover",
                                 "rangeCaption",
                                 "cbRange",
                                 "lbRParam",
                                 "edRParam",
                                 "lbGamma",
                                 "edGammaParam",
                                 "lbAlpha",
                                 "edAlphaParam",
                                 "lbGammaFT",
                                 "edGammaFTParam",
                                 "btStart",
                                 "btSaveAssociations",
                                 "btSaveInfo",
                                 "MemoOutput",
                                 "StatusBar",
                                 "pnStart"})
            QVERIFY2(w.findChild<QWidget*>(QString::fromLatin1(name)), name);
        // With nothing opened, every action button is disabled, Open Variables included.
        CompareButtons(w, {false, false, false, false, false});
    }

    // Opening a table shows it: its records, a summary of each column with
    // its gaps, the columns left out and why; the title names the file.
    void dataFirst()
    {
        TestWindows t;
        TFormMain& w = t.main;
        // Columns x and y are numeric. The name column holds text and z is empty in every row, so
        // both are left out and the records are 3 rows by 2 columns; y's second row is a gap.
        const QString csv = WriteFile(dir_.filePath(QStringLiteral("gaps.csv")),
                                      "x,name,y,z\n1,ab,2,\n3,cd,,\n5,ef,6,\n");
        // The spy is attached before opening so that the loaded signal, which arrives later, is
        // not missed.
        QSignalSpy loaded(w.Ui().DataView, &TDataView::loaded);
        t.OpenData(csv);
        // The data tab and the title change as soon as OpenData returns, before loading has
        // finished.
        QCOMPARE(w.Ui().tabResults->currentWidget(), w.Ui().DataView);
        QCOMPARE(w.windowTitle(), QStringLiteral("gaps.csv \u2014 Lingmine 1.52"));
        // Waits up to 10 seconds while serving events until the table has loaded.
        QVERIFY(loaded.wait(10000));
        const TDataTableModel& records = w.Ui().DataView->Records();
        QCOMPARE(records.rowCount(), 3);
        QCOMPARE(records.columnCount(), 2);
        // Column 1 is y because only x and y are kept.
        QCOMPARE(records.headerData(1, Qt::Horizontal).toString(), QStringLiteral("y"));
        QCOMPARE(records.index(1, 1).data().toString(), QString()); // a gap stays empty
        // Row 2, column 0 is x of the third record, 5.
        QCOMPARE(records.index(2, 0).data().toString(), QStringLiteral("5"));
        const TColumnSummaryModel& columns = w.Ui().DataView->Columns();
        // Summary rows follow the kept columns, and model columns 1 to 3 hold min, max and
        // missing. For x (1, 3, 5) that is min 1, max 5, no gaps; for y (2, gap, 6) it is min 2,
        // max 6, one gap.
        const struct {
            int row;
            QString min, max;
            int missing;
        } summaries[] = {{0, "1", "5", 0}, {1, "2", "6", 1}};
        for (const auto& c : summaries) {
            QCOMPARE(columns.index(c.row, 1).data().toString(), c.min);
            QCOMPARE(columns.index(c.row, 2).data().toString(), c.max);
            QCOMPARE(columns.index(c.row, 3).data().toInt(), c.missing);
        }
        // The histogram of x is read through its own role; its bins must add up to the three
        // values x holds.
        const QList<int> bins =
            columns.index(0, 4).data(TColumnSummaryModel::HistogramRole).value<QList<int>>();
        QCOMPARE(std::accumulate(bins.begin(), bins.end(), 0), 3);
        const QString leftOut = w.Ui().DataView->lbLeftOut->text();
        QVERIFY2(leftOut.contains(QStringLiteral("name: holds text")) &&
                     leftOut.contains(QStringLiteral("z: holds no values")),
                 qPrintable(leftOut));

        // A file that is no table says why, and a newer file wins over it.
        const QString bad = WriteFile(dir_.filePath(QStringLiteral("bad.csv")), "x,y\n1\n");
        // A bad file followed at once by the good one: once loading stops, the snapshot must
        // belong to the later request and not to the bad one.
        t.OpenData(bad);
        t.OpenData(csv);
        QTRY_VERIFY(!w.Ui().DataView->Loading());
        QCOMPARE(w.Ui().DataView->Snapshot()->path, csv.toStdString());
        t.OpenData(bad);
        QTRY_VERIFY(!w.Ui().DataView->Loading());
        QVERIFY(w.Ui().DataView->lbDataInfo->text().contains(
            QStringLiteral("cannot be shown: line 2")));
    }

    // The states of the window from start-up through a run to a new data file.
    void statesTable()
    {
        TestWindows t;
        const QString data = CopyExample(dir_, "cars.dat");
        const QString vars = CopyExample(dir_, "cars.var");

        // The chooser hands out queued answers in the order they were pushed.
        t.chooser.answers.push_back(std::nullopt); // cancelled: nothing changes
        t.main.btOpenClick();
        CompareButtons(t.main, {false, false, false, false, false});

        t.OpenData(data);
        // Data alone enables only Open Variables.
        CompareButtons(t.main, {false, true, false, false, false});
        QCOMPARE(t.main.Ui().lbFileName->text(), FileLabelText(data));

        t.OpenVariables(vars);
        // A variable file enables Start and Edit Variables; the two saves wait for a run.
        CompareButtons(t.main, {true, true, true, false, false});
        // Open Variables starts beside the data and offers the data's .var file.
        QCOMPARE(t.chooser.asked.back().initialDir, dir_.path());
        // The offered file name is the full path of the .var file that sits beside the data.
        QCOMPARE(t.chooser.asked.back().fileName, vars);

        QVERIFY(t.Run());
        QVERIFY(t.main.FoundAssociations());
        // After a run with found associations, all five buttons are on.
        CompareButtons(t.main, {true, true, true, true, true});

        // A new data file discards the results and the variable file.
        t.OpenData(data);
        // Reopening data returns the window to its data-only state.
        CompareButtons(t.main, {false, true, false, false, false});
        QVERIFY(!t.main.FoundAssociations());
        QCOMPARE(t.main.Ui().lbVarFileName->text(), QStringLiteral("not opened"));
    }

    // Pins the length at which FileLabelText shortens a path, using paths of exactly 40 and 41
    // characters.
    void fileLabels()
    {
        // A directory under /tmp keeps the prefix short, 15 characters for /tmp/lm-XXXXXX/, which
        // leaves room for the filler.
        QTemporaryDir shortDir(QStringLiteral("/tmp/lm-XXXXXX"));
        const QString base = shortDir.path() + '/';
        // Filler length is 40 minus the prefix minus 4 for .dat; with a 15-character prefix that
        // gives 21 letters.
        const QString at40 =
            WriteFile(base + QString(40 - base.size() - 4, 'a') + ".dat", "x\n1\n");
        const QString at41 =
            WriteFile(base + QString(41 - base.size() - 4, 'b') + ".dat", "x\n1\n");
        QCOMPARE(at40.size(), 40);
        QCOMPARE(at41.size(), 41);
        // At 40 characters the path is shown unchanged.
        QCOMPARE(FileLabelText(at40), at40);
        const QString shortened = FileLabelText(at41);
        // At 41 characters the label keeps the first 16 and the last 21 characters around "...",
        // so 16 + 3 + 21 = 40 again.
        QCOMPARE(shortened, at41.left(16) + "..." + at41.right(21));
        QCOMPARE(shortened.size(), 40);

        TestWindows t;
        t.OpenData(at40);
        QCOMPARE(t.main.Ui().lbFileName->text(), at40);
        // Once the file is gone, refreshing the labels shows "not opened", and refreshing the
        // buttons then disables Start.
        QFile::remove(at40);
        t.main.UpdateFileLabels();
        QCOMPARE(t.main.Ui().lbFileName->text(), QStringLiteral("not opened"));
        t.main.UpdateButtons();
        QVERIFY(!t.main.Ui().btStart->isEnabled());
    }

    // Gamma texts and whether a run accepts them: a comma decimal and 1 pass, while 0, values
    // above 1, empty text and non-numbers fail.
    void parameterFields_data()
    {
        QTest::addColumn<QString>("gamma");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("comma") << "0,25" << true;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("above one") << "1.5" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no number") << "abc" << false;
    }
    // The run checks the fields as the window shows them.
    void parameterFields()
    {
        QFETCH(QString, gamma);
        QFETCH(bool, accepted);
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        t.main.Ui().edGammaParam->setText(gamma);
        QVERIFY(t.Run());
        const QStringList memo = t.Memo();
        // The gamma complaint appears exactly when the row expects rejection.
        QCOMPARE(memo.contains(QStringLiteral("Wrong gamma parameter")), !accepted);
        // r keeps its valid default, so only gamma can be at fault.
        QVERIFY(!memo.contains(QStringLiteral("Wrong r parameter")));
        if (accepted)
            QVERIFY(memo.filter(QStringLiteral("Parameters: r=0.0050, gamma=")).size() == 1);
        if (gamma == "0,25")
            QVERIFY(memo.contains(QStringLiteral("Parameters: r=0.0050, gamma=0.2500")));
        if (!accepted) // the run ends at the check
            QCOMPARE(memo, QStringList({"Initializing ...", "Wrong gamma parameter"}));
    }

    void methodSwitching()
    {
        TestWindows t;
        TFormMain& w = t.main;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        // An invalid gamma is planted so later runs show whether gamma is checked at all.
        w.Ui().edGammaParam->setText(QStringLiteral("bad"));

        // Symmetrical: no gamma shown, none checked.
        w.Ui().cbQuantifier->setCurrentIndex(2);
        // Index 2 is the symmetrical quantifier, as the memo line below confirms; the change
        // handler is called directly after setting the index.
        w.cbQuantifierChange();
        QVERIFY(w.Ui().edGammaParam->isHidden());
        QVERIFY(w.Ui().lbGamma->isHidden());
        // The run succeeds despite the bad gamma, because a hidden gamma is not checked.
        QVERIFY(t.Run());
        QVERIFY(!t.Memo().contains(QStringLiteral("Wrong gamma parameter")));
        QVERIFY(t.Memo().contains(QStringLiteral("Quantifier type: symmetrical.")));

        // F-transform shows its own fields on the same places.
        w.Ui().cbMethod->setCurrentIndex(1);
        w.cbMethodChange();
        // The r caption stays shown under F-transform while its Linguistic edit field is hidden.
        for (QWidget* shown : {(QWidget*)w.Ui().edAlphaParam, (QWidget*)w.Ui().lbAlpha,
                               (QWidget*)w.Ui().edGammaFTParam, (QWidget*)w.Ui().lbGammaFT,
                               (QWidget*)w.Ui().cbTypeOfCover, (QWidget*)w.Ui().typeOfCoverCaption,
                               (QWidget*)w.Ui().lbRParam})
            QVERIFY(!shown->isHidden());
        for (QWidget* hidden : {(QWidget*)w.Ui().cbQuantifier, (QWidget*)w.Ui().cbRange,
                                (QWidget*)w.Ui().edRParam, (QWidget*)w.Ui().edGammaParam})
            QVERIFY(hidden->isHidden());
        QVERIFY(w.Ui().btSaveInfo->isEnabled()); // F-transform allows Save Info

        // Back to Linguistic with Symmetrical still selected: gamma stays
        // hidden and unchecked.
        w.Ui().cbMethod->setCurrentIndex(0);
        w.cbMethodChange();
        // Switching methods keeps the quantifier choice, so gamma comes back hidden.
        QCOMPARE(w.Ui().cbQuantifier->currentIndex(), 2);
        QVERIFY(w.Ui().edGammaParam->isHidden());
        QVERIFY(t.Run());
        QVERIFY(!t.Memo().contains(QStringLiteral("Wrong gamma parameter")));
    }

    void openVariablesWritesDefaultsAndChoosesMethod()
    {
        TestWindows t;
        TFormMain& w = t.main;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        const QString fresh = dir_.filePath(QStringLiteral("fresh.var"));
        // Removed first because the shared directory may hold it from an earlier case.
        QFile::remove(fresh);
        // Opening a variable file that does not exist creates it from the data, and the run
        // becomes possible.
        t.OpenVariables(fresh);
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(ReadFile(fresh).startsWith("cylinders: 1: [3.000, 8.000]\n"));
        QVERIFY(w.Ui().btStart->isEnabled());
        // Default variables select the Linguistic method, index 0.
        QCOMPARE(w.Ui().cbMethod->currentIndex(), 0);

        // The -ft variable file switches to F-transform and shows its fields; reopening the
        // default file switches back.
        t.OpenVariables(CopyExample(dir_, "cars-ft.var"));
        QCOMPARE(w.Ui().cbMethod->currentIndex(), 1);
        QVERIFY(!w.Ui().edAlphaParam->isHidden());
        t.OpenVariables(fresh);
        QCOMPARE(w.Ui().cbMethod->currentIndex(), 0);
        QVERIFY(!w.Ui().edRParam->isHidden());

        // The command line's files are taken as if chosen through the buttons.
        TestWindows c;
        // A separate fixture takes both paths at once, as the command line passes them, and must
        // end in the same state as opening them one by one.
        c.main.OpenFiles(dir_.filePath(QStringLiteral("cars.dat")),
                         dir_.filePath(QStringLiteral("cars-ft.var")));
        QCOMPARE(c.main.Ui().cbMethod->currentIndex(), 1);
        QVERIFY(c.main.Ui().btStart->isEnabled());
        QVERIFY(c.main.Ui().btOpenVariables->isEnabled());
        QCOMPARE(c.main.Ui().lbVarFileName->text(), FileLabelText(dir_.filePath("cars-ft.var")));

        // A data file that cannot be read: no variable file, the reason in a
        // message (not in the report), the method as it was.
        const QString bad = WriteFile(dir_.filePath(QStringLiteral("bad.dat")), "1 2\n3 4\n");
        // Two rows of numbers with no header line cannot be read as data.
        t.OpenData(bad);
        // F-transform is chosen before the failed open so the case can check that the method is
        // left as it was.
        w.Ui().cbMethod->setCurrentIndex(1);
        w.cbMethodChange();
        t.OpenVariables(dir_.filePath(QStringLiteral("bad.var")));
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("bad.var"))));
        QVERIFY(!t.Memo().contains(QStringLiteral("Error reading data")));
        // The reason reaches the user through the chooser's warnings; the last warning names the
        // file that could not be written.
        QVERIFY(t.chooser.warnings.last().contains(QStringLiteral("bad.var could not be written")));
        QCOMPARE(w.Ui().cbMethod->currentIndex(), 1);
        // No variable file, so Start stays off.
        QVERIFY(!w.Ui().btStart->isEnabled());
    }

    void linguisticRun()
    {
        TestWindows t;
        const QString data = CopyExample(dir_, "cars.dat");
        // Outputs from earlier runs in the shared directory are removed, so the checks below show
        // that this run wrote them.
        QFile::remove(dir_.filePath(QStringLiteral("cars.rb")));
        QFile::remove(dir_.filePath(QStringLiteral("cars2.rb")));
        t.OpenData(data);
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t.Run());
        const QStringList memo = t.Memo();
        QCOMPARE(memo.first(), QStringLiteral("Initializing ..."));
        QVERIFY(memo.contains(QStringLiteral("Number of variables in data file: 6.")));
        QVERIFY(memo.contains(QStringLiteral("Quantifier type: implicational.")));
        // The pattern needs a count of at least 1 with no leading zero, on exactly one line.
        QVERIFY(
            memo.filter(QRegularExpression(QStringLiteral("^Found [1-9][0-9]* associations\\.$")))
                .size() == 1);
        QVERIFY(memo.last().startsWith(QStringLiteral("Number of tested hypotheses: ")));
        QVERIFY(QFileInfo::exists(dir_.filePath(QStringLiteral("cars.rb"))));
        QVERIFY(QFileInfo::exists(dir_.filePath(QStringLiteral("cars2.rb"))));
        // The window is idle again.
        QCOMPARE(t.main.Ui().btStart->text(), QStringLiteral("S&tart"));
        // No override cursor remains, so any wait cursor set for the run was restored.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(t.main.Ui().StatusPanel0->text().isEmpty());
        // The found rule base records the method in its comment.
        QVERIFY(t.main.FoundAssociations()->comment->starts_with("method: linguistic"));
        // The memo and the kept report agree line for line.
        QCOMPARE(qsizetype(t.main.ReportLines().size()), memo.size());
    }

    // The longest condition: a Linguistic field only, empty as before.
    void maxLengthField()
    {
        TestWindows t;
        TFormMain& w = t.main;
        // The field is found by name and is the same object as the Ui member.
        auto* field = w.findChild<QLineEdit*>(QStringLiteral("edMaxLength"));
        QVERIFY(field);
        QCOMPARE(field, w.Ui().edMaxLength);
        QVERIFY(field->text().isEmpty());
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(!field->isHidden());

        QVERIFY(t.Run());
        // An empty field adds no length line and no line mentioning ignored items.
        QVERIFY(t.Memo().filter(QStringLiteral("Maximum condition length")).isEmpty());
        QVERIFY(t.Memo().filter(QStringLiteral("ignor")).isEmpty());

        field->setText(QStringLiteral("1"));
        QVERIFY(t.Run());
        QStringList memo = t.Memo();
        // indexOf gives -1 when there is no match, so the check below also fails when Parameters
        // is absent or is the first line.
        const int parameters =
            int(memo.indexOf(QRegularExpression(QStringLiteral("Parameters: .*"))));
        QVERIFY(parameters > 0);
        // The length line directly follows the Parameters line.
        QCOMPARE(memo.at(parameters + 1), QStringLiteral("Maximum condition length: 1"));
        QVERIFY(!memo.filter(QStringLiteral("ignor")).isEmpty());
        QVERIFY(w.FoundAssociations()->comment->ends_with("maximum condition length: 1"));

        field->setText(QStringLiteral("0"));
        QVERIFY(t.Run());
        // 0 is rejected, and the run stops right after "Initializing ...".
        QCOMPARE(t.Memo(), QStringList({"Initializing ...", "Wrong max. length parameter"}));

        // F-transform hides the field and never reads it.
        w.Ui().cbMethod->setCurrentIndex(1);
        w.cbMethodChange();
        QVERIFY(field->isHidden());
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("lbMaxLength"))->isHidden());
        // Under F-transform the collected parameters carry no length text, even though the field
        // still holds "0".
        QVERIFY(w.CollectParams().maxLengthText.empty());
        w.Ui().cbMethod->setCurrentIndex(0);
        w.cbMethodChange();
        QVERIFY(!field->isHidden());
    }

    void ftransformRun()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars-ft.var"));
        QCOMPARE(t.main.Ui().cbMethod->currentIndex(), 1);
        QVERIFY(t.Run());
        const QStringList memo = t.Memo();
        QCOMPARE(memo.first(), QStringLiteral("Initializing ..."));
        QVERIFY(memo.last().startsWith(QStringLiteral("Number of tested hypotheses: ")));
        QVERIFY(t.main.Ui().btSaveInfo->isEnabled());
        // Saving associations is offered exactly when the run left a rule base; either outcome
        // passes.
        QCOMPARE(t.main.Ui().btSaveAssociations->isEnabled(),
                 t.main.FoundAssociations() != nullptr);
    }

    void saveAssociationsAddsFileLinesOnce()
    {
        TestWindows t;
        const QString data = CopyExample(dir_, "cars.dat");
        const QString vars = CopyExample(dir_, "cars.var");
        t.OpenData(data);
        t.OpenVariables(vars);
        QVERIFY(t.Run());
        QVERIFY(t.main.FoundAssociations());

        const QString first = dir_.filePath(QStringLiteral("first.rb"));
        const QString second = dir_.filePath(QStringLiteral("second.rb"));
        // The answer is queued before the click that opens the chooser.
        t.chooser.answers.push_back(first);
        t.main.btSaveAssociationsClick();
        // The suggested name is built from the data file's base name plus -assoc.rb, in the data's
        // directory.
        QCOMPARE(t.chooser.asked.back().fileName, QStringLiteral("cars-assoc.rb"));
        QCOMPARE(t.chooser.asked.back().initialDir, dir_.path());
        t.chooser.answers.push_back(second);
        t.main.btSaveAssociationsClick();
        // Each save writes the DataFile and Varfile lines exactly once, so a second save of the
        // same rules does not repeat them.
        for (const QString& path : {first, second}) {
            const QByteArray text = ReadFile(path);
            QCOMPARE(text.count(QByteArray("DataFile: ") + data.toUtf8()), 1);
            QCOMPARE(text.count(QByteArray("Varfile: ") + vars.toUtf8()), 1);
        }
        QVERIFY(t.chooser.warnings.isEmpty());

        // A save that cannot be written says so and leaves nothing behind.
        t.chooser.answers.push_back(dir_.filePath(QStringLiteral("no/such/folder/x.rb")));
        t.main.btSaveAssociationsClick();
        // The save into a folder that does not exist raises exactly one warning.
        QCOMPARE(t.chooser.warnings.size(), 1);
    }

    void infoFile()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        // The info file is named after the variable file, not the data file.
        const QString wine = dir_.filePath(QStringLiteral("wine.var"));
        // QFile::copy does not overwrite, so a wine.var left by an earlier case is removed first.
        QFile::remove(wine);
        QFile::copy(ExampleFile("cars.var"), wine);
        t.OpenVariables(wine);
        QVERIFY(t.Run());

        const QString info = dir_.filePath(QStringLiteral("report.inf"));
        t.chooser.answers.push_back(info);
        t.main.btSaveInfoClick();
        // The suggested name comes from the variable file, wine.inf, with inf as the default
        // extension.
        QCOMPARE(t.chooser.asked.back().fileName, QStringLiteral("wine.inf"));
        QCOMPARE(t.chooser.asked.back().defaultExt, QStringLiteral("inf"));
        const QByteArray text = ReadFile(info);
        // The file is the memo with each line ended by CR LF; a memo "a\nb" is written as
        // "a\r\nb\r\n".
        QCOMPARE(text,
                 t.main.Ui().MemoOutput->toPlainText().toUtf8().replace("\n", "\r\n") + "\r\n");

        t.chooser.answers.push_back(dir_.filePath(QStringLiteral("no/such/folder/x.inf")));
        t.main.btSaveInfoClick();
        QCOMPARE(t.chooser.warnings.size(), 1);
    }

    // Every save that worked says where it wrote, in the status bar.
    void savesSayWhereTheyWrote()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t.Run());
        // Each entry pairs the file to write with the action whose trigger starts that save; the
        // CSV entry exports the rules.
        const struct {
            const char* file;
            QAction* action;
        } saves[] = {{"said.rb", t.main.Ui().actSaveAssocs},
                     {"said.inf", t.main.Ui().actSaveInfo},
                     {"said.csv", t.main.Ui().actExportRules}};
        for (const auto& save : saves) {
            const QString path = dir_.filePath(QString::fromLatin1(save.file));
            t.chooser.answers.push_back(path);
            // The checks that follow expect the save to have finished when trigger returns.
            save.action->trigger();
            QVERIFY(QFile::exists(path));
            QVERIFY2(t.main.Ui().StatusBar->currentMessage().contains(path),
                     qPrintable(t.main.Ui().StatusBar->currentMessage()));
        }
        QVERIFY(t.chooser.warnings.isEmpty());
    }

    // A run that ends at a check says so and offers nothing of the run
    // before it: no rules, no save.
    void runEndingAtCheckOffersNoEarlierResult()
    {
        TestWindows t;
        const QString data = CopyExample(dir_, "cars.dat");
        t.OpenData(data);
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t.Run());
        // The earlier result exists before the failing run; below it must be gone.
        const CRuleBase* held = t.main.FoundAssociations();
        QVERIFY(held);
        // An r of 2 fails the parameter check.
        t.main.Ui().edRParam->setText(QStringLiteral("2"));
        QVERIFY(t.Run());
        QCOMPARE(t.Memo(), QStringList({"Initializing ...", "Wrong r parameter"}));
        // The failed check clears the held rules, the save and export actions, and the rule
        // browser.
        QVERIFY(!t.main.FoundAssociations());
        QVERIFY(!t.main.Ui().btSaveAssociations->isEnabled());
        QVERIFY(!t.main.Ui().actExportRules->isEnabled());
        QCOMPARE(t.main.Ui().RuleBrowser->Model().rowCount(), 0);

        // Removing the data file after it was opened leaves Start enabled, so the run starts and
        // finds the file missing.
        QFile::remove(data);
        t.main.btStartClick(); // Start is pressed even though the file is gone
        // The spy is attached after the click, so this relies on runFinished arriving later from
        // the event loop rather than inside btStartClick.
        QSignalSpy finished(&t.main, &TFormMain::runFinished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(t.Memo(), QStringList({"Initializing ...", "File does not exists."}));
    }

    // A run held at a known point is stopped: the window answers at once,
    // what the run had queued and everything after is dropped, and its
    // worker ends on its own.
    void stopDropsWhatTheRunQueued()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        // The gate reports through reached when the worker arrives at the hold point, and through
        // timedOut whether its wait ran out.
        auto gate = t.HoldRunsAt(2, true);
        t.main.Ui().btStart->click();
        QCOMPARE(t.main.Ui().btStart->text(), QStringLiteral("S&top"));
        // Start turns into Stop, the state is Running, and a wait cursor is set.
        QCOMPARE(t.main.RunState(), TRunState::Running);
        QVERIFY(QGuiApplication::overrideCursor());
        // Wait without serving events: the run's lines stay queued.
        while (!gate->reached)
            std::this_thread::yield();
        // Taken before any event is served, so lines the worker has queued are not in the memo
        // yet.
        const QStringList before = t.Memo();
        // The second click stops the run; the window is idle and the cursor restored without
        // waiting for the worker.
        t.main.Ui().btStart->click();
        QCOMPARE(t.main.Ui().btStart->text(), QStringLiteral("S&tart"));
        QCOMPARE(t.main.RunState(), TRunState::Idle);
        QVERIFY(!QGuiApplication::overrideCursor());
        // The stop leaves its mark in the status bar and the report.
        QCOMPARE(t.main.Ui().StatusPanel0->text(), QStringLiteral("Stopped"));
        // Serves events until the stopped worker has ended.
        QTRY_COMPARE(t.main.Runs().LiveWorkers(), 0);
        // Delivers anything still queued, which the memo must then drop, leaving only the stop
        // line.
        QCoreApplication::processEvents();
        QCOMPARE(t.Memo(), QStringList({"The run was stopped."}));
        QCOMPARE(before, QStringList({""})); // the run's report started empty
        QVERIFY(!t.main.FoundAssociations());
        // The worker was let go by the stop, not by a timeout.
        QVERIFY(!gate->timedOut);
    }

    // While a run is held the window serves its events; Start right after
    // Stop does not wait for the stopped worker (it would never come back
    // while held); the new run begins when the stopped one has ended.
    void restartRightAfterStopDoesNotBlock()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        // Unlike the previous case, the window keeps serving events while the worker is held here.
        auto gate = t.HoldRunsAt(2, false);
        t.main.Ui().btStart->click();
        QTRY_VERIFY(gate->reached);
        bool served = false;
        // The zero-delay timer fires only if the event loop runs while the worker is held, which
        // shows the window is not blocked.
        QTimer::singleShot(0, &t.main, [&served] { served = true; });
        QTRY_VERIFY(served);
        QCOMPARE(t.main.Ui().btStart->text(), QStringLiteral("S&top"));
        QTRY_VERIFY(!t.main.Ui().StatusPanel0->text().isEmpty());

        t.main.Ui().btStart->click(); // Stop
        t.main.Ui().btStart->click(); // Start again, the stopped run still held
        QCOMPARE(t.main.Ui().btStart->text(), QStringLiteral("S&top"));
        // Two live workers: the stopped one, still held, and the new run.
        QCOMPARE(t.main.Runs().LiveWorkers(), 2);
        QSignalSpy finished(&t.main, &TFormMain::runFinished);
        // Opening the gate releases both; waits up to 60 seconds for the new run to finish.
        gate->Open();
        QVERIFY(finished.wait(60000));
        QVERIFY(!gate->timedOut);
        const QStringList memo = t.Memo();
        // A single "Initializing ..." means nothing from the stopped run reached the memo.
        QCOMPARE(memo.count(QStringLiteral("Initializing ...")), 1);
        QCOMPARE(memo.first(), QStringLiteral("Initializing ..."));
        QVERIFY(memo.last().startsWith(QStringLiteral("Number of tested hypotheses: ")));
        QVERIFY(t.main.FoundAssociations());
        QTRY_COMPARE(t.main.Runs().LiveWorkers(), 0);

        // Closing the window during a run ends it.
        auto held = t.HoldRunsAt(1, true);
        t.main.Ui().btStart->click();
        QTRY_VERIFY(held->reached);
        // Closing during a held run returns the window to idle at once.
        t.main.close();
        QCOMPARE(t.main.Ui().btStart->text(), QStringLiteral("S&tart"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // An exception that escapes a run ends it with a line in the report; the
    // window returns to idle and offers nothing of the previous run.
    void exceptionInRunIsReported()
    {
        TestWindows t;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t.Run());
        QVERIFY(t.main.FoundAssociations());
        // The held worker throws when it reaches point 1; the memo shows the exception's message
        // after a fixed prefix.
        t.HoldRunsAt(1, true)->ThrowWhenReached();
        QVERIFY(t.Run());
        QCOMPARE(t.Memo(), QStringList({"Initializing ...",
                                        "The run ended with an error: the disk went away"}));
        QCOMPARE(t.main.Ui().btStart->text(), QStringLiteral("S&tart"));
        QVERIFY(!QGuiApplication::overrideCursor());
        // The previous run's rules are dropped and saving is no longer offered.
        QVERIFY(!t.main.FoundAssociations());
        QVERIFY(!t.main.Ui().btSaveAssociations->isEnabled());
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
