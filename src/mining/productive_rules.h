#pragma once

#include <vector>

#include "mining/condition_sets.h"
#include "mining/condition_tally.h"

class CRuleBase;

// How a rule compares with its generalisations: the rules with the same
// succedent whose condition is a proper subset of its own (the empty
// condition standing for the succedent's base rate).
struct ProductiveVerdict {
    // Its confidence is higher than that of every generalisation.
    bool productive = false;
    // For a productive rule whose improvement is tested: the largest one-sided
    // Fisher p-value of the rule against the records of a generalisation (the
    // empty one gives the rule's own test). 1 otherwise.
    double pValue = 1.0;
};

// The verdict of every candidate, counted over the records of `mined` (the
// generalisations need not be candidates themselves). `counted`, when given,
// holds tables of the counting over `mined` (a condition's records a + b, of
// them with the succedent a); a generalisation found there is not counted
// again. Its improvement is tested only when `testImprovement` is set. The
// verdicts do not depend on `counted` or on the number of threads. False
// when stopped.
bool JudgeProductive(CRuleBase& mined, const std::vector<RuleCandidate>& candidates,
                     std::vector<ProductiveVerdict>& verdicts, MiningHost* host = nullptr,
                     const std::vector<ConditionSet>* counted = nullptr,
                     bool testImprovement = true);
