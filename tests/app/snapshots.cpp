// Takes the pictures of the user manual: a table with text and gaps in the
// Data tab, the main window after a run on the cars example, its rule browser,
// scatter and grouped view, the variable editor and the context dialog with
// the shapes of the labels, the rule browser under the dark palette; then the
// steps a new user tries (a run on a CSV, a failed run, filtering, an export,
// Predict, a stopped run) into OUTPUT_DIR/steps.
//   app_snapshots OUTPUT_DIR   (run under a display with a window manager,
//   e.g. xvfb-run -s "-screen 0 1400x900x24" sh -c 'openbox & app_snapshots docs')
#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/data_view.h"
#include "app/eval_thread.h"
#include "app/main_window.h"
#include "app/predict_dialog.h"
#include "app/rule_browser.h"
#include "app/rule_matrix.h"
#include "app/run_controller.h"
#include "dialogs/analytic.h"
#include "dialogs/edit_variables.h"
#include "test_support.h"

namespace {

bool Save(QWidget& widget, const QString& path)
{
    widget.show();
    // Whole on the screen: a window reaching past its edge would be cut off.
    if (const QScreen* screen = widget.screen()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(widget.frameGeometry()))
            widget.move(area.topLeft());
    }
    widget.raise();
    widget.activateWindow();
    if (!QTest::qWaitForWindowExposed(&widget))
        return false;
    QTest::qWait(600);
    // The screen as the window manager shows it, frame and title included;
    // the widget alone where the platform cannot grab the screen.
    QPixmap shot;
    if (QScreen* screen = widget.screen())
        shot = screen->grabWindow(0, widget.frameGeometry().x(), widget.frameGeometry().y(),
                                  widget.frameGeometry().width(), widget.frameGeometry().height());
    if (shot.isNull())
        shot = widget.grab();
    const bool saved = shot.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The pictures show a fresh window, whatever the user's settings hold.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_snapshots OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // A short, steady folder, so that the labels show whole paths.
    const QString work = QStringLiteral("/tmp/lingmine");
    QDir().mkpath(work);
    for (const char* name : {"cars.dat", "cars.var", "cars-ft.var"}) {
        QFile::remove(work + '/' + name);
        QFile::copy(QStringLiteral(LINGMINE_SOURCE_DIR "/examples/") + name, work + '/' + name);
    }

    // A table as analysts get them: a text column and gaps.
    {
        QFile in(QStringLiteral(LINGMINE_SOURCE_DIR "/examples/cars.csv"));
        QFile outCsv(work + "/cars-with-names.csv");
        if (!in.open(QIODevice::ReadOnly) || !outCsv.open(QIODevice::WriteOnly))
            return 1;
        int line = 0;
        for (const QByteArray& row : in.readAll().split('\n')) {
            if (row.isEmpty() || row.startsWith('#'))
                continue;
            QList<QByteArray> cells = row.split(',');
            if (line > 0 && line % 17 == 0)
                cells[2].clear(); // horsepower not known
            cells.append(line == 0 ? QByteArray("origin")
                                   : QByteArray(line % 3 == 0 ? "europe" : "usa"));
            outCsv.write(cells.join(',') + '\n');
            ++line;
        }
    }

    TFormMain main;
    // Saves and exports go to known files, without a file dialog.
    TestChooser chooser;
    main.SetFileChooser(&chooser);
    TFormEditVariables editor(&main);
    TFormAnalytic analytic(&editor);
    main.SetEditor(&editor);
    editor.FormAnalytic = &analytic;
    QDir().mkpath(out + "/steps");
    main.show();
    QSignalSpy loaded(main.Ui().DataView, &TDataView::loaded);
    main.OpenFiles(work + "/cars-with-names.csv", QString());
    if (!loaded.wait(20000))
        return 1;
    main.resize(1280, 680);
    bool ok = Save(main, out + "/data-view.png");
    editor.SetFiles(main.EditorFiles());
    main.OpenFiles(work + "/cars-with-names.csv", work + "/cars-with-names.var");
    loaded.wait(20000);
    editor.SetFiles(main.EditorFiles());
    editor.LoadVariables();
    editor.resize(620, 420);
    ok = Save(editor, out + "/steps/variable-table.png") && ok;
    editor.hide();
    QSignalSpy finished(&main, &TFormMain::runFinished);
    main.Ui().btStart->click();
    finished.wait(60000);
    ok = Save(main, out + "/steps/run-on-csv.png") && ok;
    main.Ui().edRParam->setText(QStringLiteral("abc"));
    main.Ui().btStart->click();
    finished.wait(60000);
    ok = Save(main, out + "/steps/failed-run.png") && ok;
    main.Ui().edRParam->setText(QStringLiteral("0.005"));
    main.resize(1009, 575);

    main.OpenFiles(work + "/cars.dat", work + "/cars.var");
    loaded.wait(20000);
    main.Ui().btStart->click();
    if (!finished.wait(60000))
        return 1;
    ok = Save(main, out + "/main-window.png") && ok;

    // The rule browser sorted by lift with the strongest rule chosen, and
    // its scatter alone.
    TRuleBrowser& browser = *main.Ui().RuleBrowser;
    main.Ui().tabResults->setCurrentWidget(&browser);
    main.resize(1280, 680);
    browser.tvRules->sortByColumn(browser.Model().ColumnOf(QStringLiteral("lift")),
                                  Qt::DescendingOrder);
    browser.SelectRule(browser.Filter().mapToSource(browser.Filter().index(0, 0)).row());
    ok = Save(main, out + "/rule-browser.png") && ok;
    const bool scatter = browser.ChartRulesView->grab().save(out + "/rule-scatter.png");
    std::printf("%s %s\n", scatter ? "wrote" : "could not write",
                qPrintable(out + "/rule-scatter.png"));
    ok = scatter && ok;
    browser.tabViews->setCurrentWidget(browser.RuleMatrix);
    ok = Save(main, out + "/rule-matrix.png") && ok;
    browser.tabViews->setCurrentIndex(0);
    // The same under the dark palette.
    main.Ui().actColoursDark->trigger();
    ok = Save(main, out + "/rule-browser-dark.png") && ok;
    main.Ui().actColoursDesktop->trigger();
    browser.edRuleFilter->setText(QStringLiteral("weight is small"));
    QTest::qWait(300);
    ok = Save(main, out + "/steps/filtered.png") && ok;
    browser.edRuleFilter->clear();
    // Export the rules, save the rule base and predict with it.
    for (const char* name : {"/cars-rules.csv", "/cars-assoc.rb"})
        QFile::remove(work + name);
    chooser.answers = {work + "/cars-rules.csv", work + "/cars-assoc.rb"};
    main.Ui().actExportRules->trigger();
    ok = Save(main, out + "/steps/exported.png") && ok;
    main.Ui().btSaveAssociations->click();
    main.Ui().actPredict->trigger();
    if (auto* predict = main.findChild<TPredictDialog*>()) {
        QSignalSpy evaluated(predict, &TPredictDialog::evaluated);
        predict->btPredict->click();
        evaluated.wait(60000);
        predict->resize(900, 600);
        ok = Save(*predict, out + "/steps/predict.png") && ok;
        predict->hide();
    }
    main.Ui().tabResults->setCurrentWidget(main.Ui().MemoOutput);
    main.resize(1009, 575);

    editor.SetFiles(main.EditorFiles());
    editor.LoadVariables();
    editor.resize(620, 420);
    editor.MemoVariables->setTextCursor(
        QTextCursor(editor.MemoVariables->document()->findBlockByNumber(3)));
    ok = Save(editor, out + "/variable-editor.png") && ok;

    if (!analytic.PrepareContext(3, main.EditorFiles(), editor.MemoLine(3)))
        return 1;
    analytic.CPrecHisto->setValue(30);
    analytic.CSpinEdit1->setValue(4);
    analytic.EditLo->setText(QStringLiteral("2000"));
    analytic.EditHi->setText(QStringLiteral("4500"));
    analytic.resize(900, 560);
    ok = Save(analytic, out + "/context-dialog.png") && ok;
    analytic.hide();
    editor.hide();

    // The F-transform method: the cells in the rule browser, and the nodes
    // of a partition over the histogram.
    main.OpenFiles(work + "/cars.dat", work + "/cars-ft.var");
    main.Ui().btStart->click();
    if (!finished.wait(60000))
        return 1;
    main.Ui().tabResults->setCurrentWidget(&browser);
    main.resize(1280, 680);
    browser.SelectRule(0);
    ok = Save(main, out + "/rule-browser-ft.png") && ok;
    editor.SetFiles(main.EditorFiles());
    editor.LoadVariables();
    if (!analytic.PrepareContext(2, main.EditorFiles(), editor.MemoLine(2)))
        return 1;
    analytic.CPrecHisto->setValue(30);
    analytic.resize(900, 560);
    ok = Save(analytic, out + "/context-partition.png") && ok;
    analytic.hide();
    editor.hide();

    // A run stopped by the user: held at one of its stop polls until the
    // stop arrives, so that the picture shows a stopped run on any machine.
    auto polls = std::make_shared<std::atomic<int>>(0);
    main.Runs().SetPollHook([polls](const TRunChannel& channel) {
        if (++*polls == 20)
            while (!channel.Stopped())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    main.OpenFiles(work + "/cars.dat", work + "/cars.var");
    main.Ui().tabResults->setCurrentWidget(main.Ui().MemoOutput);
    main.resize(1009, 620);
    main.Ui().btStart->click();
    QTest::qWait(800);
    if (!main.Running())
        std::printf("the run ended before its stop; the picture shows no stopped run\n");
    main.Ui().btStart->click();
    ok = Save(main, out + "/steps/stopped-run.png") && ok;
    return ok ? 0 : 1;
}
