#include "app/rule_browser.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Lift classes of the scatter: below 1 the succedent is rarer with the
// antecedents than without them.
struct LiftClass {
    double below;
    const char* name;
    QColor color;
};
const LiftClass kLiftClasses[] = {
    {1.0, "under 1", QColor(120, 120, 120)},
    {1.5, "1–1.5", QColor(70, 130, 220)},
    {2.0, "1.5–2", QColor(40, 170, 90)},
    {3.0, "2–3", QColor(230, 150, 20)},
    {std::numeric_limits<double>::infinity(), "3 and over", QColor(210, 30, 30)},
};

const char* const kNoSelection = "Select a rule to see its four-fold table.";

template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString Html(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toHtmlEscaped();
}

} // namespace

TRuleBrowser::TRuleBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RuleBrowser"));
    filter_.setSourceModel(&model_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 0);
    auto* bar = new QHBoxLayout;
    edRuleFilter = Named(new QLineEdit(this), "edRuleFilter");
    edRuleFilter->setPlaceholderText(QStringLiteral("Filter: words of the rules"));
    edRuleFilter->setClearButtonEnabled(true);
    edRuleFilter->setToolTip(QStringLiteral(
        "Shows the rules with a condition that contains this text, as in \"weight is small\"."));
    auto* succedentCaption = new QLabel(QStringLiteral("S&uccedent:"), this);
    cbSuccedentFilter = Named(new QComboBox(this), "cbSuccedentFilter");
    cbSuccedentFilter->setToolTip(QStringLiteral("Shows the rules with this succedent only."));
    cbSuccedentFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    succedentCaption->setBuddy(cbSuccedentFilter);
    btExportRules = Named(new QPushButton(QStringLiteral("Export..."), this), "btExportRules");
    btExportRules->setToolTip(
        QStringLiteral("Exports all found rules as CSV, JSON or FCL (by the file's extension)."));
    bar->addWidget(edRuleFilter, 1);
    bar->addWidget(succedentCaption);
    bar->addWidget(cbSuccedentFilter);
    bar->addWidget(btExportRules);
    outer->addLayout(bar);

    auto* split = Named(new QSplitter(Qt::Horizontal, this), "splitRules");
    tvRules = Named(new QTableView(split), "tvRules");
    tvRules->setModel(&filter_);
    tvRules->setSortingEnabled(true);
    tvRules->sortByColumn(-1, Qt::AscendingOrder); // the run's order until asked
    tvRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRules->setSelectionMode(QAbstractItemView::SingleSelection);
    tvRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRules->setWordWrap(false);
    tvRules->verticalHeader()->hide();
    tvRules->verticalHeader()->setDefaultSectionSize(tvRules->fontMetrics().height() + 6);
    tvRules->horizontalHeader()->setDefaultSectionSize(84);
    tvRules->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tvRules->horizontalHeader()->setResizeContentsPrecision(200);

    auto* side = new QWidget(split);
    auto* sideBox = new QVBoxLayout(side);
    sideBox->setContentsMargins(4, 0, 0, 0);
    lbFourFold = Named(new QLabel(side), "lbFourFold");
    lbFourFold->setTextFormat(Qt::RichText);
    lbFourFold->setWordWrap(true);
    lbFourFold->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lbFourFold->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbFourFold->setText(QString::fromLatin1(kNoSelection));
    sideBox->addWidget(lbFourFold);
    ChartRules = new QChart;
    ChartRules->setObjectName(QStringLiteral("ChartRules"));
    ChartRules->setAnimationOptions(QChart::NoAnimation);
    ChartRules->legend()->setAlignment(Qt::AlignBottom);
    ChartRulesView = Named(new QChartView(ChartRules, side), "ChartRulesView");
    ChartRulesView->setRenderHint(QPainter::Antialiasing);
    ChartRulesView->setMinimumSize(260, 240);
    sideBox->addWidget(ChartRulesView, 1);
    split->addWidget(tvRules);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);

    connect(edRuleFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { filter_.SetText(text); });
    connect(cbSuccedentFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        filter_.SetSuccedent(index <= 0 ? QString() : cbSuccedentFilter->itemText(index));
    });
    connect(tvRules->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowSelected();
        emit ruleSelected(SelectedRule());
    });
    connect(btExportRules, &QPushButton::clicked, this, &TRuleBrowser::exportRequested);
    Clear();
}

void TRuleBrowser::Clear()
{
    SetRules(ExportModel());
}

void TRuleBrowser::SetRules(ExportModel rules)
{
    model_.SetRules(std::move(rules));
    {
        const QSignalBlocker block(cbSuccedentFilter);
        cbSuccedentFilter->clear();
        cbSuccedentFilter->addItem(QStringLiteral("(all)"));
        cbSuccedentFilter->addItems(model_.Succedents());
    }
    filter_.SetSuccedent(QString());
    edRuleFilter->clear();
    filter_.SetText(QString());
    tvRules->sortByColumn(-1, Qt::AscendingOrder);
    btExportRules->setEnabled(model_.rowCount() > 0);
    // Widths from the first rows only: measuring 100,000 rows would take long.
    tvRules->resizeColumnsToContents();
    ShowSelected();
    DrawScatter();
}

int TRuleBrowser::SelectedRule() const
{
    const QModelIndex current = tvRules->selectionModel()->currentIndex();
    return current.isValid() ? filter_.mapToSource(current).row() : -1;
}

void TRuleBrowser::SelectRule(int row)
{
    const QModelIndex index = filter_.mapFromSource(model_.index(row, 0));
    if (!index.isValid())
        return;
    tvRules->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    tvRules->scrollTo(index);
}

void TRuleBrowser::ShowSelected()
{
    const int row = SelectedRule();
    if (row < 0) {
        lbFourFold->setText(model_.rowCount() > 0 ? QString::fromLatin1(kNoSelection)
                                                  : QStringLiteral("No rules were found yet."));
        return;
    }
    const ExportModel& rules = model_.Rules();
    const ExportRule& rule = rules.rules[std::size_t(row)];
    const QString head = QStringLiteral("<b>%1</b>. %2 &rArr; %3<br>")
                             .arg(rule.number)
                             .arg(Html(ConditionsText(rules, rule.antecedent)),
                                  Html(ConditionsText(rules, rule.succedent)));
    const QString cell = QStringLiteral("<td align=right>%1</td>");
    if (rules.fTransform) {
        const CellMeasures measures = rule.cell.value_or(CellMeasures());
        QStringList centres;
        std::size_t k = 0;
        for (const ExportVariable& variable : rules.variables)
            if (!variable.succedent && k < measures.centres.size())
                centres.append(QStringLiteral("%1 %2")
                                   .arg(Html(variable.name))
                                   .arg(measures.centres[k++], 0, 'g', 6));
        lbFourFold->setText(
            head +
            QStringLiteral("<table cellspacing=0 cellpadding=3 border=1>"
                           "<tr><td>r'</td><td>gamma'</td><td>gamma2'</td><td>gamma3'</td></tr>"
                           "<tr>%1%2%3%4</tr></table>Node centres: %5<br>%6")
                .arg(cell.arg(measures.support, 0, 'f', 4), cell.arg(measures.gamma1, 0, 'f', 4),
                     cell.arg(measures.gamma2, 0, 'f', 4), cell.arg(measures.gamma3, 0, 'f', 4),
                     centres.join(QStringLiteral(", ")),
                     measures.marked ? QStringLiteral("A ratio had a zero denominator, or "
                                                      "gamma' was capped.")
                                     : QString()));
        return;
    }
    const AssociationCounts n = rule.counts.value_or(AssociationCounts());
    lbFourFold->setText(
        head +
        QStringLiteral("<table cellspacing=0 cellpadding=3 border=1>"
                       "<tr><td></td><td>succedent</td><td>not succedent</td><td></td></tr>"
                       "<tr><td>antecedent</td>%1%2%3</tr>"
                       "<tr><td>not antecedent</td>%4%5%6</tr>"
                       "<tr><td></td>%7%8%9</tr></table>")
            .arg(cell.arg(n.a), cell.arg(n.b), cell.arg(n.a + n.b), cell.arg(n.c), cell.arg(n.d),
                 cell.arg(n.c + n.d), cell.arg(n.a + n.c), cell.arg(n.b + n.d),
                 cell.arg(n.a + n.b + n.c + n.d)) +
        QStringLiteral("support %1, confidence %2, lift %3")
            .arg(Support(n), 0, 'f', 4)
            .arg(Confidence(n), 0, 'f', 4)
            .arg(Lift(n), 0, 'f', 3));
}

QPointF TRuleBrowser::PlotPoint(int row) const
{
    return model_.FTransform() ? QPointF(model_.Measure(row, 0), model_.Measure(row, 1))
                               : QPointF(model_.Measure(row, 4), model_.Measure(row, 5));
}

void TRuleBrowser::DrawScatter()
{
    ChartRules->removeAllSeries();
    for (QAbstractAxis* axis : ChartRules->axes()) {
        ChartRules->removeAxis(axis);
        delete axis;
    }
    plotted_.clear();
    const bool fTransform = model_.FTransform();
    const int rows = std::min(model_.rowCount(), kMaxPlotted);
    const std::size_t classes = fTransform ? 1 : std::size(kLiftClasses);
    std::vector<QList<QPointF>> points(classes);
    double maxX = 0, maxY = 0;
    plotted_.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        std::size_t k = 0;
        if (!fTransform) {
            const double lift = model_.Measure(row, 6);
            while (k + 1 < classes && !(lift < kLiftClasses[k].below))
                ++k;
        }
        const QPointF point = PlotPoint(row);
        points[k].append(point);
        plotted_.push_back(row);
        maxX = std::max(maxX, point.x());
        maxY = std::max(maxY, point.y());
    }
    const QString xName = fTransform ? QStringLiteral("r'") : QStringLiteral("support");
    const QString yName = fTransform ? QStringLiteral("gamma'") : QStringLiteral("confidence");
    auto* x = new QValueAxis;
    x->setTitleText(xName);
    x->setRange(0, maxX > 0 ? maxX * 1.05 : 1);
    auto* y = new QValueAxis;
    y->setTitleText(yName);
    y->setRange(0, std::max(1.02, maxY * 1.02));
    x->applyNiceNumbers();
    y->applyNiceNumbers();
    ChartRules->addAxis(x, Qt::AlignBottom);
    ChartRules->addAxis(y, Qt::AlignLeft);
    for (std::size_t k = 0; k < classes; ++k) {
        auto* series = new QScatterSeries;
        const QColor color = fTransform ? QColor(70, 130, 220) : kLiftClasses[k].color;
        series->setName(fTransform ? QStringLiteral("cells")
                                   : QString::fromUtf8(kLiftClasses[k].name));
        series->setColor(color);
        series->setBorderColor(color.darker(130));
        series->setMarkerSize(rows > 2000 ? 5 : 8);
        series->replace(points[k]);
        ChartRules->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        connect(series, &QScatterSeries::clicked, this, [this](const QPointF& point) {
            const int row = RuleAt(point);
            if (row >= 0)
                SelectRule(row);
        });
    }
    ChartRules->legend()->setVisible(!fTransform && rows > 0);
    QString title = fTransform ? QStringLiteral("r' and gamma' of the cells")
                               : QStringLiteral("Support and confidence; colour: lift");
    if (model_.rowCount() > rows)
        title += QStringLiteral(" (the first %1 of %2 rules)").arg(rows).arg(model_.rowCount());
    ChartRules->setTitle(title);
}

int TRuleBrowser::RuleAt(const QPointF& point) const
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const int row : plotted_) {
        const QPointF d = PlotPoint(row) - point;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = row;
        }
    }
    return best;
}
