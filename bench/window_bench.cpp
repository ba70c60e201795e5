// How quickly the window shows large results, on the offscreen platform:
// a table of 1,000,000 records in the Data tab (read on its worker, summaries
// and the first screen painted), and 100,000 rules in the rule browser (set,
// sorted on a measure and on a text column, filtered by text and by
// succedent). Prints wall and processor time (all threads) per step.
//
//   QT_QPA_PLATFORM=offscreen window_bench [DATA.dat]
// Without a file it writes 1,000,000 records x 8 columns to a scratch file.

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

ExportModel ManyRules(int count)
{
    ExportModel rules;
    for (const char* name : {"x", "y", "z", "u", "v"})
        rules.variables.push_back({name, false, 0.0, 1.0});
    rules.variables.push_back({"w", true, 0.0, 1.0});
    const char* const words[] = {"small", "very small", "medium", "roughly big", "big"};
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        ExportRule rule;
        rule.number = i + 1;
        for (int v = 0; v < 5; ++v)
            if (random.bounded(3) > 0)
                rule.antecedent.push_back({v, "", words[random.bounded(5)]});
        rule.succedent.push_back({5, "", words[random.bounded(5)]});
        AssociationCounts n;
        n.a = 1 + int(random.bounded(50));
        n.b = int(random.bounded(50));
        n.c = int(random.bounded(50));
        n.d = int(random.bounded(500));
        rule.counts = n;
        rules.rules.push_back(std::move(rule));
    }
    return rules;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    QString data = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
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

    TRuleBrowser browser;
    browser.resize(1200, 700);
    browser.show();
    ExportModel rules = ManyRules(100000);
    {
        Step step("Rules: set 100,000 rules, paint");
        browser.SetRules(std::move(rules));
        Paint(browser);
    }
    const int lift = browser.Model().ColumnOf(QStringLiteral("lift"));
    {
        Step step("Rules: sort by lift, paint");
        browser.tvRules->sortByColumn(lift, Qt::DescendingOrder);
        Paint(browser);
    }
    {
        Step step("Rules: sort by a text column, paint");
        browser.tvRules->sortByColumn(2, Qt::AscendingOrder);
        Paint(browser);
    }
    {
        Step step("Rules: filter by text, redraw scatter, paint");
        browser.Filter().SetText(QStringLiteral("y is very small"));
        QCoreApplication::processEvents();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 100) // the scatter follows after a short pause
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Paint(browser);
    }
    std::printf("  rules shown after the text filter: %d\n", browser.Filter().rowCount());
    {
        Step step("Rules: clear the filter, paint");
        browser.Filter().SetText(QString());
        Paint(browser);
    }
    return 0;
}
