/*
 * Shows the lines of a variable file as a table. Each line gets one row, and lines that are not
 * entries show only their text. Entry rows have a role box, editable Low and High cells, a
 * node-count spin box for F-transform, and a painted cell. That cell draws the data column's
 * histogram over the context with the label shapes on top. SetLines rebuilds every row with
 * filling_ set, so its own item changes are not taken as edits. RowChanged checks a changed row
 * and marks bad ends. When the row is valid, it refreshes the shapes and emits lineEdited with the
 * formatted line.
 */
#include "dialogs/variable_table.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

#include "dialogs/data_snapshot.h"
#include "dialogs/label_shapes.h"
#include "dialogs/variable_line.h"

namespace {

// The background of a refused Low or High cell. HasRefusedCells finds refusals by this exact
// colour.
const QColor kRefused(255, 215, 215);
// The bar count of the painted histograms, separate from the snapshot's own kBins.
constexpr int kBins = 30;

// The values of a column over its context as bars, and the label shapes
// over them as lines: what the labels mean on this data.
class TShapesDelegate : public QStyledItemDelegate {
public:
    // cover and method point at the table's own fields, so every paint sees the values from the
    // latest SetLines.
    TShapesDelegate(TVariableTable* table, const int* cover, const MiningMethod* method)
        : QStyledItemDelegate(table), cover_(cover), method_(method)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The bars come from HistogramRole, stored by UpdateShapes. An empty list, meaning no data
        // or no valid context, draws only the default cell.
        const QList<int> bins = index.data(TVariableTable::HistogramRole).value<QList<int>>();
        const QRectF area = QRectF(option.rect).adjusted(3, 3, -3, -3);
        if (bins.isEmpty() || area.width() < 10)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The floor of 1 lets an all-zero histogram draw flat bars instead of dividing by zero.
        const int highest = std::max(1, *std::max_element(bins.begin(), bins.end()));
        const double width = area.width() / bins.size();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 255, 60));
        for (qsizetype i = 0; i < bins.size(); ++i) {
            // Bars are scaled to the tallest one: with highest 8, a bin of 2 fills a quarter of
            // the height.
            const double h = area.height() * bins[i] / highest;
            painter->drawRect(QRectF(area.left() + i * width, area.bottom() - h, width, h));
        }
        const QModelIndex low = index.siblingAtColumn(TVariableTable::LowColumn);
        const QModelIndex high = index.siblingAtColumn(TVariableTable::HighColumn);
        float lo = 0, hi = 0;
        if (ParseNumber(low.data().toString(), lo) && ParseNumber(high.data().toString(), hi)) {
            // The shapes are rebuilt from the cell texts on every paint, with at most 60
            // F-transform nodes.
            const TLabelShapes shapes(*method_, index.data(TVariableTable::RoleNumberRole).toInt(),
                                      lo, hi, *cover_, 60);
            const QColor colours[] = {QColor(0, 150, 0), QColor(200, 120, 0), QColor(150, 0, 150)};
            for (int s = 0; s < shapes.Count(); ++s) {
                QPolygonF line;
                // There are 49 samples across the context; for lo 0 and hi 48 they fall at x = 0,
                // 1, up to 48. A membership of 1 reaches the top of the area.
                for (int i = 0; i <= 48; ++i) {
                    const double x = lo + (double(hi) - lo) * i / 48;
                    line.append(QPointF(area.left() + area.width() * i / 48,
                                        area.bottom() - area.height() * shapes.Membership(s, x)));
                }
                painter->setPen(QPen(colours[s % 3], 1.5));
                painter->drawPolyline(line);
            }
        }
        painter->restore();
    }

private:
    const int* cover_;
    const MiningMethod* method_;
};

} // namespace

TVariableTable::TVariableTable(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("twVariables"));
    setColumnCount(6);
    setHorizontalHeaderLabels(
        {tr("Column"), tr("Role"), tr("Low"), tr("High"), tr("Nodes"), tr("Values and labels")});
    // The delegate gets pointers to cover_ and method_, which SetLines updates in place.
    setItemDelegateForColumn(ShapesColumn, new TShapesDelegate(this, &cover_, &method_));
    verticalHeader()->setDefaultSectionSize(34);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // Only changes to Low or High count as edits; filling_ mutes the changes the table makes
    // itself.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && (item->column() == LowColumn || item->column() == HighColumn))
            RowChanged(item->row());
    });
}

void TVariableTable::SetLines(const QStringList& lines, MiningMethod method, int cover,
                              std::shared_ptr<const TDataSnapshot> data)
{
    // filling_ stays set until the end, so the items set below do not trigger RowChanged.
    filling_ = true;
    method_ = method;
    cover_ = cover;
    data_ = std::move(data);
    const bool ftransform = method == MiningMethod::FTransform;
    clearContents();
    setRowCount(int(lines.size()));
    setColumnHidden(NodesColumn, !ftransform);
    for (int row = 0; row < rowCount(); ++row) {
        const std::optional<TVariableLine> entry = ParseVariableLine(lines[row]);
        auto* name = new QTableWidgetItem(entry ? entry->name : lines[row]);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        setItem(row, NameColumn, name);
        if (!entry) {
            name->setToolTip(tr("Not an entry line; edit it as text."));
            continue;
        }
        auto* role = new QComboBox(this);
        role->addItems({tr("Ignored"), tr("Antecedent"), tr("Succedent")});
        int index = 0;
        // For F-transform, a role of 2 or more is an antecedent with that many nodes, -1 is a
        // succedent, and anything else is Ignored. For other methods, roles 0 to 2 pick the box
        // directly and other values fall back to Ignored.
        if (ftransform)
            index = entry->role >= 2 ? 1 : entry->role == -1 ? 2 : 0;
        else
            index = entry->role >= 0 && entry->role <= 2 ? entry->role : 0;
        role->setCurrentIndex(index);
        setCellWidget(row, RoleColumn, role);
        setItem(row, LowColumn, new QTableWidgetItem(entry->low));
        setItem(row, HighColumn, new QTableWidgetItem(entry->high));
        auto* nodes = new QSpinBox(this);
        nodes->setRange(2, 10000);
        // Rows that are not antecedents start at 5 nodes, the count used if the role is switched
        // to Antecedent.
        nodes->setValue(entry->role >= 2 ? entry->role : 5);
        nodes->setEnabled(ftransform && index == 1);
        setCellWidget(row, NodesColumn, nodes);
        auto* shapes = new QTableWidgetItem;
        shapes->setFlags(Qt::ItemIsEnabled);
        setItem(row, ShapesColumn, shapes);
        UpdateShapes(row, entry->role, entry->low, entry->high);
        // Changing the role or the node count re-checks the row and rewrites its line.
        connect(role, &QComboBox::activated, this, [this, row] { RowChanged(row); });
        connect(nodes, &QSpinBox::valueChanged, this, [this, row] { RowChanged(row); });
        // New rows start unmarked; a row is checked only once it is edited.
        MarkContext(row, false, QString());
    }
    resizeColumnsToContents();
    // The shapes column is kept at least 160 pixels wide.
    setColumnWidth(ShapesColumn, std::max(columnWidth(ShapesColumn), 160));
    filling_ = false;
}

bool TVariableTable::HasRefusedCells() const
{
    for (int row = 0; row < rowCount(); ++row)
        if (const QTableWidgetItem* low = item(row, LowColumn))
            if (low->background().color() == kRefused)
                return true;
    return false;
}

void TVariableTable::MarkContext(int row, bool refused, const QString& why)
{
    for (const int column : {LowColumn, HighColumn})
        if (QTableWidgetItem* cell = item(row, column)) {
            cell->setBackground(refused ? QBrush(kRefused) : QBrush());
            cell->setToolTip(why);
        }
}

void TVariableTable::RowChanged(int row)
{
    auto* role = qobject_cast<QComboBox*>(cellWidget(row, RoleColumn));
    auto* nodes = qobject_cast<QSpinBox*>(cellWidget(row, NodesColumn));
    if (!role || !nodes)
        return;
    const bool ftransform = method_ == MiningMethod::FTransform;
    nodes->setEnabled(ftransform && role->currentIndex() == 1);
    TVariableLine entry;
    entry.name = item(row, NameColumn)->text();
    if (ftransform)
        entry.role = role->currentIndex() == 1   ? nodes->value()
                     : role->currentIndex() == 2 ? -1
                                                 : 0;
    else
        entry.role = role->currentIndex();
    entry.low = item(row, LowColumn)->text().trimmed();
    entry.high = item(row, HighColumn)->text().trimmed();
    float low = 0, high = 0;
    const bool lowOk = ParseNumber(entry.low, low);
    const bool highOk = ParseNumber(entry.high, high);
    // The first failing check wins. For example, Low "a" with High "3" gives "Low is not a
    // number."
    const QString why = !lowOk       ? tr("Low is not a number.")
                        : !highOk    ? tr("High is not a number.")
                        : low > high ? tr("Low is above High.")
                                     : QString();
    // Marking changes item backgrounds, which fires itemChanged; filling_ keeps that from
    // re-entering RowChanged.
    filling_ = true;
    MarkContext(row, !why.isEmpty(), why);
    filling_ = false;
    if (why.isEmpty()) {
        filling_ = true;
        UpdateShapes(row, entry.role, entry.low, entry.high);
        filling_ = false;
        // Only a valid row is written back; a refused row leaves its memo line as it was.
        emit lineEdited(row, FormatVariableLine(entry));
    }
}

void TVariableTable::UpdateShapes(int row, int role, const QString& low, const QString& high)
{
    QTableWidgetItem* cell = item(row, ShapesColumn);
    if (!cell)
        return;
    cell->setData(RoleNumberRole, role);
    float lo = 0, hi = 0;
    QList<int> bins;
    // The entry's line is the data column of the same number.
    if (data_ && row < data_->table.rows.columns() && ParseNumber(low, lo) &&
        ParseNumber(high, hi) && lo < hi) {
        bins.fill(0, kBins);
        const DataRows& rows = data_->table.rows;
        for (int r = 0; r < rows.size(); ++r) {
            const float v = rows[r][std::size_t(row)];
            if (!(v >= lo && v <= hi))
                continue; // outside the context, or missing
            // Example: lo 0, hi 10, v 5 gives 5/10*30 = bin 15, while v 10 gives 30, which is
            // capped to 29.
            const int bin = std::min(kBins - 1, int((double(v) - lo) / (double(hi) - lo) * kBins));
            ++bins[bin];
        }
    }
    cell->setData(HistogramRole, QVariant::fromValue(bins));
}
