/*
 * Shows an open data table in a widget that reads the file on a worker thread. The worker builds a
 * shared snapshot and queues Show back onto the widget's thread. Show hands the snapshot to both
 * the records model and the column summary model, which each keep their own reference and reset
 * their views. A generation counter, bumped by every ShowFile, lets Show drop results from files
 * that were replaced while they were still being read. Finished reader threads remove and delete
 * themselves; the destructor waits for those still listed.
 */
#include "app/data_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "table/csv_reader.h"

namespace {

// Seven significant digits match what a float holds; the 'g' format switches to exponent form once
// a value needs more digits than that before the point.
QString Number(float value)
{
    return QString::number(double(value), 'g', 7);
}

// Draws a column's histogram as bars filling the cell.
class THistogramDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Only the histogram column answers this role, so every other cell falls back to ordinary
        // painting.
        const QVariant counts = index.data(TColumnSummaryModel::HistogramRole);
        if (!counts.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QList<int> bins = counts.value<QList<int>>();
        // An empty or all-zero histogram draws nothing, which also keeps the height division below
        // from dividing by zero.
        const int highest = bins.isEmpty() ? 0 : *std::max_element(bins.begin(), bins.end());
        if (highest <= 0)
            return;
        // Insets the bars two pixels from the sides and bottom and three from the top of the cell.
        const QRectF area = QRectF(option.rect).adjusted(2, 3, -2, -2);
        // Each bin gets an equal slot; the bar is one pixel narrower than its slot to leave a gap,
        // but never under one pixel.
        const double width = area.width() / double(bins.size());
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(QPalette::Highlight));
        for (qsizetype i = 0; i < bins.size(); ++i) {
            // Heights scale to the tallest bin: bins {2, 4, 1} in a 20-pixel area give bars 10, 20
            // and 5 pixels tall.
            const double h = area.height() * bins[i] / highest;
            painter->drawRect(
                QRectF(area.left() + i * width, area.bottom() - h, std::max(1.0, width - 1), h));
        }
        painter->restore();
    }
};

} // namespace

// Resetting the whole model is cheap here because rows are read from the snapshot on demand.
void TDataTableModel::SetSnapshot(std::shared_ptr<const TDataSnapshot> snapshot)
{
    beginResetModel();
    snapshot_ = std::move(snapshot);
    endResetModel();
}

int TDataTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children, and no snapshot means an empty table.
    return parent.isValid() || !snapshot_ ? 0 : snapshot_->table.rows.size();
}

int TDataTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !snapshot_ ? 0 : snapshot_->table.rows.columns();
}

QVariant TDataTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !snapshot_)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The summary row number equals the table column number, so the column indexes both the record
    // and the names.
    const float value = snapshot_->table.rows[index.row()][std::size_t(index.column())];
    // Missing values show as blank cells.
    return IsMissingValue(value) ? QString() : Number(value);
}

QVariant TDataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !snapshot_)
        return {};
    // Row headers count records from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return QString::fromStdString(snapshot_->table.names[std::size_t(section)]);
}

void TColumnSummaryModel::SetSnapshot(std::shared_ptr<const TDataSnapshot> snapshot)
{
    beginResetModel();
    snapshot_ = std::move(snapshot);
    endResetModel();
}

int TColumnSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !snapshot_ ? 0 : int(snapshot_->columns.size());
}

int TColumnSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant TColumnSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !snapshot_)
        return {};
    const TDataSnapshot::Column& column = snapshot_->columns[std::size_t(index.row())];
    // A column with every value missing has no meaningful minimum or maximum, so those cells stay
    // blank.
    const bool empty = column.missing == snapshot_->table.rows.size();
    // The histogram counts are copied into a QList so the delegate can read them from a QVariant;
    // column 4 has no display text.
    if (role == HistogramRole && index.column() == 4)
        return QVariant::fromValue(QList<int>(column.histogram.begin(), column.histogram.end()));
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        // Summary row i describes table column i, so its name comes from the table's names at that
        // position.
        return QString::fromStdString(snapshot_->table.names[std::size_t(index.row())]);
    case 1:
        return empty ? QString() : Number(column.minimum);
    case 2:
        return empty ? QString() : Number(column.maximum);
    case 3:
        return column.missing;
    default:
        return {};
    }
}

QVariant TColumnSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    const char* const heads[] = {"Column", "Minimum", "Maximum", "Missing", "Histogram"};
    // Out-of-range sections get no header.
    return section >= 0 && section < 5 ? tr(heads[section]) : QVariant();
}

TDataView::TDataView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 0);
    // Starts with the same hint Show puts back when no file is open.
    lbDataInfo = new QLabel(tr("Open a data file to see its records here."), this);
    lbDataInfo->setObjectName(QStringLiteral("lbDataInfo"));
    lbDataInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(lbDataInfo);
    // Hidden until Show has left-out columns to list.
    lbLeftOut = new QLabel(this);
    lbLeftOut->setObjectName(QStringLiteral("lbLeftOut"));
    lbLeftOut->setWordWrap(true);
    lbLeftOut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbLeftOut->hide();
    outer->addWidget(lbLeftOut);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitData"));
    tvData = new QTableView(split);
    tvData->setObjectName(QStringLiteral("tvData"));
    tvData->setModel(&records_);
    tvData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvData->setWordWrap(false);
    // Fixed row heights: the view never measures a million rows.
    tvData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels of padding over the font height.
    tvData->verticalHeader()->setDefaultSectionSize(tvData->fontMetrics().height() + 6);
    tvData->horizontalHeader()->setDefaultSectionSize(90);
    tvColumns = new QTableView(split);
    tvColumns->setObjectName(QStringLiteral("tvColumns"));
    tvColumns->setModel(&columns_);
    tvColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvColumns->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvColumns->verticalHeader()->hide();
    // The delegate is parented to the summary view, which deletes it.
    tvColumns->setItemDelegateForColumn(4, new THistogramDelegate(tvColumns));
    tvColumns->horizontalHeader()->setStretchLastSection(true);
    split->addWidget(tvData);
    split->addWidget(tvColumns);
    // The records get three fifths of the width, the summaries two fifths.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);
    // Choosing a column in the summary shows it in the records.
    connect(tvColumns->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Summary row r is table column r; with no records there is no cell to scroll to.
                if (current.isValid() && records_.rowCount() > 0)
                    tvData->scrollTo(records_.index(0, current.row()),
                                     QAbstractItemView::PositionAtTop);
            });
}

TDataView::~TDataView()
{
    // Threads that already finished have removed themselves from the list, so only running readers
    // are waited for here.
    for (QThread* reader : readers_) {
        reader->wait();
        delete reader;
    }
}

void TDataView::ShowFile(const QString& path)
{
    // Bumping the generation first makes any read still running stale, even when the new path is
    // empty.
    const int generation = ++generation_;
    if (path.isEmpty()) {
        // An empty path clears both models at once, with no thread.
        Show(nullptr, generation);
        return;
    }
    loading_ = true;
    lbDataInfo->setText(tr("Reading %1 ...").arg(path));
    // The path is copied into a std::string so the thread never touches the QString.
    const std::string bytes = path.toStdString();
    QThread* reader = QThread::create([this, bytes, generation] {
        std::shared_ptr<const TDataSnapshot> snapshot = ReadDataSnapshot(bytes);
        // Show runs queued on this widget's thread, because models and labels must be touched only
        // there.
        QMetaObject::invokeMethod(
            this, [this, snapshot, generation] { Show(snapshot, generation); },
            Qt::QueuedConnection);
    });
    readers_.push_back(reader);
    // The finished signal arrives on this widget's thread; waiting makes sure the thread has fully
    // returned before it is deleted.
    connect(reader, &QThread::finished, this, [this, reader] {
        reader->wait();
        std::erase(readers_, reader);
        delete reader;
    });
    // Low priority keeps the window responsive while a large file is parsed.
    reader->start(QThread::LowPriority);
}

void TDataView::Show(std::shared_ptr<const TDataSnapshot> snapshot, int generation)
{
    // A stale result returns before loading_ changes, so a newer read still in progress still
    // counts as loading.
    if (generation != generation_)
        return; // an earlier file: another was opened since
    loading_ = false;
    // The widget and both models share one snapshot, which also outlives the view while dialogs
    // hold SharedSnapshot.
    snapshot_ = snapshot;
    records_.SetSnapshot(snapshot);
    columns_.SetSnapshot(snapshot);
    QStringList leftOut;
    if (snapshot)
        for (const std::string& column : snapshot->leftOut)
            leftOut.append(QString::fromStdString(column));
    lbLeftOut->setText(tr("Left out: %1").arg(leftOut.join(QStringLiteral("; "))));
    // The left-out line shows only when some column was left out.
    lbLeftOut->setVisible(!leftOut.isEmpty());
    if (!snapshot)
        lbDataInfo->setText(tr("Open a data file to see its records here."));
    else if (!snapshot->error.empty())
        lbDataInfo->setText(tr("%1 cannot be shown: %2")
                                .arg(QString::fromStdString(snapshot->path),
                                     QString::fromStdString(snapshot->error)));
    else
        lbDataInfo->setText(tr("%1: %2 records, %3 columns")
                                .arg(QString::fromStdString(snapshot->path))
                                .arg(snapshot->table.rows.size())
                                .arg(snapshot->table.rows.columns()));
    tvColumns->resizeColumnsToContents();
    // Emitted for an empty path and for a failed read too, once the current generation is shown.
    emit loaded();
}
