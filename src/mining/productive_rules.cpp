#include "mining/productive_rules.h"

#include <algorithm>

#include "fuzzy/rule_base.h"
#include "mining/fisher_test.h"

namespace {

// Compares the rule (a of n) with a generalisation (both of condition):
// the rule's records are among the generalisation's.
void Compare(const FourFoldTable& t, long long condition, long long both,
             ProductiveVerdict& verdict)
{
    const long long n = static_cast<long long>(t.a) + t.b;
    // a / n > both / condition, in whole numbers.
    if (!(static_cast<long long>(t.a) * condition > both * n))
        verdict.productive = false;
    const double p = FisherGreater(t.a, t.b, both - t.a, (condition - both) - t.b);
    verdict.pValue = std::max(verdict.pValue, p);
}

} // namespace

bool JudgeProductive(CRuleBase& mined, const std::vector<RuleCandidate>& candidates,
                     std::vector<ProductiveVerdict>& verdicts, MiningHost* host)
{
    // Every proper, non-empty subset of each rule's antecedents.
    std::vector<ConditionQuery> queries;
    std::vector<std::size_t> firstQuery;
    for (const RuleCandidate& rule : candidates) {
        firstQuery.push_back(queries.size());
        const std::size_t length = rule.antecedents.size();
        const unsigned long long all = (1ULL << length) - 1;
        for (unsigned long long mask = 1; mask < all; ++mask) {
            ConditionQuery q;
            q.record = rule.table.representative;
            for (std::size_t i = 0; i < length; ++i)
                if (mask & (1ULL << i))
                    q.antecedents.push_back(rule.antecedents[i]);
            queries.push_back(std::move(q));
        }
    }
    firstQuery.push_back(queries.size());
    std::vector<ConditionTally> tallies;
    if (!TallyConditions(mined, queries, {}, tallies, host))
        return false;

    verdicts.assign(candidates.size(), ProductiveVerdict());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const FourFoldTable& t = candidates[i].table;
        ProductiveVerdict& verdict = verdicts[i];
        verdict.productive = true;
        verdict.pValue = 0.0;
        // The empty condition: every record.
        Compare(t, static_cast<long long>(t.a) + t.b + t.c + t.d, static_cast<long long>(t.a) + t.c,
                verdict);
        for (std::size_t q = firstQuery[i]; q < firstQuery[i + 1]; ++q)
            Compare(t, tallies[q].condition, tallies[q].both, verdict);
    }
    return true;
}
