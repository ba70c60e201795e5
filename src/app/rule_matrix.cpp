/*
 * Builds the grouped matrix of rules: for each given source row, every non-empty antecedent cell
 * becomes a condition ("header is words") paired with that row's succedent, and each pair counts
 * its rules and sums the chosen measure (gamma' for F-transform runs, lift otherwise). The
 * std::map containers keep conditions and succedents in text order, which becomes the row and
 * column order once positions are assigned after counting. Each group then fills one cell with its
 * count, a colour set by its mean relative to the strongest mean, and a tooltip. The count is also
 * stored under Qt::UserRole, where RulesAt reads it back.
 */
#include "app/rule_matrix.h"

#include <QHeaderView>

#include <algorithm>
#include <map>

#include "app/colours.h"
#include "app/rule_table_model.h"

TRuleMatrix::TRuleMatrix(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("tvRuleMatrix"));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    horizontalHeader()->setDefaultSectionSize(70);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void TRuleMatrix::SetRules(const TRuleTableModel& model, const std::vector<int>& rows)
{
    struct Group {
        int rules = 0;
        double strength = 0; // sum of lifts (or gamma')
    };
    std::map<QString, int> conditions, succedents;
    std::map<std::pair<QString, QString>, Group> groups;
    const bool fTransform = model.FTransform();
    const QString measure = fTransform ? QStringLiteral("gamma'") : QStringLiteral("lift");
    // Counts the variables not marked as succedents. The loop below takes variable indices below
    // this count as the antecedent cells, so it relies on those variables coming first.
    const int firstSuccedent = [&model] {
        int antecedents = 0;
        for (const ExportVariable& v : model.Rules().variables)
            antecedents += !v.succedent;
        return antecedents;
    }();
    for (const int row : rows) {
        const QString& succedent = model.Succedent(row);
        // The succedent gets a column even when the row has no non-empty antecedent cell.
        succedents.emplace(succedent, 0);
        const double value = model.Value(row, measure);
        for (int v = 0; v < firstSuccedent; ++v) {
            const QString words = model.Cell(row, v);
            // An empty cell means the variable takes no part in this rule.
            if (words.isEmpty())
                continue;
            const QString condition =
                model.headerData(model.FirstVariableColumn() + v, Qt::Horizontal).toString() +
                tr(" is ") + words;
            conditions.emplace(condition, 0);
            // operator[] creates a zero group the first time a condition and succedent pair is
            // met.
            Group& group = groups[{condition, succedent}];
            ++group.rules;
            group.strength += value;
        }
    }
    clear();
    setRowCount(int(conditions.size()));
    setColumnCount(int(succedents.size()));
    int index = 0;
    // The map iterates in text order, so rows come out alphabetical. Each row's index is written
    // back into the map so that setItem below can look it up.
    for (auto& [text, position] : conditions) {
        position = index;
        setVerticalHeaderItem(index++, new QTableWidgetItem(text));
    }
    index = 0;
    for (auto& [text, position] : succedents) {
        position = index;
        setHorizontalHeaderItem(index++, new QTableWidgetItem(text));
    }
    // Starting at 0 means that when every mean is 0 or below, the share is 0 and every cell gets
    // the palest colour.
    double strongest = 0;
    for (const auto& [key, group] : groups)
        strongest = std::max(strongest, group.strength / group.rules);
    for (const auto& [key, group] : groups) {
        const double mean = group.strength / group.rules;
        auto* cell = new QTableWidgetItem(QString::number(group.rules));
        cell->setTextAlignment(Qt::AlignCenter);
        // From pale to full red as the mean nears the strongest group's.
        const double share = strongest > 0 ? std::clamp(mean / strongest, 0.0, 1.0) : 0.0;
        const QColor background = CellColour(share);
        cell->setBackground(background);
        cell->setForeground(TextColourOn(background));
        cell->setToolTip(tr("%1 rules; mean %2 %3")
                             .arg(group.rules)
                             .arg(fTransform ? QStringLiteral("gamma'") : tr("lift"))
                             .arg(mean, 0, 'f', 3));
        cell->setData(Qt::UserRole, group.rules);
        setItem(conditions[key.first], succedents[key.second], cell);
    }
}

QColor TRuleMatrix::CellColour(double share)
{
    // The hue is 0 (red) and the value is full. Saturation runs from 0.08 at share 0 to 0.80 at
    // share 1, so share 0.5 gives 0.44.
    return QColor::fromHsvF(0.0, 0.08 + 0.72 * std::clamp(share, 0.0, 1.0), 1.0);
}

int TRuleMatrix::RulesAt(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    // Pairs with no group have no item, which gives 0.
    return cell ? cell->data(Qt::UserRole).toInt() : 0;
}
