#pragma once

#include <vector>

#include "mining/association_counting.h"
#include "mining/mining_host.h"

class CRuleBase;

// The hypotheses of one set of antecedents (its positions, ascending).
struct ConditionSet {
    std::vector<int> antecedents;
    std::vector<FourFoldTable> tables; // in order of first occurrence (the kept ones)
    int hypotheses = 0;                // tables counted, kept or not
};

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

// For tests: the same counting with every set through the general path.
bool CountConditionSetsGeneral(const CRuleBase& rules, int maxLength, int minSupport,
                               std::vector<ConditionSet>& sets);
