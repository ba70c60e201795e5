// Takes the pictures of the user manual: the main window after a run on the
// cars example, its rule browser and scatter, the variable editor and the
// context dialog with the shapes of the labels.
//   app_snapshots OUTPUT_DIR   (run under a display, e.g. xvfb-run)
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

#include <clocale>
#include <cstdio>

#include "app/main_window.h"
#include "app/rule_browser.h"
#include "dialogs/analytic.h"
#include "dialogs/edit_variables.h"

namespace {

bool Save(QWidget& widget, const QString& path)
{
    widget.show();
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

    TFormMain main;
    TFormEditVariables editor(&main);
    TFormAnalytic analytic(&editor);
    main.SetEditor(&editor);
    editor.FormAnalytic = &analytic;
    main.OpenFiles(work + "/cars.dat", work + "/cars.var");
    main.show();
    QSignalSpy finished(&main, &TFormMain::runFinished);
    main.btStart->click();
    if (!finished.wait(60000))
        return 1;
    bool ok = Save(main, out + "/main-window.png");

    // The rule browser sorted by lift with the strongest rule chosen, and
    // its scatter alone.
    TRuleBrowser& browser = *main.RuleBrowser;
    main.tabResults->setCurrentWidget(&browser);
    main.resize(1280, 680);
    browser.tvRules->sortByColumn(browser.Model().ColumnOf(QStringLiteral("lift")),
                                  Qt::DescendingOrder);
    browser.SelectRule(browser.Filter().mapToSource(browser.Filter().index(0, 0)).row());
    ok = Save(main, out + "/rule-browser.png") && ok;
    const bool scatter = browser.ChartRulesView->grab().save(out + "/rule-scatter.png");
    std::printf("%s %s\n", scatter ? "wrote" : "could not write",
                qPrintable(out + "/rule-scatter.png"));
    ok = scatter && ok;
    main.tabResults->setCurrentIndex(0);
    main.resize(1009, 575);

    editor.SetFiles(main.EditorFiles());
    editor.LoadVariables();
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
    main.btStart->click();
    if (!finished.wait(60000))
        return 1;
    main.tabResults->setCurrentWidget(&browser);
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
    return ok ? 0 : 1;
}
