// Faults found by using the window as a new user would, each with the case
// that shows it, and the desktop conventions the window keeps.

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <set>

#include "app/manual_window.h"
#include "app/message_bar.h"
#include "app/rule_browser.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "test_support.h"

class FaultsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/lm-faults-XXXXXX")};

    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Windows with the cars example chosen.
    std::unique_ptr<TestWindows> Cars(const char* vars = "cars.var")
    {
        auto t = std::make_unique<TestWindows>();
        t->OpenData(CopyExample(dir_, "cars.dat"));
        t->OpenVariables(CopyExample(dir_, vars));
        return t;
    }

private slots:
    // While a run is under way the files cannot change under it, and its
    // result is saved under the files it was found in.
    void filesStayWithTheirRun()
    {
        auto t = Cars();
        const QString data = t->main.DataFilePath();
        const QString other = WriteFile(Path("other.dat"), ReadFile(data));
        auto gate = t->HoldRunsAt(1, false);
        t->main.Ui().btStart->click();
        QTRY_VERIFY(gate->reached);
        for (QWidget* w : {(QWidget*)t->main.Ui().btOpen, (QWidget*)t->main.Ui().btOpenVariables,
                           (QWidget*)t->main.Ui().btEditVariables})
            QVERIFY(!w->isEnabled());
        QVERIFY(!t->main.Ui().actOpenData->isEnabled());
        t->main.OpenFiles(other, QString()); // a drop or a recent file: refused
        QCOMPARE(t->main.DataFilePath(), data);

        QSignalSpy finished(&t->main, &TFormMain::runFinished);
        gate->Open();
        QVERIFY(finished.wait(60000));
        QVERIFY(t->main.Ui().btOpen->isEnabled());
        QVERIFY(t->main.Ui().btEditVariables->isEnabled());
        QCOMPARE(PathFromBytes(t->main.ResultParams().dataPath), data);
        const QString saved = Path("saved-assoc.rb");
        t->chooser.answers.push_back(saved);
        t->main.btSaveAssociationsClick();
        QVERIFY(ReadFile(saved).contains("DataFile: " + data.toUtf8() + "\n"));
    }

    // Variable lines count by position: a moved line is warned about above
    // the report, the run goes on and its report lines are as before.
    void movedVariableLineIsWarned()
    {
        QList<QByteArray> lines = ReadFile(ExampleFile("cars.var")).split('\n');
        std::swap(lines[0], lines[1]);
        auto t = Cars();
        t->OpenVariables(WriteFile(Path("moved.var"), lines.join('\n')));
        QVERIFY(t->Run());
        QVERIFY(!t->main.Ui().lbRunWarning->isHidden());
        QVERIFY2(t->main.Ui().lbRunWarning->text().contains(
                     "Line 1 of the variable file names \"displacement\" where column 1 of the "
                     "data is \"cylinders\""),
                 qPrintable(t->main.Ui().lbRunWarning->text()));
        QVERIFY(t->Memo().last().startsWith(QStringLiteral("Number of tested hypotheses: ")));
        QVERIFY(std::none_of(t->main.ReportLines().begin(), t->main.ReportLines().end(),
                             [](const std::string& l) { return l.find("names") != l.npos; }));

        t->OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t->Run());
        QVERIFY(t->main.Ui().lbRunWarning->isHidden());

        // The names of a CSV table are its cells, not the line as a whole.
        t->OpenData(CopyExample(dir_, "cars.csv"));
        t->OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t->Run());
        QVERIFY(t->main.FoundAssociations());
        QVERIFY2(t->main.Ui().lbRunWarning->isHidden(),
                 qPrintable(t->main.Ui().lbRunWarning->text()));
    }

    // Low and High refuse what is no number, and a Low above High, at the
    // fields; OK without an edit writes the context back as it was.
    void contextRefusesNonNumbersAndKeepsUnedited()
    {
        auto t = Cars();
        t->LoadEditor();
        const QString line = QStringLiteral("weight: 1: [1613, 5140.000]");
        t->editor.SetMemoLine(3, line);
        TFormAnalytic& a = t->analytic;
        QVERIFY(t->PrepareContext(3));
        QCOMPARE(a.EditLo->text(), QStringLiteral("1613"));
        a.EditLo->setText(QStringLiteral("3E3x"));
        QVERIFY(!a.BtnContextOK->isEnabled());
        QCOMPARE(a.lbContextError->text(), QStringLiteral("Low is not a number."));
        a.EditLo->setText(QStringLiteral("6000"));
        QVERIFY(!a.BtnContextOK->isEnabled());
        QCOMPARE(a.lbContextError->text(), QStringLiteral("Low is above High."));
        a.EditLo->setText(QStringLiteral("1613"));
        QVERIFY(a.BtnContextOK->isEnabled());
        QVERIFY(a.lbContextError->text().isEmpty());

        // Through the editor: OK with nothing edited leaves the line as it was.
        t->editor.MemoVariables->setTextCursor(
            QTextCursor(t->editor.MemoVariables->document()->findBlockByNumber(3)));
        QTimer::singleShot(0, &a, [&a] { a.BtnContextOK->click(); });
        t->editor.btnEditContext->click();
        QCOMPARE(t->editor.MemoLine(3), line);
    }

    // Start right after Stop is covered by the window test that holds the
    // stopped run (restartRightAfterStopDoesNotBlock).

    // The editor asks before it drops typed changes, and before a save
    // replaces a read-only file; so do the window's saves.
    void editsAndReadOnlyFilesNeedTheUsersWord()
    {
        auto t = Cars();
        const QString vars = t->main.VarFilePath();
        const QByteArray original = ReadFile(vars);
        t->LoadEditor();
        t->editor.show();
        QTest::keyClick(&t->editor, Qt::Key_Escape); // nothing typed: no question
        QVERIFY(!t->editor.isVisible());
        QVERIFY(t->chooser.questions.isEmpty());

        t->LoadEditor();
        t->editor.show();
        t->editor.SetMemoLine(0, QStringLiteral("cylinders: 0: [3, 8]"));
        QTest::keyClick(&t->editor, Qt::Key_Escape); // answered no
        QCOMPARE(t->chooser.questions.size(), 1);
        QVERIFY(t->editor.isVisible());
        t->chooser.confirms.push_back(true);
        t->editor.btCancel->click();
        QVERIFY(!t->editor.isVisible());
        QCOMPARE(ReadFile(vars), original);

        QFile::setPermissions(vars, QFileDevice::ReadOwner);
        t->LoadEditor();
        t->editor.show();
        t->editor.SetMemoLine(0, QStringLiteral("cylinders: 0: [3, 8]"));
        t->editor.btSave->click(); // answered no
        QCOMPARE(t->chooser.questions.size(), 3);
        QVERIFY(t->chooser.questions.last().contains(QStringLiteral("read-only")));
        QVERIFY(t->editor.isVisible());
        QCOMPARE(ReadFile(vars), original);
        t->chooser.confirms.push_back(true);
        t->editor.btSave->click();
        QVERIFY(!t->editor.isVisible());
        QVERIFY(ReadFile(vars).startsWith("cylinders: 0: [3, 8]\n"));

        QFile::setPermissions(vars, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(t->Run());
        const QString info = WriteFile(Path("kept.inf"), "kept\r\n");
        QFile::setPermissions(info, QFileDevice::ReadOwner);
        t->chooser.answers.push_back(info);
        t->main.btSaveInfoClick();
        QCOMPARE(t->chooser.questions.size(), 5); // the second save asked again
        QCOMPARE(ReadFile(info), QByteArray("kept\r\n"));
    }

    // The report names the files and settings that produced it, is marked
    // when other files are opened, and is saved under its own run's name; a
    // file deleted meanwhile leaves no path in its label.
    void staleReportIsMarked()
    {
        auto t = Cars();
        QVERIFY(t->Run());
        QCOMPARE(t->main.Ui().lbReportSource->text(),
                 QStringLiteral("Report of data cars.dat, variables cars.var; Linguistic, "
                                "Implicational, range All, r=0.005, gamma=0.2"));
        QCOMPARE(t->Memo().first(), QStringLiteral("Initializing ..."));
        QCOMPARE(qsizetype(t->main.ReportLines().size()), t->Memo().size());

        const QString other = WriteFile(Path("other.dat"), ReadFile(t->main.DataFilePath()));
        t->OpenData(other);
        QVERIFY(t->main.ReportStale());
        QVERIFY(t->main.Ui().lbReportSource->text().startsWith(QStringLiteral("Earlier report")));
        t->chooser.answers.push_back(std::nullopt);
        t->main.btSaveInfoClick();
        QCOMPARE(t->chooser.asked.back().fileName, QStringLiteral("cars.inf"));

        QFile::remove(other);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&t->main, &activate);
        QCOMPARE(t->main.Ui().lbFileName->text(), QStringLiteral("not opened"));
    }

    // A long run shows how far it has come in the status bar.
    void longRunShowsProgress()
    {
        QByteArray text = "a b c d\n";
        QRandomGenerator random(3);
        for (int i = 0; i < 60000; ++i)
            text += QByteArray::number(random.bounded(1000)) + ' ' +
                    QByteArray::number(random.bounded(1000)) + ' ' +
                    QByteArray::number(random.bounded(1000)) + ' ' +
                    QByteArray::number(random.bounded(1000)) + '\n';
        TestWindows t;
        t.OpenData(WriteFile(Path("long.dat"), text));
        t.OpenVariables(WriteFile(Path("long.var"), "a: 1: [0, 999]\nb: 1: [0, 999]\n"
                                                    "c: 1: [0, 999]\nd: 2: [0, 999]\n"));
        int highest = 0;
        bool shownWhileRunning = false;
        connect(t.main.Ui().ProgressRun, &QProgressBar::valueChanged, &t.main, [&](int value) {
            highest = std::max(highest, value);
            shownWhileRunning = shownWhileRunning || !t.main.Ui().ProgressRun->isHidden();
        });
        QVERIFY(t.Run(120000));
        QVERIFY(highest > 0);
        QVERIFY(shownWhileRunning);
        QVERIFY(t.main.Ui().ProgressRun->isHidden());
    }

    // A data file the run cannot use: the report lines stay as they are; the
    // line and the reason are shown above the report and in a message.
    void dataFaultsGiveLineAndReason_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no number") << QByteArray("x y\n1 2\n\n3 abc\n")
                                   << "line 4: the value \"abc\" in column 2 is no decimal number";
        QTest::newRow("short record") << QByteArray("# a comment\nx y\n1 2\n3\n")
                                      << "line 4: 1 values where the names line has 2 columns";
    }
    void dataFaultsGiveLineAndReason()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        TestWindows t;
        t.OpenData(WriteFile(Path("faulty.dat"), data));
        t.OpenVariables(WriteFile(Path("faulty.var"), "x: 1: [0, 5]\ny: 2: [0, 5]\n"));
        QVERIFY(t.Run());
        QCOMPARE(t.Memo(), QStringList({"Initializing ...", "Error reading data"}));
        QCOMPARE(t.main.LastOutcome().end, RunEnd::CheckFailed);
        QCOMPARE(t.main.LastOutcome().check.field, RunField::DataFile);
        QCOMPARE(t.chooser.warnings.size(), 1);
        QVERIFY2(t.chooser.warnings[0].contains(reason), qPrintable(t.chooser.warnings[0]));
        QVERIFY(t.main.Ui().lbRunWarning->text().contains(reason));
    }

    // The rule bases beside the data could not be written: the run completed,
    // its report stands whole, and the reason is in the message bar and a
    // message, as the command line gives it; the earlier file is kept.
    void failedSaveBesideDataGivesReason()
    {
        auto t = Cars();
        const QString dir = QFileInfo(t->main.DataFilePath()).absolutePath();
        QFile::remove(dir + "/cars2.rb"); // from an earlier run
        WriteFile(dir + "/cars.rb", "earlier\n");
        QVERIFY(QFile::link(dir + "/nowhere/x.rb", dir + "/cars2.rb"));
        QVERIFY(t->Run());
        QCOMPARE(t->main.LastOutcome().end, RunEnd::Completed);
        QVERIFY(t->Memo().last().startsWith(QStringLiteral("Number of tested hypotheses: ")));
        QVERIFY(t->main.FoundAssociations());
        const QString reason = QStringLiteral("The rule bases beside the data were not written: ");
        QCOMPARE(t->chooser.warnings.size(), 1);
        QVERIFY2(t->chooser.warnings[0].startsWith(reason), qPrintable(t->chooser.warnings[0]));
        QVERIFY2(t->chooser.warnings[0].contains(QStringLiteral("cars2.rb")),
                 qPrintable(t->chooser.warnings[0]));
        QVERIFY(!t->main.Ui().MessageBar->isHidden());
        QVERIFY(t->main.Ui().lbRunWarning->text().contains(reason));
        QCOMPARE(ReadFile(dir + "/cars.rb"), QByteArray("earlier\n"));
        QFile::remove(dir + "/cars2.rb");
        QFile::remove(dir + "/cars.rb");
    }

    // A rejected parameter field is marked until it is edited.
    void rejectedFieldIsMarked()
    {
        auto t = Cars();
        t->main.Ui().edGammaParam->setText(QStringLiteral("1.5"));
        QVERIFY(t->Run());
        QVERIFY(t->main.Ui().edGammaParam->property("rejected").toBool());
        QVERIFY(!t->main.Ui().edRParam->property("rejected").toBool());
        QTest::keyClick(t->main.Ui().edGammaParam, Qt::Key_Backspace);
        QVERIFY(!t->main.Ui().edGammaParam->property("rejected").toBool());
    }

    // Mnemonics are unique, Return starts a run, the partition list takes no
    // typed text, the quantifier's longest item fits, the context dialog has
    // a title, and the histogram reads at 999 intervals and on a constant column.
    void smallOnes()
    {
        auto t = Cars();
        TFormMain& w = t->main;
        std::set<QChar> keys;
        QStringList captions;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            captions.append(b->text());
        for (QMenu* m : {w.Ui().mnFile, w.Ui().mnRun, w.Ui().mnHelp})
            captions.append(m->title());
        for (const QString& caption : captions) {
            const qsizetype amp = caption.indexOf('&');
            if (amp >= 0 && amp + 1 < caption.size())
                QVERIFY2(keys.insert(caption[amp + 1].toLower()).second, qPrintable(caption));
        }

        QSignalSpy finished(&w, &TFormMain::runFinished);
        QTest::keyClick(w.Ui().edRParam, Qt::Key_Return);
        QVERIFY(finished.wait(60000));
        QVERIFY(t->Memo().last().startsWith(QStringLiteral("Number of tested hypotheses: ")));

        QVERIFY(!w.Ui().cbTypeOfCover->isEditable());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Ui().cbQuantifier->width() >= w.Ui().cbQuantifier->sizeHint().width());
        QCOMPARE(t->analytic.objectName(), QStringLiteral("FormAnalytic"));
        QVERIFY(t->analytic.windowTitle() != QStringLiteral("FormAnalytic"));

        t->LoadEditor();
        QVERIFY(t->PrepareContext(3));
        t->analytic.CPrecHisto->setValue(999);
        for (QAbstractSeries* s : t->analytic.ChartHistogram->series())
            if (auto* scatter = qobject_cast<QScatterSeries*>(s))
                QVERIFY(!scatter->pointLabelsVisible());

        TestWindows c;
        c.OpenData(WriteFile(Path("constant.dat"), "x y\n5 1\n5 2\n5 3\n"));
        c.OpenVariables(WriteFile(Path("constant.var"), "x: 1: [5, 5]\ny: 2: [1, 3]\n"));
        c.LoadEditor();
        QVERIFY(c.PrepareContext(0));
        QCOMPARE(c.analytic.recordsOutside, 0);
    }

    // Menus with their shortcuts, tooltips, dropped files, CSV in the open
    // dialog, and settings remembered in a scratch place.
    void desktopConventions()
    {
        QVERIFY(!QSettings().fileName().startsWith(QDir::homePath()));
        const QString data = CopyExample(dir_, "cars.dat");
        const QString vars = CopyExample(dir_, "cars.var");
        {
            TestWindows t;
            TFormMain& w = t.main;
            const struct {
                QAction* action;
                QKeySequence keys;
            } shortcuts[] = {{w.Ui().actOpenData, QKeySequence(Qt::CTRL | Qt::Key_O)},
                             {w.Ui().actSaveAssocs, QKeySequence(Qt::CTRL | Qt::Key_S)},
                             {w.Ui().actStart, QKeySequence(Qt::Key_F5)},
                             {w.Ui().actStop, QKeySequence(Qt::Key_Escape)},
                             {w.Ui().actManual, QKeySequence(Qt::Key_F1)},
                             {w.Ui().actQuit, QKeySequence(Qt::CTRL | Qt::Key_Q)}};
            for (const auto& s : shortcuts)
                QCOMPARE(s.action->shortcut(), s.keys);
            QVERIFY(w.findChild<QAction*>(QStringLiteral("actExportRules")));
            QVERIFY(w.findChild<QAction*>(QStringLiteral("actPredict")));
            for (QLineEdit* field :
                 {w.Ui().edRParam, w.Ui().edGammaParam, w.Ui().edAlphaParam, w.Ui().edGammaFTParam})
                QVERIFY(!field->toolTip().isEmpty());
            QVERIFY(w.OpenDataDialog().NameFilter().contains(QStringLiteral("*.csv")));

            QVERIFY(w.acceptDrops());
            for (const QString& path : {data, vars}) {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(path)});
                QVERIFY(w.OpenDropped(&mime));
            }
            QCOMPARE(w.DataFilePath(), data);
            QCOMPARE(w.VarFilePath(), vars);
            QVERIFY(w.Ui().actStart->isEnabled());

            w.Ui().cbQuantifier->setCurrentIndex(2);
            w.cbQuantifierChange();
            w.Ui().edRParam->setText(QStringLiteral("0.01"));
            w.resize(900, 520);
            w.close();
        }
        TFormMain again;
        QCOMPARE(again.Ui().cbQuantifier->currentIndex(), 2);
        QVERIFY(again.Ui().edGammaParam->isHidden());
        QCOMPARE(again.Ui().edRParam->text(), QStringLiteral("0.01"));
        QCOMPARE(again.RecentFiles().value(0), data);
        QCOMPARE(again.OpenDataDialog().initialDir, dir_.path());
        QCOMPARE(again.size(), QSize(900, 520));
    }

    // A failed or stopped run offers nothing of the run before it, and says
    // what became of it.
    void failedOrStoppedRunOffersNoEarlierResult()
    {
        auto t = Cars();
        TFormMain& w = t->main;
        QVERIFY(t->Run());
        QVERIFY(w.FoundAssociations());
        QVERIFY(w.Ui().RuleBrowser->Model().rowCount() > 0);

        w.Ui().edRParam->setText(QStringLiteral("abc"));
        QVERIFY(t->Run());
        QCOMPARE(t->Memo(), QStringList({"Initializing ...", "Wrong r parameter"}));
        QVERIFY(!w.FoundAssociations());
        QCOMPARE(w.Ui().RuleBrowser->Model().rowCount(), 0);
        QCOMPARE(w.Ui().RuleBrowser->PlottedRules().size(), std::size_t(0));
        for (QWidget* save :
             {(QWidget*)w.Ui().btSaveAssociations, (QWidget*)w.Ui().RuleBrowser->btExportRules})
            QVERIFY(!save->isEnabled());
        QVERIFY(!w.Ui().actSaveAssocs->isEnabled() && !w.Ui().actExportRules->isEnabled());
        QVERIFY(w.Ui().edRParam->property("rejected").toBool());

        w.Ui().edRParam->setText(QStringLiteral("0.005"));
        QVERIFY(t->Run());
        QVERIFY(w.FoundAssociations());
        auto gate = t->HoldRunsAt(2, true);
        w.Ui().btStart->click();
        QVERIFY(!w.FoundAssociations()); // gone as the new run starts
        QTRY_VERIFY(gate->reached);
        w.Ui().actStop->trigger();
        QCOMPARE(t->Memo().last(), QStringLiteral("The run was stopped."));
        QCOMPARE(w.Ui().StatusPanel0->text(), QStringLiteral("Stopped"));
        QVERIFY(!w.Ui().btSaveAssociations->isEnabled());
        QTRY_COMPARE(w.Runs().LiveWorkers(), 0);
    }

    // A CSV table that cannot be read: Open Variables with a new name leaves
    // the report, the method and the saves alone and says why in a message;
    // a run on it names the line like a .dat fault does.
    void unreadableCsvIsExplained()
    {
        auto t = Cars();
        TFormMain& w = t->main;
        QVERIFY(t->Run());
        const QStringList report = t->Memo();
        w.Ui().cbMethod->setCurrentIndex(0);
        w.cbMethodChange();
        const QString csv = WriteFile(Path("quote.csv"), "x,y\n1,2\n\"3,4\n5,6\n");
        t->OpenData(csv);
        t->chooser.warnings.clear();
        t->OpenVariables(Path("quote-new.var"));
        QCOMPARE(t->Memo(), report);
        QCOMPARE(w.Ui().cbMethod->currentIndex(), 0);
        QVERIFY(!w.Ui().btSaveInfo->isEnabled());
        QVERIFY(!QFileInfo::exists(Path("quote-new.var")));
        QCOMPARE(t->chooser.warnings.size(), 1);
        QVERIFY2(t->chooser.warnings[0].contains(QStringLiteral("line 3")),
                 qPrintable(t->chooser.warnings[0]));
        QVERIFY(!w.Ui().MessageBar->isHidden());
        QVERIFY(w.Ui().MessageBar->Messages().contains(t->chooser.warnings[0]));
        w.Ui().MessageBar->btDismiss->click();
        QVERIFY(w.Ui().MessageBar->isHidden());

        t->OpenVariables(WriteFile(Path("quote.var"), "x: 1: [0, 5]\ny: 2: [0, 9]\n"));
        t->chooser.warnings.clear();
        QVERIFY(t->Run());
        QCOMPARE(t->chooser.warnings.size(), 1);
        QVERIFY2(t->chooser.warnings[0].contains(QStringLiteral("line 3")),
                 qPrintable(t->chooser.warnings[0]));
        QVERIFY(!w.Ui().lbRunWarning->isHidden());
        QVERIFY(w.Ui().lbRunWarning->text().contains(QStringLiteral("line 3")));
    }

    // Max. length and the symmetrical quantifier: the fields shown, the run
    // line, the settings, the mark on a bad value and Return.
    void maxLengthAndSymmetricalQuantifier()
    {
        const QString data = CopyExample(dir_, "cars.dat");
        const QString vars = CopyExample(dir_, "cars.var");
        {
            TestWindows t;
            TFormMain& w = t.main;
            w.Ui().cbQuantifier->setCurrentIndex(2);
            w.cbQuantifierChange();
            w.OpenFiles(data, vars);
            QVERIFY(w.Ui().edGammaParam->isHidden());
            t.OpenVariables(vars);
            QVERIFY(w.Ui().edGammaParam->isHidden() && w.Ui().lbGamma->isHidden());
            w.Ui().edMaxLength->setText(QStringLiteral("2"));
            QSignalSpy finished(&w, &TFormMain::runFinished);
            QTest::keyClick(w.Ui().edMaxLength, Qt::Key_Return);
            QVERIFY(finished.wait(60000));
            const QString line = w.Ui().lbReportSource->text();
            QVERIFY2(!line.contains(QStringLiteral("gamma")), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("max. length 2")), qPrintable(line));

            w.Ui().edMaxLength->setText(QStringLiteral("x"));
            QVERIFY(t.Run());
            QVERIFY(w.Ui().edMaxLength->property("rejected").toBool());
            QTest::keyClick(w.Ui().edMaxLength, Qt::Key_Backspace);
            QVERIFY(!w.Ui().edMaxLength->property("rejected").toBool());
            w.Ui().edMaxLength->setText(QStringLiteral("3"));
            w.close();
        }
        TFormMain again;
        QCOMPARE(again.Ui().edMaxLength->text(), QStringLiteral("3"));
        QVERIFY(again.Ui().edGammaParam->isHidden());
    }

    // The evidence options beside Max. length: given to the run, named in the
    // run line, refused and marked field by field like the others, hidden for
    // the F-transform, remembered.
    void significanceOptions()
    {
        const QString data = CopyExample(dir_, "cars.dat");
        const QString vars = CopyExample(dir_, "cars.var");
        {
            TestWindows t;
            TFormMain& w = t.main;
            w.OpenFiles(data, vars);
            QVERIFY(!w.Ui().pnSignificance->isHidden());
            QCOMPARE(w.CollectParams().correctionIndex, 0); // as without the options
            w.Ui().edMaxLength->setText(QStringLiteral("2"));
            w.Ui().cbCorrection->setCurrentIndex(3);
            w.Ui().edLevel->setText(QStringLiteral("0.01"));
            w.Ui().chPruneUnproductive->setChecked(true);
            const MiningParams params = w.CollectParams();
            QCOMPARE(params.correctionIndex, 3);
            QCOMPARE(params.levelText, std::string("0.01"));
            QVERIFY(params.pruneUnproductive);
            QSignalSpy finished(&w, &TFormMain::runFinished);
            QTest::keyClick(w.Ui().edLevel, Qt::Key_Return);
            QVERIFY(finished.wait(60000));
            QCOMPARE(w.LastOutcome().end, RunEnd::Completed);
            const QStringList memo = t.Memo();
            QVERIFY2(std::any_of(memo.begin(), memo.end(),
                                 [](const QString& l) {
                                     return l.startsWith(QStringLiteral(
                                         "Multiple testing: correction Benjamini-Hochberg (fdr), "
                                         "alpha=0.0100, hypotheses m="));
                                 }),
                     qPrintable(memo.join('\n')));
            const QString line = w.Ui().lbReportSource->text();
            QVERIFY2(line.contains(QStringLiteral("correction FDR, alpha 0.01, unproductive rules "
                                                  "pruned")),
                     qPrintable(line));

            // Each wrong field is marked, not only the first; the others are not.
            const struct {
                QLineEdit* field;
                const char* text;
                const char* line;
            } wrong[] = {{w.Ui().edLevel, "1.5", "Wrong alpha parameter"},
                         {w.Ui().edHoldout, "1", "Wrong holdout parameter"},
                         {w.Ui().edSeed, "-3", "Wrong seed parameter"}};
            for (const auto& c : wrong) {
                w.Ui().edLevel->setText(QStringLiteral("0.01"));
                w.Ui().edHoldout->setText(QStringLiteral("0.3"));
                w.Ui().edSeed->setText(QStringLiteral("4"));
                c.field->setText(QString::fromLatin1(c.text));
                w.Ui().edRParam->setText(QStringLiteral("2"));
                QVERIFY(t.Run());
                QCOMPARE(w.LastOutcome().end, RunEnd::CheckFailed);
                QVERIFY2(t.Memo().contains(QString::fromLatin1(c.line)), c.line);
                QVERIFY(w.Ui().edRParam->property("rejected").toBool());
                for (QLineEdit* field : {w.Ui().edLevel, w.Ui().edHoldout, w.Ui().edSeed})
                    QCOMPARE(field->property("rejected").toBool(), field == c.field);
                QTest::keyClick(c.field, Qt::Key_Backspace);
                QVERIFY(!c.field->property("rejected").toBool());
                w.Ui().edRParam->setText(QStringLiteral("0.005"));
            }
            w.Ui().edSeed->setText(QStringLiteral("4"));

            w.Ui().cbMethod->setCurrentIndex(1);
            w.cbMethodChange();
            QVERIFY(w.Ui().pnSignificance->isHidden());
            QCOMPARE(w.CollectParams().correctionIndex, 0);
            QVERIFY(w.CollectParams().holdoutText.empty());
            w.Ui().cbMethod->setCurrentIndex(0);
            w.cbMethodChange();
            w.close();
        }
        TFormMain again;
        QCOMPARE(again.Ui().cbCorrection->currentIndex(), 3);
        QCOMPARE(again.Ui().edLevel->text(), QStringLiteral("0.01"));
        QVERIFY(again.Ui().chPruneUnproductive->isChecked());
        QCOMPARE(again.Ui().edHoldout->text(), QStringLiteral("0.3"));
        QCOMPARE(again.Ui().edSeed->text(), QStringLiteral("4"));
    }

    // The context dialog redraws the partition for a new node count at once;
    // the rule browser of an F-transform run speaks of cells.
    void partitionFollowsNodeCount()
    {
        auto t = Cars("cars-ft.var");
        QCOMPARE(t->main.Ui().cbMethod->currentIndex(), 1);
        t->LoadEditor();
        int antecedent = -1;
        for (int line = 0; line < 8 && antecedent < 0; ++line)
            if (t->editor.MemoLine(line).contains(QStringLiteral(": 5:")))
                antecedent = line;
        QVERIFY(antecedent >= 0);
        QVERIFY(t->PrepareContext(antecedent));
        QCOMPARE(t->analytic.shapeNames.size(), 5);
        t->analytic.CSpinNodes->setValue(7);
        QCOMPARE(t->analytic.shapeNames.size(), 7);
        QVERIFY(t->Run());
        QVERIFY(t->main.Ui().RuleBrowser->lbFourFold->text().contains(QStringLiteral("cell")));
        QVERIFY(
            !t->main.Ui().RuleBrowser->lbFourFold->text().contains(QStringLiteral("four-fold")));
    }

    // Help shows the manual inside the program, with no PDF viewer needed.
    void helpShowsTheManual()
    {
        TestWindows t;
        t.main.Ui().actManual->trigger();
        auto* manual = t.main.findChild<TManualWindow*>();
        QVERIFY(manual);
        QVERIFY(manual->isVisible());
        QVERIFY(manual->Loaded());
        QVERIFY(manual->tbManual->toPlainText().contains(QStringLiteral("Lingmine")));
        QVERIFY(manual->tbManual->toPlainText().size() > 10000);
    }

    // Drops take tables and variable files only; Open Data offers .tsv and
    // every file; a recent file comes back with its variable file.
    void dropsAndRecentFiles()
    {
        const QString data = CopyExample(dir_, "cars.dat");
        const QString vars = CopyExample(dir_, "cars.var");
        const QString tsv = WriteFile(Path("small.tsv"), "x\ty\n1\t2\n3\t4\n");
        const QString fcl = WriteFile(Path("rules.fcl"), "FUNCTION_BLOCK x\nEND_FUNCTION_BLOCK\n");
        TestWindows t;
        TFormMain& w = t.main;
        QVERIFY(w.OpenDataDialog().NameFilter().contains(QStringLiteral("*.tsv")));
        QVERIFY(w.OpenDataDialog().NameFilter().contains(QStringLiteral("All files (*)")));
        const struct {
            QString path;
            bool taken;
            QString dataAfter;
        } drops[] = {{fcl, false, QString()}, {tsv, true, tsv}, {data, true, data}};
        for (const auto& drop : drops) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(drop.path)});
            QCOMPARE(w.OpenDropped(&mime), drop.taken);
            QCOMPARE(w.DataFilePath(), drop.dataAfter);
        }
        QVERIFY(t.chooser.warnings.value(0).contains(QStringLiteral("rules.fcl")));

        t.OpenVariables(vars);
        t.OpenData(tsv);
        QVERIFY(w.VarFilePath().isEmpty());
        QAction* cars = nullptr;
        for (QAction* a : w.Ui().mnRecent->actions())
            if (a->data().toString() == data)
                cars = a;
        QVERIFY(cars);
        cars->trigger();
        QCOMPARE(w.DataFilePath(), data);
        QCOMPARE(w.VarFilePath(), vars);
        QVERIFY(w.Ui().actStart->isEnabled());
    }
};

QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
