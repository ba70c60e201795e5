#include "dialogs/variable_table.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSpinBox>

#include "dialogs/analytic.h"
#include "dialogs/variable_line.h"

namespace {

const QColor kRefused(255, 215, 215);

} // namespace

TVariableTable::TVariableTable(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("twVariables"));
    setColumnCount(5);
    setHorizontalHeaderLabels({tr("Column"), tr("Role"), tr("Low"), tr("High"), tr("Nodes")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && (item->column() == LowColumn || item->column() == HighColumn))
            RowChanged(item->row());
    });
}

void TVariableTable::SetLines(const QStringList& lines, MiningMethod method)
{
    filling_ = true;
    method_ = method;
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
        nodes->setValue(entry->role >= 2 ? entry->role : 5);
        nodes->setEnabled(ftransform && index == 1);
        setCellWidget(row, NodesColumn, nodes);
        connect(role, &QComboBox::activated, this, [this, row] { RowChanged(row); });
        connect(nodes, &QSpinBox::valueChanged, this, [this, row] { RowChanged(row); });
        MarkContext(row, false, QString());
    }
    resizeColumnsToContents();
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
    const QString why = !lowOk       ? tr("Low is not a number.")
                        : !highOk    ? tr("High is not a number.")
                        : low > high ? tr("Low is above High.")
                                     : QString();
    filling_ = true;
    MarkContext(row, !why.isEmpty(), why);
    filling_ = false;
    if (why.isEmpty())
        emit lineEdited(row, FormatVariableLine(entry));
}
