/*
 * Lists mined rules in a sortable, filterable table and shows the selected rule's four-fold table
 * (or an F-transform cell's measures) beside a scatter of support against confidence (or r'
 * against gamma') and a grouped matrix. SetRules loads model_, and filter_, a proxy over it,
 * narrows the rows by text and succedent; the table shows filter_. Row changes in filter_ restart
 * redraw_, which rebuilds the scatter from the filtered rows in table order and records the drawn
 * source rows in plotted_. The table's selection drives the side panel, the ring around the
 * selected point and ruleSelected. A click on the scatter selects the nearest plotted rule back in
 * the table.
 */
#include "app/rule_browser.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>

#include "app/frozen_table_view.h"
#include "app/rule_matrix.h"

namespace {

// Colour classes of the scatter, weakest first, by lift (below 1 the
// succedent is rarer with the antecedents than without them) or by -log10 p
// (the first class is not significant at 0.05). Mid tones: each keeps a
// contrast of 3 to a white and to a near-black chart alike.
struct ColourBand {
    // An exclusive bound: ColourClass tests value < below, so a value equal to it falls in the
    // next class.
    double below; // the upper end of the class
    const char* name;
};
// Colour k belongs to class k of both band tables; the static_assert below keeps the three counts
// equal.
const QColor kClassColours[] = {QColor(128, 128, 128), QColor(70, 130, 220), QColor(30, 160, 80),
                                QColor(215, 120, 0), QColor(220, 50, 50)};
// ColourClass stops at the last class before it compares, so this bound only ends the table and is
// never tested.
constexpr double kEndless = std::numeric_limits<double>::infinity();
// Example: lift 1.5 is not below 1.5 but is below 2.0, so it lands in "1.5–2", class 2.
const ColourBand kLiftClasses[] = {
    {1.0, "under 1"}, {1.5, "1–1.5"}, {2.0, "1.5–2"}, {3.0, "2–3"}, {kEndless, "3 and over"}};
// -log10 of 0.05, 0.01, 0.001 and 1e-6.
const ColourBand kPClasses[] = {{1.3010299956639813, "p > 0.05"},
                                {2.0, "p 0.01–0.05"},
                                {3.0, "p 0.001–0.01"},
                                {6.0, "p 1e-6–0.001"},
                                {kEndless, "p < 1e-6"}};
// A band table of another length would index past kClassColours in DrawScatter or leave colours
// unused.
static_assert(std::size(kLiftClasses) == std::size(kClassColours) &&
              std::size(kPClasses) == std::size(kClassColours));

const char* const kNoSelection = "Select a rule to see its four-fold table.";
const char* const kNoCellSelection = "Select a cell to see its measures.";

// Names the widget and returns it, so that creating, naming and storing a widget fit in one
// expression.
template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Rule texts arrive as UTF-8; escaping keeps a < or & in a variable name from being read as markup
// by the rich-text label.
QString Html(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toHtmlEscaped();
}

// A cell of copied rows: CSV quotes a cell with the separator, a quote or a
// line end; TSV has none of these in its cells.
QString CopiedCell(const QString& text, QChar separator)
{
    // Example: with ',' the text a,"b" becomes "a,""b""" (inner quotes doubled, whole cell
    // quoted); with a tab separator the text passes unchanged.
    if (separator != ',' ||
        !(text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return '"' + quoted + '"';
}

} // namespace

// Builds the widgets and wires the timers and signals, then calls Clear() so that every widget
// starts in the empty state.
TRuleBrowser::TRuleBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RuleBrowser"));
    // filter_ must sit over model_ before the table takes filter_ as its model below.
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
    lbRuleCount = Named(new QLabel(this), "lbRuleCount");
    bar->addWidget(lbRuleCount);
    bar->addWidget(btExportRules);
    outer->addLayout(bar);

    auto* split = Named(new QSplitter(Qt::Horizontal, this), "splitRules");
    // The No. column stays in view when the table scrolls sideways.
    tvRules = Named(new TFrozenTableView(split), "tvRules");
    tvRules->setModel(&filter_);
    tvRules->setSortingEnabled(true);
    // Column -1 means no sort column: the proxy keeps the source order.
    tvRules->sortByColumn(-1, Qt::AscendingOrder); // the run's order until asked
    tvRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRules->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRules->setWordWrap(false);
    tvRules->verticalHeader()->hide();
    // Row height comes from the font, so it follows the font size rather than a fixed pixel count.
    tvRules->verticalHeader()->setDefaultSectionSize(tvRules->fontMetrics().height() + 6);
    tvRules->horizontalHeader()->setDefaultSectionSize(84);
    tvRules->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tvRules->horizontalHeader()->setResizeContentsPrecision(200);
    // Copy takes the selected rows, not one cell; the menus offer both
    // formats and the choice of columns.
    auto* copy = new QAction(tr("&Copy rows (TSV)"), tvRules);
    copy->setObjectName(QStringLiteral("actCopyRows"));
    copy->setShortcut(QKeySequence::Copy);
    // With this context the shortcuts fire only while focus is in the table, so Ctrl+C elsewhere
    // in the window keeps its usual meaning.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] { CopySelectedRows('\t'); });
    auto* copyCsv = new QAction(tr("Copy rows as CS&V"), tvRules);
    copyCsv->setObjectName(QStringLiteral("actCopyRowsCsv"));
    copyCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copyCsv->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copyCsv, &QAction::triggered, this, [this] { CopySelectedRows(','); });
    auto* columns = new QAction(tr("C&olumns..."), tvRules);
    columns->setObjectName(QStringLiteral("actChooseColumns"));
    connect(columns, &QAction::triggered, this,
            [this] { ChooseColumns(tvRules->viewport()->mapToGlobal(QPoint(0, 0))); });
    tvRules->addActions({copy, copyCsv, columns});
    // The three actions become the table's right-click menu; the header instead opens the column
    // list at the pointer.
    tvRules->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvRules->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvRules->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                ChooseColumns(tvRules->horizontalHeader()->viewport()->mapToGlobal(at));
            });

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
    tabViews = Named(new QTabWidget(side), "tabRuleViews");
    tabViews->setDocumentMode(true);
    ChartRulesView = Named(new QChartView(ChartRules, tabViews), "ChartRulesView");
    ChartRulesView->setRenderHint(QPainter::Antialiasing);
    ChartRulesView->setMinimumSize(260, 240);
    // Thousands of markers come and go at every redraw: a spatial index of
    // them costs more to keep than it saves.
    ChartRulesView->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    cbScatterColour = Named(new QComboBox(side), "cbScatterColour");
    cbScatterColour->addItems({tr("Colour: lift"), tr("Colour: -log10 p")});
    cbScatterColour->setToolTip(tr("What the colour of a point tells: the rule's lift, or the "
                                   "strength of its evidence (-log10 of its p-value)."));
    cbScatterColour->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Stays hidden until a result with tests arrives; SetRules shows it.
    cbScatterColour->hide();
    sideBox->addWidget(cbScatterColour, 0, Qt::AlignRight);
    // A change of colour measure redraws at once rather than through redraw_.
    connect(cbScatterColour, &QComboBox::currentIndexChanged, this, [this] { DrawScatter(); });
    RuleMatrix = new TRuleMatrix(tabViews);
    tabViews->addTab(ChartRulesView, tr("S&catter"));
    tabViews->addTab(RuleMatrix, tr("&Grouped"));
    // Index 1 is the Grouped tab just added.
    tabViews->setTabToolTip(1, tr("Antecedent conditions against succedents: the number of "
                                  "rules that join them, coloured by their mean lift."));
    sideBox->addWidget(tabViews, 1);
    // The matrix is filled only when its tab becomes current, and again by DrawScatter while it
    // stays current.
    connect(tabViews, &QTabWidget::currentChanged, this, [this] {
        if (tabViews->currentWidget() == RuleMatrix)
            FillMatrix();
    });
    split->addWidget(tvRules);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);

    // A large result filters after a pause in the typing, a small one at
    // every key; the scatter follows the rows shortly after.
    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    // The filter waits for 200 ms without a key; each key restarts the timer.
    typing_->setInterval(200);
    connect(typing_, &QTimer::timeout, this, &TRuleBrowser::ApplyText);
    redraw_ = new QTimer(this);
    redraw_->setSingleShot(true);
    // A burst of row changes within 60 ms yields a single redraw.
    redraw_->setInterval(60);
    connect(redraw_, &QTimer::timeout, this, &TRuleBrowser::DrawScatter);
    connect(edRuleFilter, &QLineEdit::textChanged, this, [this] {
        // Above kInstantFilterRules rows the text goes through typing_; below it, each key filters
        // at once.
        if (model_.rowCount() > kInstantFilterRules)
            typing_->start();
        else
            ApplyText();
    });
    connect(cbSuccedentFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 0 is "(all)" and -1 is an empty box: both clear the succedent filter; otherwise
        // the item's label is the filter value.
        filter_.SetSuccedent(index <= 0 ? QString() : cbSuccedentFilter->itemText(index));
    });
    // Inserts, removals and layout changes of the proxy (refilters and sorts) update the count and
    // restart redraw_, so many changes in quick succession cost one scatter.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&filter_, signal, this, [this] {
            ShowCount();
            redraw_->start();
        });
    connect(&filter_, &QAbstractItemModel::layoutChanged, this, [this] {
        ShowCount();
        redraw_->start();
    });
    // The panel and the ring follow the selection: a filter that hides the
    // selected rule moves the current row without selecting it.
    auto followSelection = [this] {
        // Both selection signals can fire for one click; comparing with shownRule_ keeps the
        // panel, ring and ruleSelected to one update per real change.
        if (SelectedRule() == shownRule_)
            return;
        shownRule_ = SelectedRule();
        ShowSelected();
        MarkSelected();
        emit ruleSelected(SelectedRule());
    };
    connect(tvRules->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            followSelection);
    connect(tvRules->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            followSelection);
    connect(btExportRules, &QPushButton::clicked, this, &TRuleBrowser::exportRequested);
    // The empty model leaves the panel at "No rules were found yet." and draws an empty scatter.
    Clear();
}

void TRuleBrowser::Clear()
{
    // An empty result goes through the same path as a real one, so every widget resets the same
    // way.
    SetRules(ExportModel());
}

void TRuleBrowser::SetRules(ExportModel rules)
{
    model_.SetRules(std::move(rules));
    {
        // The block keeps currentIndexChanged from firing for each item added; the succedent
        // filter is reset explicitly right after.
        const QSignalBlocker block(cbSuccedentFilter);
        cbSuccedentFilter->clear();
        cbSuccedentFilter->addItem(tr("(all)"));
        cbSuccedentFilter->addItems(model_.Succedents());
    }
    filter_.SetSuccedent(QString());
    // Clearing the edit emits textChanged, which may start typing_; the direct SetText applies the
    // empty text now, and typing_ is stopped below.
    edRuleFilter->clear();
    filter_.SetText(QString());
    tvRules->sortByColumn(-1, Qt::AscendingOrder);
    btExportRules->setEnabled(model_.rowCount() > 0);
    cbScatterColour->setVisible(model_.Tested());
    // Without tests there is no p-value, so the choice returns to lift quietly; DrawScatter below
    // draws with it anyway.
    if (!model_.Tested()) {
        const QSignalBlocker block(cbScatterColour);
        cbScatterColour->setCurrentIndex(0);
    }
    // -1 means no rule shown, so the next selection that names a rule differs from it and
    // refreshes the panel.
    shownRule_ = -1;
    // Widths from the first rows only: measuring 100,000 rows would take long.
    tvRules->resizeColumnsToContents();
    ShowSelected();
    ShowCount();
    // DrawScatter runs just below, so any pending timer would only repeat work or apply stale
    // text.
    redraw_->stop();
    typing_->stop();
    DrawScatter();
}

void TRuleBrowser::ApplyText()
{
    // Called by the timer or directly; stopping it keeps a direct apply from being followed by a
    // second, stale one.
    typing_->stop();
    filter_.SetText(edRuleFilter->text());
}

void TRuleBrowser::ShowCount()
{
    const int all = model_.rowCount();
    // An F-transform result's rows are cells, not rules.
    const QString what = model_.FTransform() ? tr("cells") : tr("rules");
    // Example: 12 rows passing the filters out of 340 read "12 of 340 rules"; with no rows at all
    // the label is empty.
    lbRuleCount->setText(all == 0 ? QString()
                                  : tr("%1 of %2 %3").arg(filter_.rowCount()).arg(all).arg(what));
}

// Produces a header line of the visible column titles, then one line per selected row in the
// table's order, joined by the separator; the result is empty, header included, when no row is
// selected.
QString TRuleBrowser::SelectedRowsText(QChar separator) const
{
    QList<int> rows;
    // selectedRows gives one index per selected row in selection order, hence the sort to put them
    // in view order.
    for (const QModelIndex& index : tvRules->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    QStringList cells;
    const int columns = filter_.columnCount();
    for (int column = 0; column < columns; ++column)
        if (!tvRules->isColumnHidden(column))
            cells.append(
                CopiedCell(filter_.headerData(column, Qt::Horizontal).toString(), separator));
    lines.append(cells.join(separator));
    for (const int row : rows) {
        cells.clear();
        for (int column = 0; column < columns; ++column)
            if (!tvRules->isColumnHidden(column))
                cells.append(CopiedCell(filter_.index(row, column).data().toString(), separator));
        lines.append(cells.join(separator));
    }
    // Every line, the last included, ends in a newline.
    return rows.isEmpty() ? QString() : lines.join('\n') + '\n';
}

void TRuleBrowser::CopySelectedRows(QChar separator) const
{
    const QString text = SelectedRowsText(separator);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// The list starts at column 1 so the No. column can never be hidden.
void TRuleBrowser::ChooseColumns(const QPoint& where)
{
    // The No. column stays: it names the rule.
    QMenu menu(this);
    const int columns = model_.columnCount();
    for (int column = 1; column < columns; ++column) {
        QAction* a = menu.addAction(model_.headerData(column, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!tvRules->isColumnHidden(column));
        // Each toggle applies at once; the actions belong to the local menu and go with it after
        // exec.
        connect(a, &QAction::toggled, this,
                [this, column](bool shown) { tvRules->setColumnHidden(column, !shown); });
    }
    if (!menu.isEmpty())
        menu.exec(where);
}

// Gives the source row of the current index only when that row is also selected, else -1; a
// current row left by a filter without selection yields -1.
int TRuleBrowser::SelectedRule() const
{
    const QItemSelectionModel* selection = tvRules->selectionModel();
    const QModelIndex current = selection->currentIndex();
    return current.isValid() && selection->isRowSelected(current.row())
               ? filter_.mapToSource(current).row()
               : -1;
}

// row is a source row of model_; nothing happens when the filters hide it.
void TRuleBrowser::SelectRule(int row)
{
    const QModelIndex index = filter_.mapFromSource(model_.index(row, 0));
    if (!index.isValid())
        return;
    // Replaces the selection with the whole row and makes it current, which fires the selection
    // signals that update the panel and ring.
    tvRules->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    tvRules->scrollTo(index);
}

void TRuleBrowser::ShowSelected()
{
    const int row = SelectedRule();
    if (row < 0) {
        // With no rule chosen, the text tells apart an empty result, an F-transform result and a
        // rule result.
        lbFourFold->setText(model_.rowCount() == 0 ? tr("No rules were found yet.")
                            : model_.FTransform()  ? QString::fromLatin1(kNoCellSelection)
                                                   : QString::fromLatin1(kNoSelection));
        return;
    }
    const ExportModel& rules = model_.Rules();
    // SelectedRule gives a source row, and model_'s rows index rules.rules in the same order.
    const ExportRule& rule = rules.rules[std::size_t(row)];
    const QString head = QStringLiteral("<b>%1</b>. %2 &rArr; %3<br>")
                             .arg(rule.number)
                             .arg(Html(ConditionsText(rules, rule.antecedent)),
                                  Html(ConditionsText(rules, rule.succedent)));
    const QString cell = QStringLiteral("<td align=right>%1</td>");
    if (rules.fTransform) {
        // A rule without cell measures shows default values instead of failing.
        const CellMeasures measures = rule.cell.value_or(CellMeasures());
        QStringList centres;
        // k walks the centres, which are given only for variables that are not succedents, in
        // variable order; variables past the last centre are left out.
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
    // a: antecedent and succedent, b: antecedent without succedent, c: succedent without
    // antecedent, d: neither. Example a=30, b=10, c=20, d=40 gives row sums 40 and 60, column sums
    // 50 and 50, and 100 in all.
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
            .arg(Lift(n), 0, 'f', 3) +
        (n.tested ? QStringLiteral("<br>p-value %1, adjusted %2")
                        .arg(model_.index(row, model_.PValueColumn()).data().toString(),
                             model_.index(row, model_.PValueColumn() + 1).data().toString())
                  : QString()));
}

std::vector<QColor> TRuleBrowser::ClassColours()
{
    // A copy of the class colours in class order, weakest first.
    return {std::begin(kClassColours), std::end(kClassColours)};
}

int TRuleBrowser::ColourClass(int row) const
{
    // F-transform cells all take class 1, the second colour.
    if (model_.FTransform())
        return 1;
    const bool byP = model_.Tested() && cbScatterColour->currentIndex() == 1;
    // Example by p: p = 0.02 gives -log10 p of about 1.7, which is not below 1.301 but is below
    // 2.0, so class 1 ("p 0.01–0.05").
    const double value = byP ? model_.MinusLog10P(row) : model_.Measure(row, 6);
    const ColourBand* classes = byP ? kPClasses : kLiftClasses;
    int k = 0;
    while (k + 1 < int(std::size(kClassColours)) && !(value < classes[k].below))
        ++k;
    return k;
}

QPointF TRuleBrowser::PlotPoint(int row) const
{
    // Measure columns 0 and 1 for cells, 4 and 5 for rules, in the order of the axis titles set in
    // DrawScatter.
    return model_.FTransform() ? QPointF(model_.Measure(row, 0), model_.Measure(row, 1))
                               : QPointF(model_.Measure(row, 4), model_.Measure(row, 5));
}

void TRuleBrowser::changeEvent(QEvent* event)
{
    // A new palette (the desktop's scheme changed): the chart follows.
    if (event->type() == QEvent::PaletteChange && ChartRules)
        DrawScatter();
    QWidget::changeEvent(event);
}

void TRuleBrowser::StyleChart()
{
    // Base and Text from the widget's palette, so the chart matches light and dark schemes; it
    // styles only axes already added.
    const QPalette colours = palette();
    const QColor text = colours.color(QPalette::Text);
    ChartRules->setBackgroundBrush(colours.color(QPalette::Base));
    ChartRules->setTitleBrush(text);
    ChartRules->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : ChartRules->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(colours.color(QPalette::Mid));
        axis->setGridLineColor(colours.color(QPalette::Midlight));
    }
}

void TRuleBrowser::DrawScatter()
{
    // A direct call cancels a pending timer so the same draw does not run twice.
    redraw_->stop();
    // removeAllSeries deletes the series, the old ring among them, so the stale pointer is
    // dropped.
    ChartRules->removeAllSeries();
    selectedSeries_ = nullptr;
    // removeAxis hands the axis back without deleting it, so it is deleted here.
    for (QAbstractAxis* axis : ChartRules->axes()) {
        ChartRules->removeAxis(axis);
        delete axis;
    }
    plotted_.clear();
    const bool fTransform = model_.FTransform();
    // The rows the filters let through, in the table's order.
    const int shown = filter_.rowCount();
    // At most kMaxPlotted rows are drawn, the first ones in table order.
    const int rows = std::min(shown, kMaxPlotted);
    const std::size_t classes = std::size(kClassColours);
    const bool byP = model_.Tested() && cbScatterColour->currentIndex() == 1;
    const ColourBand* names = byP ? kPClasses : kLiftClasses;
    // Rules at the same point are drawn as one marker, larger the more
    // rules it stands for.
    struct Spot {
        QPointF point;
        int rules = 0;
    };
    std::vector<std::vector<Spot>> spots(classes);
    // Maps exact coordinates to (class, index in spots[class]). The first rule at a point fixes
    // the marker's class; later rules there only add to its count, whatever their own class.
    std::map<std::pair<double, double>, std::pair<std::size_t, std::size_t>> at;
    double maxX = 0;
    plotted_.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        // Proxy row r in table order becomes a source row, the form that plotted_, ColourClass and
        // PlotPoint use.
        const int row = filter_.mapToSource(filter_.index(r, 0)).row();
        const std::size_t k = std::size_t(ColourClass(row));
        const QPointF point = PlotPoint(row);
        plotted_.push_back(row);
        maxX = std::max(maxX, point.x());
        const auto [it, added] =
            at.try_emplace({point.x(), point.y()}, std::make_pair(k, spots[k].size()));
        if (added)
            spots[k].push_back({point, 0});
        ++spots[it->second.first][it->second.second].rules;
    }
    const QString xName = fTransform ? QStringLiteral("r'") : tr("support");
    const QString yName = fTransform ? QStringLiteral("gamma'") : tr("confidence");
    auto* x = new QValueAxis;
    x->setTitleText(xName);
    // 5% room past the largest x; 1 when nothing or only zeros are drawn. applyNiceNumbers may
    // widen the range to round ticks.
    x->setRange(0, maxX > 0 ? maxX * 1.05 : 1);
    x->applyNiceNumbers();
    // Confidence and gamma' are shares: the axis ends at 1.
    auto* y = new QValueAxis;
    y->setTitleText(yName);
    // A little room above 1, so that rules of confidence 1 are drawn whole.
    y->setRange(0, 1.04);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    // Ticks at 0, 0.2, ..., 1.0 anchored at 0; the top 1.04 is not a tick.
    y->setTickInterval(0.2);
    y->setLabelFormat(QStringLiteral("%.1f"));
    ChartRules->addAxis(x, Qt::AlignBottom);
    ChartRules->addAxis(y, Qt::AlignLeft);
    // Smaller markers once more than 2000 rows are drawn.
    const qreal size = rows > 2000 ? 5 : 8;
    // Any series click, the ring's included, picks the nearest plotted rule, since one marker may
    // stand for several rules.
    auto clicked = [this](const QPointF& point) {
        const int row = RuleAt(point);
        if (row >= 0)
            SelectRule(row);
    };
    // A series per lift class and marker size: 1 rule, 2-4, 5-15, 16 and
    // more at one point. Only the first of a class shows in the legend.
    constexpr int kSizes = 4;
    auto sizeClass = [](int rules) {
        // Example: 3 rules at a point give size class 1, a marker of 8 × 1.6 = 12.8 when at most
        // 2000 rows are drawn.
        return rules <= 1 ? 0 : rules <= 4 ? 1 : rules <= 15 ? 2 : 3;
    };
    // A series holds at most kPointsPerSeries points: the chart's scatter
    // restyles a series' markers in time that grows with the square of
    // their number, which made 20,000 points take seconds.
    constexpr qsizetype kPointsPerSeries = 500;
    for (std::size_t k = 0; k < classes; ++k) {
        const QColor color = kClassColours[k];
        for (int sized = 0; sized < kSizes; ++sized) {
            QList<QPointF> points;
            for (const Spot& spot : spots[k])
                if (sizeClass(spot.rules) == sized)
                    points.append(spot.point);
            // An F-transform run draws all its cells in one class.
            if ((sized > 0 || fTransform) && points.isEmpty())
                continue;
            // The loop runs at least once, for the empty series above; then 500 points per series,
            // e.g. 1200 points become series of 500, 500 and 200.
            for (qsizetype from = 0; from == 0 || from < points.size(); from += kPointsPerSeries) {
                auto* series = new QScatterSeries;
                series->setName(fTransform ? tr("cells") : QString::fromUtf8(names[k].name));
                series->setColor(color);
                series->setBorderColor(color.darker(130));
                series->setMarkerSize(size * (1.0 + 0.6 * sized));
                series->replace(points.mid(from, kPointsPerSeries));
                ChartRules->addSeries(series);
                series->attachAxis(x);
                series->attachAxis(y);
                connect(series, &QScatterSeries::clicked, this, clicked);
                // Only the first chunk of size class 0 keeps its legend marker, so each class is
                // listed once.
                if (sized > 0 || from > 0)
                    for (QLegendMarker* marker : ChartRules->legend()->markers(series))
                        marker->setVisible(false);
            }
        }
    }
    // The selected rule: a ring around its point.
    selectedSeries_ = new QScatterSeries;
    selectedSeries_->setObjectName(QStringLiteral("selectedRule"));
    selectedSeries_->setName(tr("selected"));
    selectedSeries_->setMarkerSize(size + 10);
    selectedSeries_->setColor(Qt::transparent);
    // The ring takes the palette's window text colour so it stands out against the background in
    // either scheme.
    selectedSeries_->setBorderColor(palette().color(QPalette::WindowText));
    QPen ring(palette().color(QPalette::WindowText));
    ring.setWidthF(2);
    selectedSeries_->setPen(ring);
    ChartRules->addSeries(selectedSeries_);
    selectedSeries_->attachAxis(x);
    selectedSeries_->attachAxis(y);
    connect(selectedSeries_, &QScatterSeries::clicked, this, clicked);
    for (QLegendMarker* marker : ChartRules->legend()->markers(selectedSeries_))
        marker->setVisible(false);
    // No legend for F-transform cells, which are all one class, or for an empty plot.
    ChartRules->legend()->setVisible(!fTransform && rows > 0);
    QString title = fTransform ? tr("r' and gamma' of the cells")
                    : byP      ? tr("Support and confidence; colour: -log10 p")
                               : tr("Support and confidence; colour: lift");
    if (shown > rows)
        title += tr(" (the first %1 of %2 shown rules)").arg(rows).arg(shown);
    ChartRules->setTitle(title);
    // Must run after the axes are added, since StyleChart colours the chart's current axes.
    StyleChart();
    // The selection survives the redraw; the ring is placed for it again.
    MarkSelected();
    if (tabViews->currentWidget() == RuleMatrix)
        FillMatrix();
}

// Passes the source rows of all filtered rows, not capped by kMaxPlotted.
void TRuleBrowser::FillMatrix()
{
    // Every rule the filters let through, not only the drawn ones.
    std::vector<int> rows;
    rows.reserve(std::size_t(filter_.rowCount()));
    for (int r = 0; r < filter_.rowCount(); ++r)
        rows.push_back(filter_.mapToSource(filter_.index(r, 0)).row());
    RuleMatrix->SetRules(model_, rows);
}

void TRuleBrowser::MarkSelected()
{
    // Null until the first draw has run.
    if (!selectedSeries_)
        return;
    const int row = SelectedRule();
    // The ring is cleared when the selected rule is not among the drawn rows, as when it lies past
    // the cap.
    if (row < 0 || std::find(plotted_.begin(), plotted_.end(), row) == plotted_.end())
        selectedSeries_->clear();
    else
        selectedSeries_->replace(QList<QPointF>{PlotPoint(row)});
}

// Nearest by squared distance in axis values, not pixels; the first row in table order wins a tie,
// and -1 comes back when nothing is plotted.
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
