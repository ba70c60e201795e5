#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mining/condition_sets.h"
#include "mining/condition_tally.h"
#include "mining/params.h"

class CRuleBase;

// What a run that weighs its rules needs beside its choices.
struct SignificanceRun {
    SignificanceChoice choice;
    // With a holdout: every record, which of them are held out, and the
    // position among them of each mined record.
    CRuleBase* allRecords = nullptr;
    std::vector<char> heldOut;
    std::vector<int> minedRecords;
};

// The evidence of one candidate rule.
struct RuleEvidence {
    // Fisher's test of its table over the mined records (left at 1 for a
    // rule pruned as unproductive: it is not reported).
    double pValue = 1.0;
    double pAdjusted = 1.0; // adjusted within the run's hypotheses
    bool reported = false;
    bool heldOutTested = false;
    FourFoldTable heldOut; // its table over the held-out records
    double heldOutP = 1.0;
    double heldOutAdjusted = 1.0; // Holm over the rules tested there
};

// Weighs the candidates a quantifier accepted, in a family of m hypotheses
// (those not among the candidates count with p = 1): productive rules only
// when asked (with a correction, the largest p-value against a
// generalisation is the one adjusted), then the correction and level, then
// the holdout test. `counted`, when given, holds tables of the counting over
// `mined` that the generalisations are looked up in before they are counted
// (see JudgeProductive). False when stopped.
bool WeighRules(MiningHost& host, CRuleBase& mined, const std::vector<RuleCandidate>& candidates,
                long long m, const SignificanceRun& run, std::vector<RuleEvidence>& evidence,
                const std::vector<ConditionSet>* counted = nullptr);

// The hypotheses of the condition sets that the support pruning skipped, at
// most: for each, the smaller of the number of records and the product of
// its antecedents' label counts with the number of succedent labels.
long long SkippedHypotheses(CRuleBase& mined, int maxLength,
                            const std::vector<ConditionSet>& counted);

// The report line that names the correction and m.
std::string MultipleTestingLine(const SignificanceChoice& choice, long long m);
// The report line of the holdout split.
std::string HoldoutLine(const SignificanceChoice& choice, int mined, int heldOut);
// The lines a reported rule gets below its counts.
void ReportEvidence(MiningHost& host, const RuleEvidence& evidence);
// The line when candidates were found but none is reported.
std::string NoneSurvivesLine(const SignificanceChoice& choice);

// Readies the run's weighing over the records of `all`. With a holdout, the
// records are split, the split is reported and `mined` gets the base of the
// records to mine; a held-out part too small for any test at the level is
// reported and ends the run (false).
bool PrepareSignificance(MiningHost& host, const SignificanceChoice& choice, CRuleBase& all,
                         SignificanceRun& run, std::unique_ptr<CRuleBase>& mined);
