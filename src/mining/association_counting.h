#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mining/mining_host.h"

class CRuleBase;

// The four-fold table of one hypothesis (a combination of expressions that
// occurs in the data), counted over the records.
struct FourFoldTable {
    int representative = 0; // 0-based index of the first record with the combination
    int a = 0;              // records with the condition and the succedents' labels
    int b = 0;              // the condition, other succedent labels
    int c = 0;              // another condition, the succedents' labels
    int d = 0;              // both different
};

// The tables of the distinct rules of `rules`, in the order of their first
// occurrence. Rules are equal, and parts agree, exactly as the rule
// comparison says. Counts in expected linear time: b, c and d come from the
// totals of the antecedent and succedent parts. `host`, when given, is polled
// for a stop; false when stopped.
bool CountFourFoldTables(const CRuleBase& rules, std::vector<FourFoldTable>& tables,
                         MiningHost* host = nullptr);

// The class of every pool value of `rules` (-1: not a term); returns how many
// classes. Every pool value is read once; cells of one variable agree exactly
// when both read as terms and, for small, medium and big, hedge and sign
// agree, otherwise (zero, user terms, special expressions) the texts agree.
int ValueClasses(const CRuleBase& rules, std::vector<int>& valueClass);

// Classes of the antecedent and the succedent parts of every rule, numbered
// in order of first occurrence; -1 for a part with a text that is no term
// (it equals nothing).
void PartClasses(const CRuleBase& rules, std::vector<int>& antClass, std::vector<int>& sucClass);

// The hypotheses of one set of antecedents (its positions, ascending).
struct ConditionSet {
    std::vector<int> antecedents;
    std::vector<FourFoldTable> tables; // in order of first occurrence (the kept ones)
    int hypotheses = 0;                // tables counted, kept or not
};

// Which counted tables a caller keeps; an empty one keeps all.
using TableFilter = std::function<bool(const FourFoldTable&)>;

// Conditions over 1 to maxLength antecedents: for every set S of antecedents
// in order of length, then in lexicographic order of positions, the tables of
// the combinations of S's labels with the succedents' labels that occur. A
// set of two or more is counted only when each of its subsets one shorter was
// counted and has a condition that holds in at least minSupport records (no
// combination of a set without one can reach the support). The tables are
// those of the rule comparison over S. Sets are counted in parallel; the
// result does not depend on the number of threads. Only the tables that
// `keep` accepts are held, as each set is counted (the others would cost
// memory in proportion to all hypotheses); `keep` runs on several threads at
// once. A caller whose `keep` accepts no table with a below keepFrom says so:
// records in groups too small for such a table are then only counted as
// hypotheses. False when stopped.
bool CountConditionSets(const CRuleBase& rules, int maxLength, int minSupport,
                        std::vector<ConditionSet>& sets, MiningHost* host = nullptr,
                        const TableFilter& keep = {}, int keepFrom = 0);

// CountFourFoldTables' tables that `keep` accepts, in the same order, with
// no table or key a rule (CountRulesBySorting); `counted` gets how many
// tables there were. False when some cell is no term or a variable has more
// than 256 labels (nothing done); `stopped` says whether a stop ended it.
bool CountPassingRuleTables(const CRuleBase& rules, std::vector<FourFoldTable>& kept, int& counted,
                            MiningHost* host, bool& stopped, const TableFilter& keep);

// For tests: the same counting with every set through the general path.
bool CountConditionSetsGeneral(const CRuleBase& rules, int maxLength, int minSupport,
                               std::vector<ConditionSet>& sets);
