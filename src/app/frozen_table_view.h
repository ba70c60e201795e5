#pragma once

#include <QTableView>

// A table whose first column stays in place while the others scroll
// sideways: a second view over the same model and selection lies on it.
class TFrozenTableView : public QTableView {
    Q_OBJECT

public:
    explicit TFrozenTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The view that shows the first column.
    QTableView* Frozen() const { return frozen_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void PlaceFrozen();
    void ShowFirstColumnOnly();

    QTableView* frozen_;
};
