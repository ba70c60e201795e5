// How quickly the window shows large results, on the offscreen platform:
// a table of 1,000,000 records in the Data tab (read on its worker, summaries
// and the first screen painted), and 100,000 rules in the rule browser (set,
// sorted on a measure and on a text column, filtered by text and by
// succedent). Prints wall and processor time (all threads) per step.
//
//   QT_QPA_PLATFORM=offscreen window_bench [DATA.dat | --rules-only]
// Without a file it writes 1,000,000 records x 8 columns to a scratch file;
// --rules-only leaves the Data tab out.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <string>

#include "app/data_view.h"
#include "app/rule_browser.h"
#include "many_rules.h"

namespace {

struct Step {
    explicit Step(const char* what) : what_(what), cpu_(std::clock()) { wall_.start(); }
    ~Step()
    {
        const double cpu = double(std::clock() - cpu_) / CLOCKS_PER_SEC;
        std::printf("%-44s wall %7.3f s  processor %7.3f s\n", what_, wall_.nsecsElapsed() / 1e9,
                    cpu);
        std::fflush(stdout);
    }
    const char* what_;
    std::clock_t cpu_;
    QElapsedTimer wall_;
};

void Paint(QWidget& widget)
{
    widget.repaint();
    QCoreApplication::processEvents();
}

// Lets the scatter follow the rows: it redraws after a short pause.
void Settle(QWidget& widget)
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Paint(widget);
}

QString WriteTable(const QString& folder, int records, int columns)
{
    const QString path = folder + QStringLiteral("/million.dat");
    std::FILE* out = std::fopen(path.toLocal8Bit().constData(), "wb");
    for (int c = 0; c < columns; ++c)
        std::fprintf(out, "%sc%d", c ? " " : "", c);
    std::fputc('\n', out);
    QRandomGenerator random(11);
    for (int r = 0; r < records; ++r) {
        for (int c = 0; c < columns; ++c)
            std::fprintf(out, "%s%.3f", c ? " " : "", random.bounded(1000.0));
        std::fputc('\n', out);
    }
    std::fclose(out);
    return path;
}

} // namespace

namespace {

void DataTab(const QString& file, const QTemporaryDir& scratch)
{
    QString data = file;
    if (data.isEmpty()) {
        Step step("writing 1,000,000 x 8 records (not the window)");
        data = WriteTable(scratch.path(), 1000000, 8);
    }
    TDataView view;
    view.resize(1200, 700);
    view.show();
    {
        Step step("Data tab: read, summarise, paint");
        QEventLoop wait;
        QObject::connect(&view, &TDataView::loaded, &wait, &QEventLoop::quit);
        view.ShowFile(data);
        wait.exec();
        Paint(view);
    }
    std::printf("  records shown: %d\n", view.Records().rowCount());
    {
        Step step("Data tab: scroll to the last record, paint");
        view.tvData->scrollToBottom();
        Paint(view);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (first != QStringLiteral("--rules-only"))
        DataTab(first, scratch);

    TRuleBrowser browser;
    browser.resize(1200, 700);
    browser.show();
    ExportModel rules = ManyRules(100000, 5);
    {
        Step step("Rules: set 100,000 rules, paint");
        browser.SetRules(std::move(rules));
        Settle(browser);
    }
    const int lift = browser.Model().ColumnOf(QStringLiteral("lift"));
    {
        Step step("Rules: sort by lift, redraw scatter, paint");
        browser.tvRules->sortByColumn(lift, Qt::DescendingOrder);
        Settle(browser);
    }
    {
        Step step("Rules: sort by a text column, redraw, paint");
        browser.tvRules->sortByColumn(2, Qt::AscendingOrder);
        Settle(browser);
    }
    {
        Step step("Rules: filter by text, redraw scatter, paint");
        browser.Filter().SetText(QStringLiteral("y is very small"));
        Settle(browser);
    }
    std::printf("  rules shown after the text filter: %d\n", browser.Filter().rowCount());
    {
        Step step("Rules: clear the filter, redraw, paint");
        browser.Filter().SetText(QString());
        Settle(browser);
    }
    return 0;
}
