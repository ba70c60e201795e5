#include "mining/association_counting.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "mining/condition_set_input.h"
#include "mining/key_tables.h"
#include "mining/part_keys.h"
#include "mining/sorted_rule_tables.h"
#include "mining/stop_poll.h"
#include "platform/huge_pages.h"
#include "platform/large_allocation.h"

bool CountByNumbering(const PartKeys& ant, const PartKeys& suc, std::vector<FourFoldTable>& tables,
                      MiningHost* host)
{
    const int count = static_cast<int>(ant.key.size());
    std::vector<int> antClass;
    std::vector<int> sucClass;
    const int antClasses = NumberParts(ant, antClass);
    const int sucClasses = NumberParts(suc, sucClass);
    if (host != nullptr && host->StopRequested())
        return false;

    // Distinct rules in order of first occurrence. A rule with a part that
    // has no key stands alone.
    KeyNumbering distinct(1024);
    StopPoll poll(host, count);
    std::vector<int> tableOf; // table of each numbered rule
    std::vector<int> distinctAnt;
    std::vector<int> distinctSuc;
    for (int i = 0; i < count; ++i) {
        if (poll.At(i))
            return false;
        const int ac = antClass[static_cast<std::size_t>(i)];
        const int sc = sucClass[static_cast<std::size_t>(i)];
        if (ac >= 0 && sc >= 0) {
            const std::uint64_t key =
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ac)) << 32) |
                static_cast<std::uint32_t>(sc);
            bool added = false;
            const int n = distinct.Number(key, added);
            if (!added) {
                ++tables[static_cast<std::size_t>(tableOf[static_cast<std::size_t>(n)])].a;
                continue;
            }
            tableOf.push_back(static_cast<int>(tables.size()));
        }
        tables.push_back(FourFoldTable{i, 1, 0, 0, 0});
        distinctAnt.push_back(ac);
        distinctSuc.push_back(sc);
    }

    // Records per antecedent part and per succedent part: the records other
    // than the rule's own that share its antecedent all differ in the
    // succedent, and likewise the other way round.
    std::vector<int> antTotal(static_cast<std::size_t>(antClasses), 0);
    std::vector<int> sucTotal(static_cast<std::size_t>(sucClasses), 0);
    for (std::size_t k = 0; k < tables.size(); ++k) {
        if (distinctAnt[k] >= 0)
            antTotal[static_cast<std::size_t>(distinctAnt[k])] += tables[k].a;
        if (distinctSuc[k] >= 0)
            sucTotal[static_cast<std::size_t>(distinctSuc[k])] += tables[k].a;
    }
    for (std::size_t k = 0; k < tables.size(); ++k) {
        FourFoldTable& t = tables[k];
        t.b = distinctAnt[k] >= 0 ? antTotal[static_cast<std::size_t>(distinctAnt[k])] - t.a : 0;
        t.c = distinctSuc[k] >= 0 ? sucTotal[static_cast<std::size_t>(distinctSuc[k])] - t.a : 0;
        t.d = count - t.a - t.b - t.c;
    }
    return true;
}

namespace {

struct KeyedRecord {
    std::uint64_t key;
    int record;
};

// The tables from records sorted on their combined keys (record order kept
// among equal keys): runs of one antecedent hold runs of one rule, and each
// rule's run begins at its first record. Two walks over the runs: the first
// marks the first records, whose ranks place each table in record order; the
// second fills the tables in their places (no second copy of them).
template <class KeyAt, class RecordAt>
bool TablesFromSorted(int count, std::uint64_t sucSpan, const std::vector<int>& sucTotal,
                      KeyAt keyAt, RecordAt recordAt, std::vector<FourFoldTable>& tables,
                      MiningHost* host)
{
    StopPoll poll(host, count);
    // Calls visit(first, end, antFirst, antEnd, key) for every run of one rule.
    auto walk = [&](auto visit) {
        PollMark mark;
        for (int i = 0; i < count;) {
            if (mark.Due(i) && poll.Now())
                return false;
            const std::uint64_t antKey = keyAt(i) / sucSpan;
            int antEnd = i + 1;
            while (antEnd < count && keyAt(antEnd) / sucSpan == antKey)
                ++antEnd;
            for (int j = i; j < antEnd;) {
                const std::uint64_t key = keyAt(j);
                int end = j + 1;
                while (end < antEnd && keyAt(end) == key)
                    ++end;
                visit(j, end, i, antEnd, key);
                j = end;
            }
            i = antEnd;
        }
        return true;
    };

    // rank[r]: the place of record r's table when r is a first record.
    LargeVector<int> rank(static_cast<std::size_t>(count), -1);
    if (!walk([&](int j, int, int, int, std::uint64_t) {
            rank[static_cast<std::size_t>(recordAt(j))] = 0;
        }))
        return false;
    int tablesCount = 0;
    for (int& r : rank)
        if (r == 0)
            r = tablesCount++;
    // The tables of a large base run to tens of megabytes, written at once.
    const auto tableCount = static_cast<std::size_t>(tablesCount);
    if (tables.capacity() < tableCount) {
        std::vector<FourFoldTable>().swap(tables);
        tables.reserve(tableCount);
        AdviseHugePages(tables.data(), tableCount * sizeof(FourFoldTable));
    }
    tables.assign(tableCount, FourFoldTable{});
    return walk([&](int j, int end, int antFirst, int antEnd, std::uint64_t key) {
        FourFoldTable t{recordAt(j), end - j, 0, 0, 0};
        t.b = (antEnd - antFirst) - t.a;
        t.c = sucTotal[static_cast<std::size_t>(key % sucSpan)] - t.a;
        t.d = count - t.a - t.b - t.c;
        tables[static_cast<std::size_t>(rank[static_cast<std::size_t>(t.representative)])] = t;
    });
}

// Frees the keys once the sort entries hold them: the counting's peak memory
// is the run's.
void ReleaseKeys(PartKeys& ant, PartKeys& suc)
{
    for (PartKeys* keys : {&ant, &suc}) {
        decltype(keys->key)().swap(keys->key);
        decltype(keys->valid)().swap(keys->valid);
    }
}

// Counting by sorting the records on (antecedent, succedent) keys: equal rules
// and equal antecedents form runs, and record order stays within a run, so
// each run of a rule starts at its first occurrence. Needs keys for every
// part, a combined key within 64 bits and a modest succedent range; false
// when these do not hold (nothing done).
bool CountBySorting(PartKeys& ant, PartKeys& suc, std::vector<FourFoldTable>& tables,
                    MiningHost* host, bool& stopped)
{
    const int count = static_cast<int>(ant.key.size());
    const unsigned __int128 combined = static_cast<unsigned __int128>(ant.span) * suc.span;
    if (!ant.allValid || !suc.allValid || combined > std::numeric_limits<std::uint64_t>::max() ||
        suc.span > (std::uint64_t{1} << 24))
        return false;
    const std::uint64_t sucSpan = suc.span;
    const std::uint64_t top = static_cast<std::uint64_t>(combined) - 1;
    const int bits = top == 0 ? 0 : 64 - std::countl_zero(top);
    const int recordBits =
        count <= 1 ? 1 : 64 - std::countl_zero(static_cast<std::uint64_t>(count - 1));

    std::vector<int> sucTotal(static_cast<std::size_t>(sucSpan), 0);
    for (std::size_t i = 0; i < suc.key.size(); ++i)
        ++sucTotal[static_cast<std::size_t>(suc.key[i])];

    if (bits + recordBits <= 64) {
        // Key and record in one word: half the memory to move.
        const std::uint64_t recordMask = (std::uint64_t{1} << recordBits) - 1;
        LargeVector<std::uint64_t> entries(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = ((ant.key[i] * sucSpan + suc.key[i]) << recordBits) | i;
        ReleaseKeys(ant, suc);
        LargeVector<std::uint64_t> scratch;
        RadixSort(entries, scratch, recordBits, bits, [](std::uint64_t e) { return e; });
        decltype(scratch)().swap(scratch);
        if (host != nullptr && host->StopRequested()) {
            stopped = true;
            return true;
        }
        stopped = !TablesFromSorted(
            count, sucSpan, sucTotal,
            [&](int i) { return entries[static_cast<std::size_t>(i)] >> recordBits; },
            [&](int i) {
                return static_cast<int>(entries[static_cast<std::size_t>(i)] & recordMask);
            },
            tables, host);
        return true;
    }

    LargeVector<KeyedRecord> entries(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        entries[i] = KeyedRecord{ant.key[i] * sucSpan + suc.key[i], r};
    }
    ReleaseKeys(ant, suc);
    LargeVector<KeyedRecord> scratch;
    RadixSort(entries, scratch, 0, bits, [](const KeyedRecord& e) { return e.key; });
    decltype(scratch)().swap(scratch);
    if (host != nullptr && host->StopRequested()) {
        stopped = true;
        return true;
    }
    stopped = !TablesFromSorted(
        count, sucSpan, sucTotal, [&](int i) { return entries[static_cast<std::size_t>(i)].key; },
        [&](int i) { return entries[static_cast<std::size_t>(i)].record; }, tables, host);
    return true;
}

} // namespace

bool CountFourFoldTables(const CRuleBase& rules, std::vector<FourFoldTable>& tables,
                         MiningHost* host)
{
    tables.clear();
    PartKeys ant;
    PartKeys suc;
    MakePartKeys(rules, ant, suc);
    if (host != nullptr && host->StopRequested())
        return false;
    bool stopped = false;
    if (CountBySorting(ant, suc, tables, host, stopped))
        return !stopped;
    return CountByNumbering(ant, suc, tables, host);
}

bool CountPassingRuleTables(const CRuleBase& rules, std::vector<FourFoldTable>& kept, int& counted,
                            MiningHost* host, bool& stopped, const TableFilter& keep)
{
    SetInput in;
    PrepareSets(rules, in);
    std::vector<ByteDigits> antecedents;
    for (const DigitColumn& column : in.antecedents) {
        if (!column.narrow || !column.complete)
            return false;
        antecedents.push_back(ByteDigits{column.Bytes(), column.radix});
    }
    if (!in.succedent.narrow || !in.succedent.complete)
        return false;
    return CountRulesBySorting(in.records, antecedents,
                               ByteDigits{in.succedent.Bytes(), in.succedent.radix}, kept, counted,
                               host, stopped, keep);
}
