#pragma once

#include <vector>

#include "mining/association_counting.h"
#include "mining/mining_host.h"

class CRuleBase;

// A condition over some antecedents and the succedent part, both taken from
// the labels of one record, as the rule comparison matches them.
struct ConditionQuery {
    std::vector<int> antecedents; // positions, ascending; empty: every record
    int record = 0;               // 0-based in the base that is tallied
};

// The records of a condition, and those of them that also hold the succedent.
struct ConditionTally {
    long long condition = 0;
    long long both = 0;
};

// Tallies every query over the records r of `base` with include[r] != 0 (all
// of them when include is empty). Queries over the same antecedents share one
// pass over the records; those passes run in parallel, so the result does not
// depend on the number of threads. False when the host asked to stop.
bool TallyConditions(CRuleBase& base, const std::vector<ConditionQuery>& queries,
                     const std::vector<char>& include, std::vector<ConditionTally>& tallies,
                     MiningHost* host = nullptr);

// A rule found by the counting: its table over the mined records and the
// antecedents its condition is over.
struct RuleCandidate {
    FourFoldTable table;
    std::vector<int> antecedents; // ascending
};
