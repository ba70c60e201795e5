#pragma once

#include <QTableWidget>

#include <memory>

#include "mining/mining_host.h"

// The variable file as a table: one row per entry line with its name, its
// role from a list, the context ends as checked numbers and, for an
// F-transform antecedent, the number of partition nodes. Lines that are no
// entry are shown as they are and left alone.
struct TDataSnapshot;

class TVariableTable : public QTableWidget {
    Q_OBJECT

public:
    enum Column { NameColumn, RoleColumn, LowColumn, HighColumn, NodesColumn, ShapesColumn };
    // The column's values over its context (counts of equal intervals) and
    // the role, for the drawing in ShapesColumn.
    static constexpr int HistogramRole = Qt::UserRole + 1;
    static constexpr int RoleNumberRole = Qt::UserRole + 2;

    explicit TVariableTable(QWidget* parent = nullptr);

    // Fills the table from the lines of the text (the working copy).
    // With the data's table the rows show the values and the label shapes.
    void SetLines(const QStringList& lines, MiningMethod method, int cover = 0,
                  std::shared_ptr<const TDataSnapshot> data = nullptr);
    // True when some Low or High cell holds no number or Low is above High.
    bool HasRefusedCells() const;

signals:
    // An entry was changed here: the line to put in place of line `line`.
    void lineEdited(int line, const QString& text);

private:
    void RowChanged(int row);
    void MarkContext(int row, bool refused, const QString& why);
    void UpdateShapes(int row, int role, const QString& low, const QString& high);

    MiningMethod method_ = MiningMethod::Linguistic;
    bool filling_ = false;
    int cover_ = 0;
    std::shared_ptr<const TDataSnapshot> data_;
};
