#include "mining/productive_rules.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "fuzzy/rule_base.h"
#include "mining/fisher_test.h"
#include "mining/part_keys.h"
#include "mining/stop_poll.h"
#include "platform/parallel.h"

namespace {

// The tables the counting kept, found by the labels of a record on a set of
// antecedents and on the succedents: cells agree exactly when their value
// classes do, as in the counting.
class CountedConditions {
public:
    CountedConditions(CRuleBase& base, const std::vector<ConditionSet>& sets) : base_(base)
    {
        ValueClasses(base, valueClass_);
        std::vector<int> key;
        for (const ConditionSet& s : sets)
            for (const FourFoldTable& t : s.tables)
                if (Key(s.antecedents, t.representative, key))
                    found_.emplace(key, ConditionTally{static_cast<long long>(t.a) + t.b, t.a});
    }

    bool Find(const std::vector<int>& antecedents, int record, ConditionTally& tally) const
    {
        std::vector<int> key;
        if (!Key(antecedents, record, key))
            return false;
        const auto it = found_.find(key);
        if (it == found_.end())
            return false;
        tally = it->second;
        return true;
    }

private:
    // The set's members, then the classes of the record's cells on them and
    // on the succedents. False for a cell that is no term (it equals nothing).
    bool Key(const std::vector<int>& antecedents, int record, std::vector<int>& key) const
    {
        key.assign(antecedents.begin(), antecedents.end());
        key.push_back(-1);
        auto add = [&](VariableIndex v) {
            const int cell = base_.GetVariable(v)->valueIndices[static_cast<std::size_t>(record)];
            const int c = valueClass_[static_cast<std::size_t>(cell)];
            key.push_back(c);
            return c >= 0;
        };
        for (const int v : antecedents)
            if (!add(v))
                return false;
        for (int s = 0; s < base_.GetSuccedentCount(); ++s)
            if (!add(SuccedentIndex(s)))
                return false;
        return true;
    }

    struct KeyHash {
        std::size_t operator()(const std::vector<int>& key) const
        {
            std::size_t h = key.size();
            for (const int k : key)
                h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::size_t>(static_cast<unsigned>(k));
            return h ^ (h >> 29);
        }
    };

    CRuleBase& base_;
    std::vector<int> valueClass_;
    std::unordered_map<std::vector<int>, ConditionTally, KeyHash> found_;
};

// Whether the rule (a of a + b records) is more confident than a
// generalisation (both of condition), in whole numbers.
bool MoreConfident(const FourFoldTable& t, const ConditionTally& g)
{
    const long long n = static_cast<long long>(t.a) + t.b;
    return static_cast<long long>(t.a) * g.condition > g.both * n;
}

// Fisher's test of the rule against the records of a generalisation: the
// rule's records are among them.
double ImprovementP(const FourFoldTable& t, const ConditionTally& g)
{
    return FisherGreater(t.a, t.b, g.both - t.a, (g.condition - g.both) - t.b);
}

} // namespace

bool JudgeProductive(CRuleBase& mined, const std::vector<RuleCandidate>& candidates,
                     std::vector<ProductiveVerdict>& verdicts, MiningHost* host,
                     const std::vector<ConditionSet>* counted, bool testImprovement)
{
    std::unique_ptr<CountedConditions> known;
    if (counted != nullptr)
        known = std::make_unique<CountedConditions>(mined, *counted);
    // Every proper, non-empty subset of each rule's antecedents; those the
    // counting did not keep are tallied over the records.
    std::vector<ConditionTally> general;
    std::vector<std::size_t> firstGeneral;
    std::vector<ConditionQuery> queries;
    std::vector<std::size_t> queried; // the place in `general` of each query
    for (const RuleCandidate& rule : candidates) {
        firstGeneral.push_back(general.size());
        const std::size_t length = rule.antecedents.size();
        const unsigned long long all = (1ULL << length) - 1;
        for (unsigned long long mask = 1; mask < all; ++mask) {
            ConditionQuery q;
            q.record = rule.table.representative;
            for (std::size_t i = 0; i < length; ++i)
                if (mask & (1ULL << i))
                    q.antecedents.push_back(rule.antecedents[i]);
            general.emplace_back();
            if (known == nullptr || !known->Find(q.antecedents, q.record, general.back())) {
                queried.push_back(general.size() - 1);
                queries.push_back(std::move(q));
            }
        }
    }
    firstGeneral.push_back(general.size());
    known.reset();
    std::vector<ConditionTally> tallies;
    if (!TallyConditions(mined, queries, {}, tallies, host))
        return false;
    for (std::size_t q = 0; q < queried.size(); ++q)
        general[queried[q]] = tallies[q];

    verdicts.assign(candidates.size(), ProductiveVerdict());
    // Each rule writes its own verdict only.
    const int count = static_cast<int>(candidates.size());
    constexpr int kChunk = 256;
    StopPoll poll(host, 1);
    return ParallelFor(
        (count + kChunk - 1) / kChunk,
        [&](int chunk, const HaltCheck& halted) {
            if (halted())
                return;
            const int end = std::min(count, (chunk + 1) * kChunk);
            for (int i = chunk * kChunk; i < end; ++i) {
                const FourFoldTable& t = candidates[static_cast<std::size_t>(i)].table;
                // The empty condition: every record.
                const ConditionTally base{static_cast<long long>(t.a) + t.b + t.c + t.d,
                                          static_cast<long long>(t.a) + t.c};
                const auto first = general.begin() + static_cast<std::ptrdiff_t>(firstGeneral[i]);
                const auto last =
                    general.begin() + static_cast<std::ptrdiff_t>(firstGeneral[i + 1]);
                ProductiveVerdict& verdict = verdicts[static_cast<std::size_t>(i)];
                // The cheap comparison first: no test for a rule that is not
                // productive anyway.
                verdict.productive = MoreConfident(t, base) &&
                                     std::all_of(first, last, [&t](const ConditionTally& g) {
                                         return MoreConfident(t, g);
                                     });
                if (!verdict.productive || !testImprovement)
                    continue;
                double p = ImprovementP(t, base);
                for (auto g = first; g != last; ++g)
                    p = std::max(p, ImprovementP(t, *g));
                verdict.pValue = p;
            }
        },
        [&] { return poll.Now(); });
}
