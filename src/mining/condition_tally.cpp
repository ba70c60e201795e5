#include "mining/condition_tally.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "fuzzy/rule_base.h"
#include "mining/association_counting.h"
#include "mining/stop_poll.h"
#include "platform/parallel.h"

namespace {

// Conditions of one pass counted in a flat array up to this many label
// combinations; beyond it, in a hash map.
constexpr std::uint64_t kFlatLimit = std::uint64_t{1} << 22;

// Labels of the records as small numbers: each antecedent's classes numbered
// densely (-1: no term, equal to nothing), and the succedent part's class.
struct RecordLabels {
    std::vector<std::vector<int>> digits; // per antecedent, filled on demand
    std::vector<int> radix;
    std::vector<int> succedent;
};

void FillDigits(CRuleBase& base, const std::vector<int>& valueClass, int classes, int variable,
                RecordLabels& labels)
{
    const std::size_t records = static_cast<std::size_t>(base.GetRuleCount());
    const int* cells = base.GetVariable(variable)->valueIndices.data();
    std::vector<int> dense(static_cast<std::size_t>(classes), -1);
    std::vector<int>& digits = labels.digits[static_cast<std::size_t>(variable)];
    digits.resize(records);
    int used = 0;
    for (std::size_t r = 0; r < records; ++r) {
        const int c = valueClass[static_cast<std::size_t>(cells[r])];
        if (c >= 0 && dense[static_cast<std::size_t>(c)] < 0)
            dense[static_cast<std::size_t>(c)] = used++;
        digits[r] = c < 0 ? -1 : dense[static_cast<std::size_t>(c)];
    }
    labels.radix[static_cast<std::size_t>(variable)] = std::max(used, 1);
}

// One pass: the queries over the same antecedents.
void TallyGroup(const RecordLabels& labels, const std::vector<int>& set,
                const std::vector<ConditionQuery>& queries, const std::vector<int>& members,
                const std::vector<char>& include, std::vector<ConditionTally>& tallies,
                const HaltCheck& halted)
{
    const std::size_t records = labels.succedent.size();
    // Mixed-radix numbers of the conditions while they fit; texts of the
    // digits beyond.
    std::uint64_t span = 1;
    bool flat = true;
    for (const int v : set) {
        const auto radix = static_cast<std::uint64_t>(labels.radix[static_cast<std::size_t>(v)]);
        if (span > kFlatLimit / radix) {
            flat = false;
            break;
        }
        span *= radix;
    }
    auto number = [&](std::size_t r, std::uint64_t& key) {
        key = 0;
        for (const int v : set) {
            const int digit = labels.digits[static_cast<std::size_t>(v)][r];
            if (digit < 0)
                return false;
            key = key * static_cast<std::uint64_t>(labels.radix[static_cast<std::size_t>(v)]) +
                  static_cast<std::uint64_t>(digit);
        }
        return true;
    };
    auto text = [&](std::size_t r, std::string& key) {
        key.clear();
        for (const int v : set) {
            const int digit = labels.digits[static_cast<std::size_t>(v)][r];
            if (digit < 0)
                return false;
            key.append(reinterpret_cast<const char*>(&digit), sizeof digit);
        }
        return true;
    };

    // Each distinct condition with the queries that ask for it.
    struct Asked {
        int succedent;
        int member; // position in members
    };
    std::vector<std::vector<Asked>> asked;
    std::vector<long long> conditionCount;
    std::vector<int> slot(flat ? span : 0, -1);
    std::unordered_map<std::string, int> slots;
    std::uint64_t key = 0;
    std::string keyText;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto r =
            static_cast<std::size_t>(queries[static_cast<std::size_t>(members[m])].record);
        const bool valid = flat ? number(r, key) : text(r, keyText);
        if (!valid || labels.succedent[r] < 0)
            continue; // equals nothing: tallies stay 0
        int& s = flat ? slot[key] : slots.try_emplace(keyText, -1).first->second;
        if (s < 0) {
            s = static_cast<int>(asked.size());
            asked.emplace_back();
        }
        asked[static_cast<std::size_t>(s)].push_back(
            Asked{labels.succedent[r], static_cast<int>(m)});
    }
    conditionCount.assign(asked.size(), 0);
    std::vector<long long> both(members.size(), 0);
    for (std::size_t r = 0; r < records; ++r) {
        if ((r & 0xFFFF) == 0 && halted())
            return;
        if (!include.empty() && include[r] == 0)
            continue;
        int s = -1;
        if (flat) {
            if (number(r, key))
                s = slot[key];
        } else if (text(r, keyText)) {
            const auto it = slots.find(keyText);
            s = it == slots.end() ? -1 : it->second;
        }
        if (s < 0)
            continue;
        ++conditionCount[static_cast<std::size_t>(s)];
        for (const Asked& a : asked[static_cast<std::size_t>(s)])
            if (a.succedent == labels.succedent[r])
                ++both[static_cast<std::size_t>(a.member)];
    }
    for (std::size_t s = 0; s < asked.size(); ++s)
        for (const Asked& a : asked[s]) {
            ConditionTally& t =
                tallies[static_cast<std::size_t>(members[static_cast<std::size_t>(a.member)])];
            t.condition = conditionCount[s];
            t.both = both[static_cast<std::size_t>(a.member)];
        }
}

} // namespace

bool TallyConditions(CRuleBase& base, const std::vector<ConditionQuery>& queries,
                     const std::vector<char>& include, std::vector<ConditionTally>& tallies,
                     MiningHost* host)
{
    tallies.assign(queries.size(), ConditionTally());
    if (queries.empty())
        return true;
    std::vector<int> valueClass;
    const int classes = ValueClasses(base, valueClass);
    RecordLabels labels;
    const int antecedents = base.GetAntecedentCount();
    labels.digits.resize(static_cast<std::size_t>(antecedents));
    labels.radix.assign(static_cast<std::size_t>(antecedents), 1);
    std::vector<int> antClass;
    PartClasses(base, antClass, labels.succedent);

    std::map<std::vector<int>, std::vector<int>> groups;
    for (std::size_t q = 0; q < queries.size(); ++q)
        groups[queries[q].antecedents].push_back(static_cast<int>(q));
    std::vector<char> needed(static_cast<std::size_t>(antecedents), 0);
    for (const auto& [set, members] : groups)
        for (const int v : set)
            needed[static_cast<std::size_t>(v)] = 1;
    for (int v = 0; v < antecedents; ++v)
        if (needed[static_cast<std::size_t>(v)])
            FillDigits(base, valueClass, classes, v, labels);

    std::vector<const std::pair<const std::vector<int>, std::vector<int>>*> order;
    for (const auto& group : groups)
        order.push_back(&group);
    // Each pass writes the tallies of its own queries only.
    StopPoll poll(host, 1);
    return ParallelFor(
        static_cast<int>(order.size()),
        [&](int i, const HaltCheck& halted) {
            const auto& group = *order[static_cast<std::size_t>(i)];
            TallyGroup(labels, group.first, queries, group.second, include, tallies, halted);
        },
        [&] { return poll.Now(); });
}
