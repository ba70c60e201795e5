#pragma once

// The count table: the one seam between counting and the quantifiers.
//
// A row per combination of labels that occurs in the records: a label code
// per antecedent (kAbsentLabel for an antecedent outside a shorter
// condition) and per succedent, the number of records with it and the index
// of the first of them. Whoever counts (the in-memory run, arrays handed in
// by a caller, the partitions of a cluster, the rows of a database query)
// fills one; the quantifier stage (TestCountTable in
// association_quantifier.h) reads it and reports exactly as the in-memory
// run does.
//
//   CountTable t(antecedentNames, succedentNames);
//   codes[v] = t.Code(v, "sm");           // a variable's label texts get codes
//   t.Add(codes, count, firstRecord);     // a row, or more records of a row
//   t.records = ...;                      // every record counted (rows of a
//                                         // shorter condition repeat them)
//   whole.Merge(part);                    // counts add, first indices take the
//                                         // smaller (number records globally:
//                                         // a part adds its offset)
//   std::string bytes = t.Serialise();    // and CountTable::Deserialise(bytes)
//
// Codes belong to one table: Merge matches labels by their texts. Rows hold
// either every antecedent (the finest counts, from which every shorter
// condition is summed) or, for a run with a longest condition, may hold the
// rows of each condition set themselves (a grouping by sets): a set's own
// rows are used when the table has any, otherwise the full rows are summed.
//
// Labels come from VariableLabels: the texts a variable's settings give its
// values, so that every producer labels a value alike.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mining/condition_sets.h"

class CLinguisticSettings;
class CRuleBase;
class VariableLabels;

inline constexpr std::uint16_t kAbsentLabel = 0xffff;

// A fault in a count table's bytes, or tables that do not fit together.
class CountTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CountTable {
public:
    CountTable() = default;
    CountTable(std::vector<std::string> antecedentNames, std::vector<std::string> succedentNames);

    int Antecedents() const { return antecedents_; }
    int Succedents() const { return static_cast<int>(names_.size()) - antecedents_; }
    // Codes per row: antecedents, then succedents.
    int Width() const { return static_cast<int>(names_.size()); }
    // Antecedents, then succedents.
    const std::vector<std::string>& Names() const { return names_; }

    // The code of a label text of variable (a position in Names), added when new.
    std::uint16_t Code(int variable, std::string_view text);
    // The texts of a variable's codes, in code order.
    const std::vector<std::string>& Labels(int variable) const
    {
        return labels_[static_cast<std::size_t>(variable)];
    }

    // `count` records with these codes (Width() of them), the first of them
    // record `first`.
    void Add(std::span<const std::uint16_t> codes, std::int64_t count, std::int64_t first);
    // A row known to differ from every row so far: appended without a look-up
    // (the look-up index is rebuilt at the next Add).
    void AddDistinct(std::span<const std::uint16_t> codes, std::int64_t count, std::int64_t first);
    // Room for this many rows.
    void Reserve(std::size_t rows);

    std::size_t Rows() const { return counts_.size(); }
    std::span<const std::uint16_t> RowCodes(std::size_t row) const
    {
        return {codes_.data() + row * names_.size(), names_.size()};
    }
    std::int64_t RowCount(std::size_t row) const { return counts_[row]; }
    std::int64_t RowFirst(std::size_t row) const { return firsts_[row]; }

    // Adds another table of the same variables (CountTableError when they differ).
    void Merge(const CountTable& other);
    // Renumbers every row's first record (e.g. from a part's own numbering,
    // once the records before each part are known); `map` keeps their order.
    template <class Map> void MapFirsts(Map map)
    {
        for (std::int64_t& first : firsts_)
            first = map(first);
    }

    // A compact byte form (little-endian), and back (CountTableError on a fault).
    std::string Serialise() const;
    static CountTable Deserialise(std::string_view bytes);

    // Every record counted.
    std::int64_t records = 0;

private:
    std::size_t Find(std::span<const std::uint16_t> codes, std::uint64_t hash) const;
    void Grow();

    int antecedents_ = 0;
    std::vector<std::string> names_;
    std::vector<std::vector<std::string>> labels_;
    std::vector<std::uint16_t> codes_;
    std::vector<std::int64_t> counts_;
    std::vector<std::int64_t> firsts_;
    std::vector<std::uint32_t> slots_; // row + 1 per slot, 0 free
};

// The in-memory run's table: one row per distinct record of the rule base
// (records already restricted to the antecedents and succedents), labels
// numbered by the rule comparison's classes, each with the text of its first
// cell. False when a cell is no term (it would equal nothing) or stopped.
bool CountTableFromRules(const CRuleBase& rules, CountTable& table, MiningHost* host = nullptr);

// What CountColumns left out: records with a missing value (NaN) in a
// column, and how many such values each column held.
struct LeftOut {
    std::int64_t records = 0;
    std::vector<std::int64_t> missing; // one per column
};

// Adds the records given as columns (one per variable of `table`, in its
// order; `records` values each), labelled by `labels` (one per variable).
// Record k's first index is firstRecord plus the number of records kept
// before it. A record with a missing value is left out and counted in
// `leftOut`. `halted`, polled now and then, ends the count (false).
bool CountColumns(CountTable& table, std::span<const double* const> columns, std::size_t records,
                  std::span<const VariableLabels* const> labels, std::int64_t firstRecord,
                  LeftOut& leftOut, const std::function<bool()>& halted = {});

// The hypotheses of a count table, each with its table and its codes.
struct CountedHypothesis {
    FourFoldTable table;
    std::vector<std::uint16_t> codes; // kAbsentLabel outside the condition set
};

// Conditions over every antecedent, in order of first occurrence: those
// `keep` accepts (an empty one keeps all); `counted`, when given, gets how
// many there were.
std::vector<CountedHypothesis> FullHypotheses(const CountTable& table, const TableFilter& keep = {},
                                              long long* counted = nullptr);

// Conditions over 1 to maxLength antecedents, as CountConditionSets takes
// them (sets by length then positions, a longer set only when every subset
// one shorter was counted and reaches minSupport), with the tables `keep`
// accepts (an empty one keeps all). `hypotheses` grows by every table
// counted, kept or not. False when stopped.
bool ConditionHypotheses(const CountTable& table, int maxLength, int minSupport,
                         std::vector<CountedHypothesis>& out, long long& hypotheses,
                         MiningHost* host = nullptr, const TableFilter& keep = {});

// How a variable's values become labels: the texts its linguistic settings
// give for a context and a description range (0 atomic only, 1 atomic with
// "ml" and "ve", 2 all). Values are taken in single precision, as a data file
// holds them; a missing value (NaN) reads "undef".
class VariableLabels {
public:
    VariableLabels(double low, double high, int rangeCode);
    VariableLabels(const VariableLabels&) = delete;
    VariableLabels& operator=(const VariableLabels&) = delete;
    ~VariableLabels();

    std::string Text(double value) const;

private:
    std::unique_ptr<CLinguisticSettings> settings_;
    int range_;
};
