#include "mining/condition_sets.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "fuzzy/rule_base.h"
#include "mining/condition_candidates.h"
#include "mining/condition_set_general.h"
#include "mining/condition_set_input.h"
#include "mining/set_tree_counting.h"
#include "mining/stop_poll.h"
#include "platform/parallel.h"

namespace {

// Working room of one thread, kept from set to set: fresh memory costs far
// more than memory used again, and only the slots a set used are cleared.
struct Scratch {
    std::vector<std::uint16_t> prefix16;
    std::vector<std::uint32_t> prefix32;
    std::vector<int> count;             // per key; all zero between sets
    std::vector<std::uint32_t> seenKey; // keys in order of first occurrence
    std::vector<int> seenFirst;         // the first record of each
    std::vector<int> conditionTotal;    // per condition; all zero between sets
    std::vector<int> succedentTotal;    // per succedent class; all zero between sets
    std::vector<FourFoldTable> tables;  // of the set being counted
    GeneralRoom general;                // what the general path works with
};

// Records per block while a prefix is built: the block's values stay in the
// first-level cache from one digit to the next.
constexpr std::size_t kBlock = 4096;

// For every record the number of its succedent class followed by the digits
// of `members` (the succedent the most significant digit).
template <class P>
void BuildPrefix(const SetInput& in, const std::vector<int>& members, std::size_t length, P* out)
{
    for (std::size_t begin = 0; begin < in.records; begin += kBlock) {
        const std::size_t end = std::min(in.records, begin + kBlock);
        WithDigits(in.succedent, [&](const auto* digits) {
            for (std::size_t r = begin; r < end; ++r)
                out[r] = static_cast<P>(digits[r]);
        });
        for (std::size_t i = 0; i < length; ++i) {
            const DigitColumn& column = in.antecedents[static_cast<std::size_t>(members[i])];
            const auto radix = static_cast<std::uint32_t>(column.radix);
            WithDigits(column, [&](const auto* digits) {
                for (std::size_t r = begin; r < end; ++r)
                    out[r] = static_cast<P>(static_cast<std::uint32_t>(out[r]) * radix +
                                            static_cast<std::uint32_t>(digits[r]));
            });
        }
    }
}

// Counts key = prefix * radix + digit for every record, noting the keys in
// order of first occurrence; returns how many there are.
template <class P, class D>
std::size_t CountKeys(const P* prefix, const D* digits, std::uint32_t radix, std::size_t n,
                      int* count, std::uint32_t* seenKey, int* seenFirst)
{
    std::size_t seen = 0;
    for (std::size_t r = 0; r < n; ++r) {
        const std::uint32_t key =
            static_cast<std::uint32_t>(prefix[r]) * radix + static_cast<std::uint32_t>(digits[r]);
        if (count[key]++ == 0) {
            seenKey[seen] = key;
            seenFirst[seen] = static_cast<int>(r);
            ++seen;
        }
    }
    return seen;
}

// The tables of one set, each combination of the set's labels and the
// succedent classes a slot of a flat array (`span` of them): `prefix` holds
// each record's succedent class and digits of the set but its last member,
// whose column is `last`. The tables go to sc.tables in order of first
// occurrence.
template <class P>
void CountSetDense(const SetInput& in, const P* prefix, const DigitColumn& last, std::uint64_t span,
                   Scratch& sc)
{
    const std::size_t n = in.records;
    int* count = Room(sc.count, static_cast<std::size_t>(span));
    const std::size_t most = std::min(static_cast<std::size_t>(span), n);
    std::uint32_t* seenKey = Room(sc.seenKey, most);
    int* seenFirst = Room(sc.seenFirst, most);
    std::size_t seen = 0;
    WithDigits(last, [&](const auto* digits) {
        seen = CountKeys(prefix, digits, static_cast<std::uint32_t>(last.radix), n, count, seenKey,
                         seenFirst);
    });

    // key = succedent * conditions + condition; the succedent class is that
    // of the key's first record.
    const auto conditions =
        static_cast<std::uint32_t>(span / static_cast<std::uint64_t>(in.succedent.radix));
    int* conditionTotal = Room(sc.conditionTotal, conditions);
    int* succedentTotal = Room(sc.succedentTotal, static_cast<std::size_t>(in.succedent.radix));
    for (std::size_t i = 0; i < seen; ++i) {
        const auto succedent =
            static_cast<std::uint32_t>(in.succedent.At(static_cast<std::size_t>(seenFirst[i])));
        const int a = count[seenKey[i]];
        conditionTotal[seenKey[i] - succedent * conditions] += a;
        succedentTotal[succedent] += a;
    }
    sc.tables.resize(seen);
    const int records = static_cast<int>(n);
    for (std::size_t i = 0; i < seen; ++i) {
        const auto succedent =
            static_cast<std::uint32_t>(in.succedent.At(static_cast<std::size_t>(seenFirst[i])));
        const std::uint32_t condition = seenKey[i] - succedent * conditions;
        FourFoldTable& t = sc.tables[i];
        t.representative = seenFirst[i];
        t.a = count[seenKey[i]];
        t.b = conditionTotal[condition] - t.a;
        t.c = succedentTotal[succedent] - t.a;
        t.d = records - t.a - t.b - t.c;
    }
    for (std::size_t i = 0; i < seen; ++i) {
        const auto succedent =
            static_cast<std::uint32_t>(in.succedent.At(static_cast<std::size_t>(seenFirst[i])));
        count[seenKey[i]] = 0;
        conditionTotal[seenKey[i] - succedent * conditions] = 0;
        succedentTotal[succedent] = 0;
    }
}

// The sets [first, first + count) of a level, which share all members but
// the last.
struct Group {
    int first = 0;
    int count = 0;
};

// Counts a group's sets; the prefix they share is built once.
void CountGroup(const SetInput& in, std::vector<ConditionSet>& level, std::vector<char>& reaches,
                Group group, bool general, int minSupport, const TableFilter& keep, Scratch& sc,
                const HaltCheck& halted)
{
    const std::vector<int>& head = level[static_cast<std::size_t>(group.first)].antecedents;
    const std::size_t prefixLength = head.size() - 1;
    std::vector<std::uint64_t> spans;
    bool anyDense = false;
    for (int i = group.first; i < group.first + group.count; ++i) {
        const std::vector<int>& set = level[static_cast<std::size_t>(i)].antecedents;
        spans.push_back(general ? 0 : DenseSpan(in, set.data(), set.size()));
        anyDense = anyDense || spans.back() != 0;
    }

    auto countAll = [&](const auto* prefix) {
        for (int i = 0; i < group.count; ++i) {
            if (halted())
                return;
            ConditionSet& s = level[static_cast<std::size_t>(group.first + i)];
            const std::vector<FourFoldTable>* all = &sc.tables;
            if (spans[static_cast<std::size_t>(i)] != 0) {
                CountSetDense(in, prefix,
                              in.antecedents[static_cast<std::size_t>(s.antecedents.back())],
                              spans[static_cast<std::size_t>(i)], sc);
            } else {
                all = &CountSetGeneral(in, s.antecedents, sc.general);
            }
            s.hypotheses = static_cast<int>(all->size());
            reaches[static_cast<std::size_t>(group.first + i)] =
                std::any_of(all->begin(), all->end(),
                            [&](const FourFoldTable& t) { return t.a + t.b >= minSupport; });
            s.tables.clear();
            if (keep) {
                for (const FourFoldTable& t : *all) {
                    if (keep(t))
                        s.tables.push_back(t);
                }
                s.tables.shrink_to_fit();
            } else {
                s.tables.assign(all->begin(), all->end());
            }
        }
    };

    if (!anyDense) {
        countAll(static_cast<const std::uint8_t*>(nullptr));
    } else if (prefixLength == 0) {
        WithDigits(in.succedent, countAll);
    } else if (DenseSpan(in, head.data(), prefixLength) <= 65536) {
        std::uint16_t* prefix = Room(sc.prefix16, in.records);
        BuildPrefix(in, head, prefixLength, prefix);
        countAll(static_cast<const std::uint16_t*>(prefix));
    } else {
        std::uint32_t* prefix = Room(sc.prefix32, in.records);
        BuildPrefix(in, head, prefixLength, prefix);
        countAll(static_cast<const std::uint32_t*>(prefix));
    }
}

// set_tree_counting.h); it counts each set once, and the pruning level by
// level then takes the sets it keeps from them.
bool CountSetsDownTheTree(const SetInput& in, int maxLength, int minSupport,
                          std::vector<ConditionSet>& sets, StopPoll& poll, const TableFilter& keep,
                          int keepFrom)
{
    SetTreeJob job;
    job.records = in.records;
    for (const DigitColumn& column : in.antecedents)
        job.antecedents.push_back(ByteDigits{column.Bytes(), column.radix});
    job.succedent = ByteDigits{in.succedent.Bytes(), in.succedent.radix};
    job.maxLength = maxLength;
    job.minSupport = minSupport;
    job.keep = keep ? &keep : nullptr;
    job.keepFrom = keepFrom;
    std::map<std::vector<int>, SetOutcome> counted;
    if (!CountSetTree(job, counted, [&] { return poll.Now(); }))
        return false;
    const int antecedents = static_cast<int>(in.antecedents.size());
    std::map<std::vector<int>, bool> supported;
    for (int length = 1; length <= std::min(maxLength, antecedents); ++length) {
        std::map<std::vector<int>, bool> level;
        for (std::vector<int>& set : CandidateSets(antecedents, length, supported)) {
            // A candidate's leading parts are candidates that reach: the
            // tree counted it.
            SetOutcome& outcome = counted.at(set);
            level.emplace(set, outcome.reaches);
            sets.push_back(
                ConditionSet{std::move(set), std::move(outcome.tables), outcome.hypotheses});
        }
        if (level.empty())
            break;
        supported = std::move(level);
    }
    return true;
}

bool CountSets(const CRuleBase& rules, int maxLength, int minSupport,
               std::vector<ConditionSet>& sets, MiningHost* host, bool general,
               const TableFilter& keep, int keepFrom)
{
    sets.clear();
    SetInput in;
    PrepareSets(rules, in);
    const int antecedents = rules.GetAntecedentCount();
    StopPoll poll(host, 1);
    if (poll.Now())
        return false;
    const bool bytes =
        in.succedent.narrow && std::all_of(in.antecedents.begin(), in.antecedents.end(),
                                           [](const DigitColumn& c) { return c.narrow; });
    if (!general && bytes && maxLength >= 1)
        return CountSetsDownTheTree(in, maxLength, minSupport, sets, poll, keep, keepFrom);
    RoomPool<Scratch> pool;
    std::map<std::vector<int>, bool> supported; // sets one shorter that were counted
    for (int length = 1; length <= std::min(maxLength, antecedents); ++length) {
        std::vector<ConditionSet> level;
        for (std::vector<int>& set : CandidateSets(antecedents, length, supported))
            level.push_back(ConditionSet{std::move(set), {}, 0});
        if (level.empty())
            break;
        // Neighbours in lexicographic order that differ only in the last
        // member share the rest; the biggest groups go first, so that the
        // threads end together.
        std::vector<Group> groups;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const std::vector<int>& set = level[i].antecedents;
            if (length > 1 && i > 0 &&
                std::equal(set.begin(), set.end() - 1, level[i - 1].antecedents.begin()))
                ++groups.back().count;
            else
                groups.push_back(Group{static_cast<int>(i), 1});
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Group& x, const Group& y) { return x.count > y.count; });
        std::vector<char> reaches(level.size(), 0);
        const bool done = ParallelFor(
            static_cast<int>(groups.size()),
            [&](int i, const HaltCheck& halted) {
                std::unique_ptr<Scratch> sc = pool.Take();
                CountGroup(in, level, reaches, groups[static_cast<std::size_t>(i)], general,
                           minSupport, keep, *sc, halted);
                pool.Give(std::move(sc));
            },
            [&] { return poll.Now(); });
        if (!done)
            return false;
        supported.clear();
        for (std::size_t i = 0; i < level.size(); ++i) {
            supported.emplace(level[i].antecedents, reaches[i] != 0);
            sets.push_back(std::move(level[i]));
        }
    }
    return true;
}

} // namespace

bool CountConditionSets(const CRuleBase& rules, int maxLength, int minSupport,
                        std::vector<ConditionSet>& sets, MiningHost* host, const TableFilter& keep,
                        int keepFrom)
{
    return CountSets(rules, maxLength, minSupport, sets, host, false, keep, keepFrom);
}

bool CountConditionSetsGeneral(const CRuleBase& rules, int maxLength, int minSupport,
                               std::vector<ConditionSet>& sets)
{
    return CountSets(rules, maxLength, minSupport, sets, nullptr, true, {}, 0);
}
