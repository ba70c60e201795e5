/*
 * Flattens an ExportModel into dense arrays for the rule table. Each distinct (variable, words)
 * condition is stored once, with its lower-case phrase and its alphabetical rank. Each row's
 * variable cells hold ids into those, the measures sit row-major in one vector of doubles, and
 * succedent texts are interned. SetRules rebuilds everything inside a model reset. data serves
 * display text, sort numbers and alignment from these arrays. TRuleFilter, as a proxy over this
 * model, filters by succedent and by per-condition text matches computed once per text, and it
 * sorts by ranks and stored numbers rather than by display strings.
 */
#include "app/rule_table_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "mining/fisher_test.h"

namespace {

QString Text(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The measure columns of a Linguistic run; the p-values follow when tested.
constexpr int kPValue = 7;
// Measures 0 to 6 are a, b, c, d, support, confidence and lift, so the p-values take indices 7 and
// 8.
constexpr int kPAdjusted = 8;

// A p-value in three digits; one that underflows a double is written from
// its logarithm ("3.2e-412"), not as 0.
QString PValueText(double p, double minusLog10)
{
    // A positive p, or one with no logarithm to fall back on, is written plainly.
    if (p > 0.0 || minusLog10 <= 0.0)
        return QString::number(p, 'g', 3);
    // For example, minusLog10 411.49 gives exponent floor(-411.49) = -412 and mantissa 10^0.51,
    // about 3.2, so the text is "3.2e-412".
    const double exponent = std::floor(-minusLog10);
    return QStringLiteral("%1e%2")
        .arg(std::pow(10.0, -minusLog10 - exponent), 0, 'f', 1)
        .arg(qlonglong(exponent));
}

} // namespace

TRuleTableModel::TRuleTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TRuleTableModel::Clear()
{
    // An empty model has no variables, so columnCount drops to 0.
    SetRules(ExportModel());
}

void TRuleTableModel::SetRules(ExportModel rules)
{
    // Every cache is cleared inside the reset, so that no array sized for the previous rules
    // outlives it.
    beginResetModel();
    rules_ = std::move(rules);
    measureNames_.clear();
    words_.clear();
    phrases_.clear();
    ranks_.clear();
    conditions_.clear();
    measures_.clear();
    minusLog10P_.clear();
    succedents_.clear();
    succedentOf_.clear();

    if (rules_.fTransform) {
        // An F-transform run has four fixed measures, then one centre column per antecedent
        // variable, in variable order.
        measureNames_ = {"r'", "gamma'", "gamma2'", "gamma3'"};
        for (const ExportVariable& variable : rules_.variables)
            if (!variable.succedent)
                measureNames_.append(Text(variable.name) + QStringLiteral(" centre"));
    } else {
        measureNames_ = {"a", "b", "c", "d", "support", "confidence", "lift"};
        // The p-value columns appear only if at least one rule has tested counts. minusLog10P_ is
        // then sized for all rows, and Tested() checks exactly that.
        const bool tested =
            std::any_of(rules_.rules.begin(), rules_.rules.end(),
                        [](const ExportRule& rule) { return rule.counts && rule.counts->tested; });
        if (tested) {
            measureNames_.append({QStringLiteral("p-value"), QStringLiteral("adj. p-value")});
            minusLog10P_.assign(rules_.rules.size(), 0.0);
        }
    }

    const std::size_t rows = rules_.rules.size();
    const std::size_t columns = rules_.variables.size();
    const std::size_t measures = std::size_t(measureNames_.size());
    // -1 marks a variable taking no part in the rule; measures start at 0.
    conditions_.assign(rows * columns, -1);
    measures_.assign(rows * measures, 0.0);
    succedentOf_.reserve(rows);
    // Keyed by (variable, words), so the same words under two variables are two distinct
    // conditions.
    std::map<std::pair<int, std::string>, int> conditionIds;
    std::map<std::string, std::size_t> succedentIds;
    for (std::size_t row = 0; row < rows; ++row) {
        const ExportRule& rule = rules_.rules[row];
        for (const auto* part : {&rule.antecedent, &rule.succedent})
            for (const ExportCondition& condition : *part) {
                // The offered id is the next index into words_. Words and phrase are appended only
                // when the key is new, so ids stay aligned with words_, phrases_ and later ranks_.
                const auto [at, added] = conditionIds.try_emplace(
                    {condition.variable, condition.words}, int(words_.size()));
                if (added) {
                    words_.push_back(Text(condition.words));
                    phrases_.push_back(
                        (Text(rules_.variables[std::size_t(condition.variable)].name) +
                         QStringLiteral(" is ") + words_.back())
                            .toLower());
                }
                conditions_[row * columns + std::size_t(condition.variable)] = at->second;
            }
        const std::string succedent = ConditionsText(rules_, rule.succedent);
        const auto [at, added] = succedentIds.try_emplace(succedent, succedents_.size());
        if (added)
            succedents_.push_back(Text(succedent));
        succedentOf_.push_back(at->second);

        double* out = &measures_[row * measures];
        if (rules_.fTransform) {
            // A rule without cell measures, or without counts below, gets the default-constructed
            // values.
            const CellMeasures cell = rule.cell.value_or(CellMeasures());
            out[0] = cell.support;
            out[1] = cell.gamma1;
            out[2] = cell.gamma2;
            out[3] = cell.gamma3;
            // Centres beyond the centre columns are dropped; missing ones stay 0.
            for (std::size_t k = 0; k < cell.centres.size() && 4 + k < measures; ++k)
                out[4 + k] = cell.centres[k];
        } else {
            const AssociationCounts counts = rule.counts.value_or(AssociationCounts());
            out[0] = counts.a;
            out[1] = counts.b;
            out[2] = counts.c;
            out[3] = counts.d;
            out[4] = Support(counts);
            out[5] = Confidence(counts);
            out[6] = Lift(counts);
            if (!minusLog10P_.empty()) {
                out[kPValue] = counts.pValue;
                out[kPAdjusted] = counts.pAdjusted;
                // When the p-value has underflowed to 0, its logarithm is taken from the four-fold
                // counts instead, so sorting and colouring still see a finite value.
                minusLog10P_[row] = counts.pValue > 0.0 ? -std::log10(counts.pValue)
                                                        : -FisherGreaterLog10(counts.a, counts.b,
                                                                              counts.c, counts.d);
            }
        }
    }

    // Ids are sorted by their words. For example, ids 0, 1 and 2 with words "big", "small" and
    // "medium" sort to 0, 2, 1, giving ranks 0, 2, 1. Sorting then compares integers, not strings.
    std::vector<int> order(words_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](int x, int y) { return words_[std::size_t(x)] < words_[std::size_t(y)]; });
    ranks_.assign(words_.size(), 0);
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        ranks_[std::size_t(order[rank])] = int(rank);
    endResetModel();
}

int TRuleTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: child indexes have no rows.
    return parent.isValid() ? 0 : int(rules_.rules.size());
}

int TRuleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || rules_.variables.empty() ? 0 : FirstMeasureColumn() + MeasureCount();
}

int TRuleTableModel::ColumnOf(const QString& name) const
{
    // Only measure heads are looked up, so "No." or a variable name gives -1.
    const qsizetype measure = measureNames_.indexOf(name);
    return measure < 0 ? -1 : FirstMeasureColumn() + int(measure);
}

int TRuleTableModel::PValueColumn() const
{
    return Tested() ? FirstMeasureColumn() + kPValue : -1;
}

QString TRuleTableModel::Cell(int row, int variable) const
{
    // Row-major lookup; the row and variable must be in range.
    const int id =
        conditions_[std::size_t(row) * std::size_t(VariableColumns()) + std::size_t(variable)];
    return id < 0 ? QString() : words_[std::size_t(id)];
}

int TRuleTableModel::TextRank(int row, int variable) const
{
    const int id =
        conditions_[std::size_t(row) * std::size_t(VariableColumns()) + std::size_t(variable)];
    return id < 0 ? -1 : ranks_[std::size_t(id)];
}

double TRuleTableModel::Value(int row, const QString& name) const
{
    const qsizetype measure = measureNames_.indexOf(name);
    // An unknown name gives 0.0 rather than failing.
    return measure < 0 ? 0.0 : Measure(row, int(measure));
}

QStringList TRuleTableModel::Succedents() const
{
    // Succedent(row) indexes in first-seen order; this list is a sorted copy.
    QStringList list(succedents_.begin(), succedents_.end());
    list.sort();
    return list;
}

std::vector<char> TRuleTableModel::ConditionsContaining(const QString& text) const
{
    const QString lower = text.toLower();
    // Indexed by condition id, one flag per distinct condition.
    std::vector<char> matches(phrases_.size());
    for (std::size_t id = 0; id < phrases_.size(); ++id)
        matches[id] = phrases_[id].contains(lower);
    return matches;
}

bool TRuleTableModel::RowMatches(int row, const std::vector<char>& matches) const
{
    const std::size_t columns = std::size_t(VariableColumns());
    for (std::size_t v = 0; v < columns; ++v) {
        const int id = conditions_[std::size_t(row) * columns + v];
        // The size check makes an empty matches vector match nothing.
        if (id >= 0 && std::size_t(id) < matches.size() && matches[std::size_t(id)])
            return true;
    }
    return false;
}

QVariant TRuleTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row(), column = index.column();
    const bool text = column >= FirstVariableColumn() && column < FirstMeasureColumn();
    // Text cells keep the default alignment; numbers are right-aligned.
    if (role == Qt::TextAlignmentRole)
        return text ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (column == 0)
        return role == Qt::DisplayRole || role == SortRole
                   ? QVariant(rules_.rules[std::size_t(row)].number)
                   : QVariant();
    if (text) {
        if (role == Qt::DisplayRole)
            return Cell(row, column - FirstVariableColumn());
        // Empty cells rank -1, so they sort before every text in ascending order.
        if (role == SortRole)
            return TextRank(row, column - FirstVariableColumn());
        return {};
    }
    const int measure = column - FirstMeasureColumn();
    const double value = Measure(row, measure);
    if (role == SortRole)
        return value;
    // Measure 1 of an F-transform run is gamma', which carries the rule's marked flag.
    if (role == Qt::ToolTipRole && rules_.fTransform && measure == 1 &&
        rules_.rules[std::size_t(row)].cell.value_or(CellMeasures()).marked)
        return QStringLiteral("A ratio had a zero denominator, or gamma' was capped.");
    if (role != Qt::DisplayRole)
        return {};
    // a, b, c and d are counts, shown without decimals.
    if (!rules_.fTransform && measure < 4)
        return qlonglong(value);
    if (!rules_.fTransform && measure == kPValue)
        return PValueText(value, MinusLog10P(row));
    // The adjusted p-value has no stored logarithm, so an underflowed value shows as 0.
    if (!rules_.fTransform && measure == kPAdjusted)
        return PValueText(value, 0.0);
    if (rules_.fTransform && measure >= 4)
        return QString::number(value, 'g', 6);
    // Lift gets three decimals; the other measures get four.
    return QString::number(value, 'f', !rules_.fTransform && measure == 6 ? 3 : 4);
}

QVariant TRuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columnCount())
        return {};
    if (section == 0)
        return QStringLiteral("No.");
    if (section < FirstMeasureColumn())
        return Text(rules_.variables[std::size_t(section - FirstVariableColumn())].name);
    return measureNames_[section - FirstMeasureColumn()];
}

TRuleFilter::TRuleFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(TRuleTableModel::SortRole);
}

const TRuleTableModel& TRuleFilter::Rules() const
{
    // The source model must be set, and must be a TRuleTableModel, before any filtering or
    // sorting.
    return *static_cast<const TRuleTableModel*>(sourceModel());
}

void TRuleFilter::SetText(const QString& text)
{
    text_ = text.trimmed();
    // Matches are computed once per text change, so filterAcceptsRow only does index lookups per
    // row.
    matches_ = text_.isEmpty() ? std::vector<char>() : Rules().ConditionsContaining(text_);
    invalidateRowsFilter();
}

void TRuleFilter::SetSuccedent(const QString& succedent)
{
    succedent_ = succedent;
    invalidateRowsFilter();
}

bool TRuleFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const TRuleTableModel& rules = Rules();
    // The succedent must equal the chosen text exactly.
    if (!succedent_.isEmpty() && rules.Succedent(sourceRow) != succedent_)
        return false;
    return text_.isEmpty() || rules.RowMatches(sourceRow, matches_);
}

bool TRuleFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const TRuleTableModel& rules = Rules();
    // Both indexes come from the same column being sorted.
    const int column = left.column();
    if (column >= rules.FirstVariableColumn() && column < rules.FirstMeasureColumn()) {
        const int variable = column - rules.FirstVariableColumn();
        return rules.TextRank(left.row(), variable) < rules.TextRank(right.row(), variable);
    }
    if (column == 0)
        return rules.Rules().rules[std::size_t(left.row())].number <
               rules.Rules().rules[std::size_t(right.row())].number;
    // p-values that underflow to 0 still differ in their logarithm.
    if (column == rules.PValueColumn())
        return rules.MinusLog10P(left.row()) > rules.MinusLog10P(right.row());
    const int measure = column - rules.FirstMeasureColumn();
    // Every other measure sorts by its stored double.
    return rules.Measure(left.row(), measure) < rules.Measure(right.row(), measure);
}
