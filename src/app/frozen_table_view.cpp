/*
 * Keeps a table's first column fixed while the rest scrolls sideways, by laying a second
 * QTableView over it. Both views share one model and one selection model. Column width, row
 * heights, vertical scroll position and sort indicator are copied from the main view to the
 * overlay. The overlay is placed again after every resize and geometry update. Cursor moves and
 * scrollTo keep the current cell out from under it.
 */
#include "app/frozen_table_view.h"

#include <QHeaderView>
#include <QScrollBar>

TFrozenTableView::TFrozenTableView(QWidget* parent)
    : QTableView(parent), frozen_(new QTableView(this))
{
    frozen_->setObjectName(QStringLiteral("tvFrozen"));
    // Without focus the overlay never takes keyboard input; keys stay with the main view.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The overlay has no scroll bars of its own; it follows the main view's vertical bar.
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views scroll per pixel so the two scroll bar values mean the same offset.
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    frozen_->setEditTriggers(NoEditTriggers);
    frozen_->setSelectionBehavior(SelectRows);
    frozen_->setWordWrap(false);
    // No frame of its own; a style sheet would do the same but would keep the
    // head in the palette it was first drawn with.
    frozen_->setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(ScrollPerPixel);
    // The main viewport lies under the overlay, so the overlay paints on top of column 0.
    viewport()->stackUnder(frozen_);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section == 0) {
                    frozen_->setColumnWidth(0, size);
                    PlaceFrozen();
                }
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { frozen_->setRowHeight(section, size); });
    // The two-way link does not loop: setValue with an unchanged value emits no valueChanged.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A click on the frozen head sorts like one on the table's own.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QHeaderView* own = horizontalHeader();
        // A second click on the ascending section sorts it descending; any other click sorts
        // ascending.
        const Qt::SortOrder order = own->sortIndicatorSection() == section &&
                                            own->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        sortByColumn(section, order);
    });
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, frozen_->horizontalHeader(),
            &QHeaderView::setSortIndicator);
}

void TFrozenTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Sharing the selection model shows a selected row in both views.
    frozen_->setSelectionModel(selectionModel());
    frozen_->horizontalHeader()->setSortIndicatorShown(true);
    // A reset or layout change can bring new columns, which must be hidden in the overlay again.
    connect(model, &QAbstractItemModel::modelReset, this, &TFrozenTableView::ShowFirstColumnOnly);
    connect(model, &QAbstractItemModel::layoutChanged, this,
            &TFrozenTableView::ShowFirstColumnOnly);
    ShowFirstColumnOnly();
}

void TFrozenTableView::ShowFirstColumnOnly()
{
    const int columns = model() ? model()->columnCount() : 0;
    // Every column but the first is hidden in the overlay.
    for (int column = 1; column < columns; ++column)
        frozen_->setColumnHidden(column, true);
    if (columns > 0) {
        frozen_->setColumnHidden(0, isColumnHidden(0));
        frozen_->setColumnWidth(0, columnWidth(0));
    }
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // The overlay is hidden when the table has no columns or column 0 is hidden in the main view.
    frozen_->setVisible(columns > 0 && !isColumnHidden(0));
    PlaceFrozen();
}

void TFrozenTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    PlaceFrozen();
}

void TFrozenTableView::updateGeometries()
{
    QTableView::updateGeometries();
    PlaceFrozen();
}

void TFrozenTableView::PlaceFrozen()
{
    // The overlay starts after the row header and frame and is tall enough for the column header
    // and viewport together.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

QModelIndex TFrozenTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Moving left keeps the current cell clear of the frozen column.
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    if (action == MoveLeft && current.column() > 0 &&
        visualRect(current).topLeft().x() < frozen_->columnWidth(0)) {
        // Scrolls left by the overlap: an 80-pixel frozen column and a cell at x 30 with scroll
        // value 200 gives 150.
        const int target = horizontalScrollBar()->value() + visualRect(current).topLeft().x() -
                           frozen_->columnWidth(0);
        horizontalScrollBar()->setValue(target);
    }
    return current;
}

void TFrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // An invalid index has column -1 and is not passed on.
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
    else if (index.isValid())
        QTableView::scrollTo(index.sibling(index.row(), 0), hint);
}
