#pragma once

#include <QTableWidget>

#include <vector>

class TRuleTableModel;

// The rules grouped: one row per antecedent condition ("weight is small"),
// one column per succedent ("mpg is big"); a cell holds how many rules join
// them and is coloured by their mean lift (gamma' for F-transform cells), so
// that the strong groups stand out at a glance.
class TRuleMatrix : public QTableWidget {
    Q_OBJECT

public:
    explicit TRuleMatrix(QWidget* parent = nullptr);

    // Groups the given source rows of the model.
    void SetRules(const TRuleTableModel& model, const std::vector<int>& rows);

    // The rules of a cell (row, column), or 0.
    int RulesAt(int row, int column) const;
    // The background of a cell whose mean is this share (0 to 1) of the
    // strongest group's; its text is black or white, whichever reads.
    static QColor CellColour(double share);
};
