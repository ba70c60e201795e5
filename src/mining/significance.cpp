/*
 * Decides which candidate rules are reported. It runs an optional productivity check against
 * generalisations and Fisher's one-sided test of each rule's own table. Then comes a
 * multiple-testing correction over a family of m hypotheses and, optionally, a second test on
 * held-out records with Holm's correction among the rules that reach it. PrepareSignificance must
 * run first: it fills the SignificanceRun that WeighRules and TestHeldOut read, and with a holdout
 * it splits the records and builds the base to mine. The evidence vector is indexed like the
 * candidates; every rule starts reported, and the productivity check, the correction and the
 * holdout test can only clear that flag. The remaining functions format report lines and bound the
 * hypotheses the support pruning skipped.
 */
#include "mining/significance.h"

#include <algorithm>
#include <map>
#include <set>

#include "fuzzy/rule_base.h"
#include "mining/fisher_test.h"
#include "mining/holdout.h"
#include "mining/multiple_testing.h"
#include "mining/productive_rules.h"
#include "mining/stop_poll.h"
#include "platform/parallel.h"
#include "platform/text_format.h"

namespace {

// The held-out tables of the rules, Holm-adjusted among them.
bool TestHeldOut(MiningHost& host, const std::vector<RuleCandidate>& candidates,
                 const SignificanceRun& run, std::vector<RuleEvidence>& evidence)
{
    // Two queries per reported rule sit in adjacent slots, so tallies 2k and 2k+1 belong to the
    // k-th tested rule. The table's representative indexes the mined base, so it is mapped through
    // minedRecords to its position among all records.
    std::vector<ConditionQuery> queries;
    std::vector<std::size_t> tested;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!evidence[i].reported)
            continue;
        const int record =
            run.minedRecords[static_cast<std::size_t>(candidates[i].table.representative)];
        queries.push_back(ConditionQuery{candidates[i].antecedents, record});
        // Its succedent over every held-out record.
        queries.push_back(ConditionQuery{{}, record});
        tested.push_back(i);
    }
    std::vector<ConditionTally> tallies;
    // Counts only over the records flagged in run.heldOut; a stop ends the weighing with false.
    if (!TallyConditions(*run.allRecords, queries, run.heldOut, tallies, &host))
        return false;
    std::vector<double> p;
    for (std::size_t k = 0; k < tested.size(); ++k) {
        // The second query has no antecedents, so its condition count is the held-out total and
        // its both count is the records matching the succedent. Example: 100 held out, condition
        // in 20, both in 15, succedent in 40 gives a=15, b=5, c=40-15=25, d=100-20-25=55.
        const ConditionTally& rule = tallies[2 * k];
        const ConditionTally& all = tallies[2 * k + 1];
        FourFoldTable& t = evidence[tested[k]].heldOut;
        t.a = static_cast<int>(rule.both);
        t.b = static_cast<int>(rule.condition - rule.both);
        t.c = static_cast<int>(all.both - rule.both);
        t.d = static_cast<int>(all.condition - rule.condition - t.c);
        evidence[tested[k]].heldOutTested = true;
        p.push_back(FisherGreater(t.a, t.b, t.c, t.d));
    }
    // The family here is only the rules tested on the held-out records, so its size is their
    // count, not the run's m.
    const std::vector<double> adjusted =
        AdjustPValues(p, static_cast<long long>(p.size()), Correction::Holm);
    for (std::size_t k = 0; k < tested.size(); ++k) {
        RuleEvidence& e = evidence[tested[k]];
        e.heldOutP = p[k];
        e.heldOutAdjusted = adjusted[k];
        // Overwrites the flag; every rule here was reported before, so a rule can only drop out.
        e.reported = adjusted[k] <= run.choice.level;
    }
    return true;
}

// Fisher's test of each rule's own table, for the rules still reported.
bool TestOwnTables(MiningHost& host, const std::vector<RuleCandidate>& candidates,
                   std::vector<RuleEvidence>& evidence)
{
    // Each item writes the values of its own rules only.
    const int count = static_cast<int>(candidates.size());
    // Each work item covers 256 rules: 600 candidates make 3 items, the last covering 512 to 599,
    // and the std::min bound keeps it from running past count. Items write disjoint indices, so no
    // locking is needed.
    constexpr int kChunk = 256;
    // Only Now is called, so the total passed here plays no part.
    StopPoll poll(&host, 1);
    return ParallelFor((count + kChunk - 1) / kChunk,
                       [&](int chunk, const HaltCheck&) {
                           const auto end =
                               static_cast<std::size_t>(std::min(count, (chunk + 1) * kChunk));
                           for (auto i = static_cast<std::size_t>(chunk * kChunk); i < end; ++i) {
                               const FourFoldTable& t = candidates[i].table;
                               // Rules already dropped keep pValue at 1.
                               if (evidence[i].reported)
                                   evidence[i].pValue = FisherGreater(t.a, t.b, t.c, t.d);
                           }
                       },
                       [&] { return poll.Now(); });
}

// Every value other than Holm and Fdr prints as none.
const char* CorrectionName(Correction correction)
{
    return correction == Correction::Holm  ? "Holm"
           : correction == Correction::Fdr ? "Benjamini-Hochberg (fdr)"
                                           : "none";
}

} // namespace

bool WeighRules(MiningHost& host, CRuleBase& mined, const std::vector<RuleCandidate>& candidates,
                long long m, const SignificanceRun& run, std::vector<RuleEvidence>& evidence,
                const std::vector<ConditionSet>* counted)
{
    const SignificanceChoice& choice = run.choice;
    // Every rule starts reported, so that without pruning all candidates reach the tests.
    evidence.assign(candidates.size(), RuleEvidence());
    for (RuleEvidence& e : evidence)
        e.reported = true;
    std::vector<ProductiveVerdict> verdicts;
    if (choice.pruneUnproductive) {
        host.SetStatusText("testing generalisations ...");
        // Without a correction only the confidences decide.
        if (!JudgeProductive(mined, candidates, verdicts, &host, counted, choice.correctionGiven))
            return false;
        // The verdicts are indexed like the candidates.
        for (std::size_t i = 0; i < candidates.size(); ++i)
            evidence[i].reported = verdicts[i].productive;
    }
    if (!TestOwnTables(host, candidates, evidence))
        return false;
    // Each rule enters the correction with one p-value. Without pruning that is its own table's;
    // with pruning it is the verdict's, the one against a generalisation. An unproductive rule
    // still counts in the family with p = 1.
    std::vector<double> tested(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // An unproductive rule stays in the family with p = 1.
        tested[i] = verdicts.empty()         ? evidence[i].pValue
                    : verdicts[i].productive ? verdicts[i].pValue
                                             : 1.0;
    }
    if (choice.correctionGiven) {
        // m is passed apart from the list, so the family can be larger than the number of
        // candidates.
        const std::vector<double> adjusted = AdjustPValues(tested, m, choice.correction);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            evidence[i].pAdjusted = adjusted[i];
            evidence[i].reported = evidence[i].reported && adjusted[i] <= choice.level;
        }
    } else {
        // In this branch the level clears no flag; the adjusted value only mirrors the raw one for
        // the report.
        for (std::size_t i = 0; i < candidates.size(); ++i)
            evidence[i].pAdjusted = evidence[i].pValue;
    }
    if (choice.holdout) {
        host.SetStatusText("testing on the held-out records ...");
        if (!TestHeldOut(host, candidates, run, evidence))
            return false;
    }
    // A stop requested after the last stage still makes the result false.
    return !host.StopRequested();
}

// Visit builds each set with ascending indices and looks it up in `seen` exactly as built.
long long SkippedHypotheses(CRuleBase& mined, int maxLength,
                            const std::vector<ConditionSet>& counted)
{
    const int antecedents = mined.GetAntecedentCount();
    const int records = mined.GetRuleCount();
    std::set<std::vector<int>> seen;
    for (const ConditionSet& s : counted)
        seen.insert(s.antecedents);
    // Label counts: the distinct texts of each variable in the records.
    auto distinct = [&mined, records](VariableIndex v) {
        // One flag per label of the base. A variable's count is the number of flags its records
        // set, so labels that no record uses are not counted.
        std::vector<char> seen(mined.values.size(), 0);
        const IndexColumn& cells = mined.GetVariable(v)->valueIndices;
        for (int r = 0; r < records; ++r)
            seen[static_cast<std::size_t>(cells[r])] = 1;
        return static_cast<double>(std::count(seen.begin(), seen.end(), 1));
    };
    // The product over all succedents of their distinct label counts.
    double succedentLabels = 1.0;
    for (int s = 0; s < mined.GetSuccedentCount(); ++s)
        succedentLabels *= distinct(SuccedentIndex(s));
    std::vector<double> labels;
    for (int v = 0; v < antecedents; ++v)
        labels.push_back(distinct(v));

    long long skipped = 0;
    std::vector<int> set;
    // Every set of 1 to maxLength antecedents, in any order.
    auto visit = [&](auto&& self, int from) -> void {
        if (!set.empty() && !seen.count(set)) {
            // Doubles keep the product from overflowing before it is capped, since a set cannot
            // give more tables than there are records. Example: 2 succedent labels and antecedents
            // of 3 and 4 labels give 24 with 1000 records, but 10 with 10 records.
            double product = succedentLabels;
            for (const int v : set)
                product *= labels[static_cast<std::size_t>(v)];
            skipped += static_cast<long long>(std::min(product, static_cast<double>(records)));
        }
        // A set stops growing at maxLength. Members are taken only after `from`, so each
        // combination is visited once: {0,1} is visited and {1,0} is not.
        if (static_cast<int>(set.size()) == maxLength)
            return;
        for (int v = from; v < antecedents; ++v) {
            set.push_back(v);
            self(self, v + 1);
            set.pop_back();
        }
    };
    // Starts from the empty set, which is not counted.
    visit(visit, 0);
    return skipped;
}

std::string MultipleTestingLine(const SignificanceChoice& choice, long long m)
{
    return Format("Multiple testing: correction %s, alpha=%1.4f, hypotheses m=%lld.",
                  CorrectionName(choice.correction), choice.level, m);
}

std::string HoldoutLine(const SignificanceChoice& choice, int mined, int heldOut)
{
    // value_or prints a share of 0 when no holdout is chosen; PrepareSignificance calls this only
    // when one is.
    return Format("Holdout: %i records mined, %i held out (share %1.4f, seed %llu).", mined,
                  heldOut, choice.holdout.value_or(0.0),
                  static_cast<unsigned long long>(choice.seed));
}

void ReportEvidence(MiningHost& host, const RuleEvidence& evidence)
{
    host.AddOutputLine(
        Format("           p=%.3e  p adjusted=%.3e", evidence.pValue, evidence.pAdjusted));
    // The held-out line appears only for rules that TestHeldOut reached.
    if (evidence.heldOutTested) {
        const FourFoldTable& t = evidence.heldOut;
        host.AddOutputLine(Format("           held out: a=%-4i b=%-4i c=%-4i d=%-4i p=%.3e  "
                                  "p adjusted=%.3e",
                                  t.a, t.b, t.c, t.d, evidence.heldOutP, evidence.heldOutAdjusted));
    }
}

std::string NoneSurvivesLine(const SignificanceChoice& choice)
{
    return choice.holdout ? "No association holds on the held-out records."
                          : "No association passes the significance test.";
}

bool PrepareSignificance(MiningHost& host, const SignificanceChoice& choice, CRuleBase& all,
                         SignificanceRun& run, std::unique_ptr<CRuleBase>& mined)
{
    // The choice is stored even without a holdout, since WeighRules reads it from the run.
    run.choice = choice;
    if (!choice.holdout)
        return true;
    const int records = all.GetRuleCount();
    // One flag per record, nonzero when held out. `keep` is its inverse as ints for Project, and
    // minedRecords lists the kept positions in order, which TestHeldOut uses to map a mined record
    // back to its place among all records.
    run.heldOut = HoldoutRecords(records, *choice.holdout, choice.seed);
    std::vector<int> keep(run.heldOut.size());
    for (std::size_t r = 0; r < run.heldOut.size(); ++r) {
        keep[r] = run.heldOut[r] ? 0 : 1;
        if (keep[r])
            run.minedRecords.push_back(static_cast<int>(r));
    }
    const int minedCount = static_cast<int>(run.minedRecords.size());
    const int heldOut = records - minedCount;
    host.AddOutputLine(HoldoutLine(choice, minedCount, heldOut));
    // Fails when the held-out part is too small for any test at the level, or when every record
    // would be held out.
    const int needed = RecordsForTest(choice.level);
    if (heldOut < needed || minedCount == 0) {
        host.AddOutputLine(Format("Too few records for a holdout: %i held out, a test at "
                                  "alpha=%1.4f needs %i, and at least one must be mined.",
                                  heldOut, choice.level, needed));
        return false;
    }
    // The run keeps only a pointer to `all`, so `all` must outlive the weighing.
    run.allRecords = &all;
    mined = all.Project(keep);
    return true;
}
