#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <vector>

#include "mining/rule_export.h"

// The found associations as a table, made from the model the exports write
// from: one row per rule; the rule's number, one column per antecedent and
// succedent (expressions in full words), then the measures: a, b, c, d,
// support, confidence and lift of a Linguistic run, r', gamma', gamma2',
// gamma3' and the node centres of an F-transform run. A run that tested its
// rules adds their p-value and adjusted p-value. Texts are kept once per
// distinct expression and every measure as a number, so that sorting and
// filtering 100,000 rows stay quick.
class TRuleTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The role that sorts: numbers for the number and measure columns.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit TRuleTableModel(QObject* parent = nullptr);

    void SetRules(ExportModel rules);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const ExportModel& Rules() const { return rules_; }
    bool FTransform() const { return rules_.fTransform; }
    // Column 0 holds the rule's number; the variables follow, then the measures.
    int VariableColumns() const { return int(rules_.variables.size()); }
    int FirstVariableColumn() const { return 1; }
    int FirstMeasureColumn() const { return 1 + VariableColumns(); }
    int MeasureCount() const { return int(measureNames_.size()); }
    // The column whose head is `name` ("lift", "gamma'"), or -1.
    int ColumnOf(const QString& name) const;

    // The expression of a variable in words; empty where it takes no part.
    QString Cell(int row, int variable) const;
    double Measure(int row, int measure) const
    {
        return measures_[std::size_t(row) * measureNames_.size() + std::size_t(measure)];
    }
    // The measure a column shows, by name: Value(row, "confidence").
    double Value(int row, const QString& name) const;
    // Whether the run gave each rule a p-value.
    bool Tested() const { return !minusLog10P_.empty(); }
    // -log10 of the rule's p-value, finite also where the p-value itself
    // underflows to 0 (taken from its four-fold table then); 0 untested.
    double MinusLog10P(int row) const
    {
        return minusLog10P_.empty() ? 0.0 : minusLog10P_[std::size_t(row)];
    }
    // The column of the p-values, or -1.
    int PValueColumn() const;
    // "mpg is small": the succedents of a row, as the succedent filter lists them.
    const QString& Succedent(int row) const { return succedents_[succedentOf_[std::size_t(row)]]; }
    // The distinct succedents, sorted.
    QStringList Succedents() const;
    // True when a condition of the row ("weight is very small") contains
    // the text; `matches` holds the answer for every distinct condition.
    bool RowMatches(int row, const std::vector<char>& matches) const;
    std::vector<char> ConditionsContaining(const QString& text) const;
    // The rank of a text cell among all texts, for sorting (-1: empty).
    int TextRank(int row, int variable) const;

private:
    ExportModel rules_;
    QStringList measureNames_;
    // Distinct conditions: the words, "name is words" in lower case, and
    // the rank of the words among all of them.
    std::vector<QString> words_;
    std::vector<QString> phrases_;
    std::vector<int> ranks_;
    // conditions_[row * VariableColumns() + variable]: index into words_, or -1.
    std::vector<int> conditions_;
    std::vector<double> measures_;
    std::vector<double> minusLog10P_;
    std::vector<QString> succedents_;
    std::vector<std::size_t> succedentOf_;
};

// The rows a user asked for: a text that some condition contains (case
// aside) and, when chosen, one succedent. Sorts on numbers and text ranks,
// not on the displayed texts.
class TRuleFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TRuleFilter(QObject* parent = nullptr);

    void SetText(const QString& text);
    void SetSuccedent(const QString& succedent); // empty: every succedent

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const TRuleTableModel& Rules() const;

    QString text_;
    std::vector<char> matches_;
    QString succedent_;
};
