#include "mining/condition_tally.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "fuzzy/rule_base.h"
#include "mining/part_keys.h"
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
    std::vector<int> included; // the records tallied, ascending
};

void FillDigits(CRuleBase& base, const std::vector<int>& valueClass, int classes, int variable,
                RecordLabels& labels)
{
    const std::size_t records = static_cast<std::size_t>(base.GetRuleCount());
    const IndexColumn& cells = base.GetVariable(variable)->valueIndices;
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
                std::vector<ConditionTally>& tallies, const HaltCheck& halted)
{
    // The set's columns and radices at hand: the pass reads them for every
    // record.
    std::vector<const int*> columns;
    std::vector<std::uint64_t> radices;
    // Mixed-radix numbers of the conditions while they fit; texts of the
    // digits beyond.
    std::uint64_t span = 1;
    bool flat = true;
    for (const int v : set) {
        columns.push_back(labels.digits[static_cast<std::size_t>(v)].data());
        const auto radix = static_cast<std::uint64_t>(labels.radix[static_cast<std::size_t>(v)]);
        radices.push_back(radix);
        if (flat && span > kFlatLimit / radix)
            flat = false;
        span *= flat ? radix : 1;
    }
    auto number = [&](std::size_t r, std::uint64_t& key) {
        key = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int digit = columns[i][r];
            if (digit < 0)
                return false;
            key = key * radices[i] + static_cast<std::uint64_t>(digit);
        }
        return true;
    };
    auto text = [&](std::size_t r, std::string& key) {
        key.clear();
        for (const int* column : columns) {
            const int digit = column[r];
            if (digit < 0)
                return false;
            key.append(reinterpret_cast<const char*>(&digit), sizeof digit);
        }
        return true;
    };

    // Each distinct condition asked for, with the distinct succedents asked
    // with it: a record is matched against these, not against every query
    // (all rules of one succedent may ask for the same condition).
    struct Asked {
        int succedent;
        long long both = 0;
    };
    std::vector<std::vector<Asked>> asked;
    std::vector<int> slot(flat ? span : 0, -1);
    std::unordered_map<std::string, int> slots;
    // The slot and the place among its succedents that each member reads.
    std::vector<std::pair<int, int>> reads(members.size(), {-1, -1});
    std::uint64_t key = 0;
    std::string keyText;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto r =
            static_cast<std::size_t>(queries[static_cast<std::size_t>(members[m])].record);
        const bool valid = flat ? number(r, key) : text(r, keyText);
        const int succedent = labels.succedent[r];
        if (!valid || succedent < 0)
            continue; // equals nothing: tallies stay 0
        int& s = flat ? slot[key] : slots.try_emplace(keyText, -1).first->second;
        if (s < 0) {
            s = static_cast<int>(asked.size());
            asked.emplace_back();
        }
        std::vector<Asked>& pairs = asked[static_cast<std::size_t>(s)];
        const auto found = std::find_if(pairs.begin(), pairs.end(), [succedent](const Asked& a) {
            return a.succedent == succedent;
        });
        reads[m] = {s, static_cast<int>(found - pairs.begin())};
        if (found == pairs.end())
            pairs.push_back(Asked{succedent});
    }
    std::vector<long long> conditionCount(asked.size(), 0);
    for (std::size_t i = 0; i < labels.included.size(); ++i) {
        if ((i & 0xFFFF) == 0 && halted())
            return;
        const auto r = static_cast<std::size_t>(labels.included[i]);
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
        for (Asked& a : asked[static_cast<std::size_t>(s)])
            if (a.succedent == labels.succedent[r]) {
                ++a.both;
                break;
            }
    }
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto [s, pair] = reads[m];
        if (s < 0)
            continue;
        ConditionTally& t = tallies[static_cast<std::size_t>(members[m])];
        t.condition = conditionCount[static_cast<std::size_t>(s)];
        t.both = asked[static_cast<std::size_t>(s)][static_cast<std::size_t>(pair)].both;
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
    for (std::size_t r = 0; r < labels.succedent.size(); ++r)
        if (include.empty() || include[r] != 0)
            labels.included.push_back(static_cast<int>(r));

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
            TallyGroup(labels, group.first, queries, group.second, tallies, halted);
        },
        [&] { return poll.Now(); });
}
