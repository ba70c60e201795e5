// The window against files that are not what they seem, saves that cannot be
// made, and runs started, stopped and abandoned in quick succession.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "fuzzy/rule_base.h"
#include "test_support.h"

namespace {

// Unblocks whoever waits in opening a named pipe for reading, should the
// window try: after a grace period it opens the pipe for writing and closes
// it, so that a hang shows as a failed check instead of a stuck test.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString& path) : path_(QFile::encodeName(path).toStdString())
    {
        thread_ = std::thread([this] {
            for (int i = 0; i < 100 && !done_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (done_)
                return;
            fired_ = true;
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~PipeWatchdog() { Finish(); }
    // True when the window was caught waiting on the pipe.
    bool Finish()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// A generated table: long enough that a run can be caught in every phase.
QByteArray GeneratedData(int records)
{
    QByteArray text = "a b c d\n";
    QRandomGenerator random(11);
    text.reserve(records * 16);
    for (int i = 0; i < records; ++i) {
        for (int c = 0; c < 4; ++c) {
            text += QByteArray::number(random.bounded(1000));
            text += c < 3 ? ' ' : '\n';
        }
    }
    return text;
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

class RobustnessTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/lm-robust-XXXXXX")};

    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

private slots:
    // A variable file path that names a folder, a named pipe or a path
    // through a regular file: no default file can be written there, the
    // window says so and stays usable, the method stays, nothing is
    // replaced, and a pipe is never opened (that would freeze the window).
    void variablePathsThatAreNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("through a regular file") << "through";
    }
    void variablePathsThatAreNoFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir(dir_.filePath(QStringLiteral("vars-XXXXXX")));
        const QString data = WriteFile(dir.filePath("d.dat"), "p q\n0 0\n100 100\n0 100\n");
        QString vars = dir.filePath("v.var");
        if (kind == "folder") {
            QVERIFY(QDir().mkdir(vars));
            WriteFile(vars + "/keep", "mine\n");
        } else if (kind == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(vars).constData(), 0600), 0);
        } else {
            vars = data + "/v.var";
        }

        for (bool fromCommandLine : {false, true}) {
            TestWindows t;
            TFormMain& w = t.main;
            w.Ui().cbMethod->setCurrentIndex(1);
            w.cbMethodChange();
            PipeWatchdog watchdog(vars);
            if (fromCommandLine) {
                w.OpenFiles(data, vars);
            } else {
                t.OpenData(data);
                t.OpenVariables(vars);
            }
            QVERIFY2(!watchdog.Finish(), "the window waited on a named pipe");
            QCOMPARE(t.chooser.warnings.size(), 1);
            QVERIFY(t.chooser.warnings[0].contains(QStringLiteral("could not be written")));
            QCOMPARE(w.Ui().cbMethod->currentIndex(), 1);
            QVERIFY(!w.Ui().btStart->isEnabled());
            QVERIFY(!w.Ui().btEditVariables->isEnabled());
        }
        if (kind == "folder")
            QCOMPARE(ReadFile(vars + "/keep"), QByteArray("mine\n"));
        if (kind == "pipe") {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(vars).constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        }
        QCOMPARE(ReadFile(data), QByteArray("p q\n0 0\n100 100\n0 100\n"));
    }

    // Saves onto a folder or through a regular file fail with a warning and
    // leave what was there; the held result and the report stay for a
    // second try. (These hold for every user, root included.)
    void savesThatCannotBeMade()
    {
        TestWindows t;
        TFormMain& w = t.main;
        t.OpenData(CopyExample(dir_, "cars.dat"));
        t.OpenVariables(CopyExample(dir_, "cars.var"));
        QVERIFY(t.Run());
        QVERIFY(w.FoundAssociations() != nullptr);
        const QStringList report = t.Memo();

        const QString folder = Path("saves.out");
        QDir().mkpath(folder);
        WriteFile(folder + "/keep", "mine\n");
        const QString plain = WriteFile(Path("plain"), "plain\n");
        int warnings = 0;
        for (const QString& target : {folder, plain + "/found.rb"}) {
            t.chooser.answers.push_back(target);
            w.btSaveAssociationsClick();
            QCOMPARE(t.chooser.warnings.size(), ++warnings);
            t.chooser.answers.push_back(target);
            w.btSaveInfoClick();
            QCOMPARE(t.chooser.warnings.size(), ++warnings);
        }
        QCOMPARE(ReadFile(folder + "/keep"), QByteArray("mine\n"));
        QCOMPARE(ReadFile(plain), QByteArray("plain\n"));
        QVERIFY(w.FoundAssociations() != nullptr);
        QVERIFY(w.Ui().btSaveAssociations->isEnabled());
        QCOMPARE(t.Memo(), report);

        const QString saved = Path("saved-assoc.rb");
        t.chooser.answers.push_back(saved);
        w.btSaveAssociationsClick();
        QCOMPARE(t.chooser.warnings.size(), warnings);
        QVERIFY(ReadFile(saved).contains("DataFile: "));
    }

    // Permission bits: an unreadable data file, a read-only folder for the
    // rule bases, the default variable file and the saves. Root passes
    // permission bits, so these cannot be shown when the tests run as root.
    void permissionBits()
    {
        if (RunningAsRoot())
            QSKIP("permission bits do not stop root");
        QTemporaryDir dir(dir_.filePath(QStringLiteral("perm-XXXXXX")));
        const QString data = dir.filePath("cars.dat");
        QFile::copy(ExampleFile("cars.dat"), data);
        const QString vars = dir.filePath("cars.var");
        QFile::copy(ExampleFile("cars.var"), vars);
        const QByteArray earlierInfo = "earlier report\r\n";
        const QString info = WriteFile(dir.filePath("cars.inf"), earlierInfo);
        const QByteArray varsBefore = ReadFile(vars);

        // Unreadable data: the default variable file cannot be made from it
        // and a run ends at its first reading.
        QFile::setPermissions(data, QFileDevice::WriteOwner);
        {
            TestWindows t;
            t.OpenData(data);
            t.OpenVariables(dir.filePath("fresh.var"));
            QVERIFY(t.chooser.warnings.value(0).contains(
                QStringLiteral("fresh.var could not be written")));
            QVERIFY(!QFileInfo::exists(dir.filePath("fresh.var")));
            t.OpenVariables(vars);
            QVERIFY(t.Run());
            QCOMPARE(t.Memo(), QStringList({QStringLiteral("Initializing ..."),
                                            QStringLiteral("Error opening file with data.")}));
        }
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // A read-only folder: the run completes without its rule bases (not
        // reported), no default file appears, saves warn and keep the old file.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        {
            TestWindows t;
            TFormMain& w = t.main;
            t.OpenData(data);
            t.OpenVariables(dir.filePath("fresh.var"));
            QCOMPARE(t.chooser.warnings.size(), 1);
            QVERIFY(!QFileInfo::exists(dir.filePath("fresh.var")));
            t.OpenVariables(vars);
            QVERIFY(t.Run());
            QVERIFY(t.Memo().last().startsWith(QStringLiteral("Number of tested hypotheses: ")));
            QVERIFY(!QFileInfo::exists(dir.filePath("cars.rb")));
            QVERIFY(!QFileInfo::exists(dir.filePath("cars2.rb")));
            t.chooser.answers.push_back(info);
            w.btSaveInfoClick();
            t.chooser.answers.push_back(dir.filePath("cars-assoc.rb"));
            w.btSaveAssociationsClick();
            QCOMPARE(t.chooser.warnings.size(), 3);
            QCOMPARE(ReadFile(info), earlierInfo);
            QVERIFY(!QFileInfo::exists(dir.filePath("cars-assoc.rb")));

            // The editor keeps its text after a failed save.
            t.LoadEditor();
            t.editor.show();
            t.editor.SetMemoLine(0, QStringLiteral("cylinders: 0: [3.000, 8.000]"));
            t.editor.btSave->click();
            QCOMPARE(t.chooser.warnings.size(), 4);
            QVERIFY(t.editor.isVisible());
            QCOMPARE(t.editor.MemoLine(0), QStringLiteral("cylinders: 0: [3.000, 8.000]"));
            t.editor.hide();
        }
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QCOMPARE(ReadFile(vars), varsBefore);
    }

    // The context dialog reads the data itself: odd values and contexts give
    // a histogram in which every record is either binned or counted outside;
    // a file it cannot use, or a line beyond the data's columns, opens nothing.
    void contextDialogOnOddData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("vars");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("opens");
        const QByteArray v01 = "x: 1: [0, 1]\ny: 2: [0, 1]\n";
        QTest::newRow("extreme values")
            << QByteArray("x y\n1e35 1\n-1e35 2\n0 3\n")
            << QByteArray("x: 1: [-1e35, 1e35]\ny: 2: [1, 3]\n") << 0 << true;
        QTest::newRow("constant column") << QByteArray("x y\n5 1\n5 2\n")
                                         << QByteArray("x: 1: [5, 5]\ny: 2: [1, 2]\n") << 0 << true;
        QTest::newRow("reversed context")
            << QByteArray("x y\n5 1\n7 2\n") << QByteArray("x: 1: [10, 0]\ny: 2: [1, 2]\n") << 0
            << true;
        QTest::newRow("subnormal context")
            << QByteArray("x y\n5 1\n7 2\n") << QByteArray("x: 1: [1e-40, 2e-40]\ny: 2: [1, 2]\n")
            << 0 << true;
        QTest::newRow("unreadable context")
            << QByteArray("x y\n5 1\n7 2\n") << QByteArray("x: 1: [nan, inf]\ny: 2: [1, 2]\n") << 0
            << true;
        QTest::newRow("names only") << QByteArray("x y\n") << v01 << 1 << true;
        QTest::newRow("line beyond the columns") << QByteArray("x y\n1 2\n") << v01 << 2 << false;
        QTest::newRow("malformed data") << QByteArray("x y\n1\n") << v01 << 0 << false;
        QTest::newRow("NUL in the data") << QByteArray("x y\n1 2\n\0", 9) << v01 << 0 << false;
    }
    void contextDialogOnOddData()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, vars);
        QFETCH(int, line);
        QFETCH(bool, opens);
        QTemporaryDir dir(dir_.filePath(QStringLiteral("context-XXXXXX")));
        TestWindows t;
        t.OpenData(WriteFile(dir.filePath("d.dat"), data));
        t.OpenVariables(WriteFile(dir.filePath("d.var"), vars));
        t.LoadEditor();
        TFormAnalytic& a = t.analytic;
        QCOMPARE(t.PrepareContext(line), opens);
        if (!opens)
            return;
        int binned = 0;
        for (int b = 0; b <= a.intervals; ++b)
            binned += a.binCounts[std::size_t(b)];
        QCOMPARE(binned + a.recordsOutside + a.recordsMissing, a.dataShape.records);
    }

    // Start, Stop, Start again and close the window during a run, many times
    // and at random points of the run, with both methods. A stopped run adds
    // nothing; a run let finish ends with its closing line; the address
    // sanitizer watches the worker threads that outlive their Stop.
    void startStopRestartAndClose()
    {
        const QString data = WriteFile(Path("cycle.dat"), GeneratedData(60000));
        const QString linguistic =
            WriteFile(Path("cycle.var"), "a: 1: [0, 999]\nb: 1: [0, 999]\nc: 0: [0, 999]\n"
                                         "d: 2: [0, 999]\n");
        const QString ftransform =
            WriteFile(Path("cycle-ft.var"), "a: 6: [0, 999]\nb: 5: [0, 999]\nc: 0: [0, 999]\n"
                                            "d: -1: [0, 999]\n");
        QRandomGenerator random(5);

        TestWindows t;
        TFormMain& w = t.main;
        t.OpenData(data);
        for (int round = 0; round < 40; ++round) {
            t.OpenVariables(round % 2 == 0 ? linguistic : ftransform);
            QCOMPARE(w.Ui().cbMethod->currentIndex(), round % 2);
            if (round % 6 == 5) {
                // Let this one finish.
                w.Runs().SetPollHook({});
                QVERIFY(t.Run(120000));
                QVERIFY2(
                    t.Memo().last().startsWith(QStringLiteral("Number of tested hypotheses: ")),
                    qPrintable(t.Memo().join('\n')));
                continue;
            }
            auto gate = t.HoldRunsAt(1 + int(random.bounded(40)), true);
            w.Ui().btStart->click();
            QCOMPARE(w.Ui().btStart->text(), QStringLiteral("S&top"));
            QTRY_VERIFY(gate->reached || !w.Running());
            const bool stopped = w.Running();
            if (stopped) {
                w.Ui().btStart->click();
                QCOMPARE(w.Ui().btStart->text(), QStringLiteral("S&tart"));
                const QStringList before = t.Memo();
                QTRY_COMPARE(w.Runs().LiveWorkers(), 0);
                QCoreApplication::processEvents();
                QCOMPARE(t.Memo(), before);
            }
            QVERIFY(!gate->timedOut);
            QVERIFY(!QGuiApplication::overrideCursor());
            // A stopped run says so in the status bar; a finished one leaves it empty.
            QCOMPARE(w.Ui().StatusPanel0->text(), stopped ? QStringLiteral("Stopped") : QString());
        }

        // Closing during a run stops it; a fresh window each time.
        for (int round = 0; round < 12; ++round) {
            TestWindows c;
            c.OpenData(data);
            c.OpenVariables(round % 2 == 0 ? linguistic : ftransform);
            auto gate = c.HoldRunsAt(1 + int(random.bounded(40)), true);
            c.main.Ui().btStart->click();
            QTRY_VERIFY(gate->reached || !c.main.Running());
            c.main.close();
            QCOMPARE(c.main.Ui().btStart->text(), QStringLiteral("S&tart"));
            QVERIFY(!QGuiApplication::overrideCursor());
        }
    }
};

QTEST_MAIN(RobustnessTest)
#include "robustness_test.moc"
