#pragma once

#include <QTableWidget>

#include "mining/mining_host.h"

// The variable file as a table: one row per entry line with its name, its
// role from a list, the context ends as checked numbers and, for an
// F-transform antecedent, the number of partition nodes. Lines that are no
// entry are shown as they are and left alone.
class TVariableTable : public QTableWidget {
    Q_OBJECT

public:
    enum Column { NameColumn, RoleColumn, LowColumn, HighColumn, NodesColumn };

    explicit TVariableTable(QWidget* parent = nullptr);

    // Fills the table from the lines of the text (the working copy).
    void SetLines(const QStringList& lines, MiningMethod method);
    // True when some Low or High cell holds no number or Low is above High.
    bool HasRefusedCells() const;

signals:
    // An entry was changed here: the line to put in place of line `line`.
    void lineEdited(int line, const QString& text);

private:
    void RowChanged(int row);
    void MarkContext(int row, bool refused, const QString& why);

    MiningMethod method_ = MiningMethod::Linguistic;
    bool filling_ = false;
};
