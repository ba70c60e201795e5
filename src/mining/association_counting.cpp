#include "mining/association_counting.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "fuzzy/ling_term.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/settings.h"
#include "mining/key_tables.h"
#include "mining/stop_poll.h"
#include "table/parallel.h"

namespace {

// Keys of the rules' antecedent parts or succedent parts: two parts get equal
// keys exactly when the rule comparison finds no cell that differs. A part
// with a text that is no term equals nothing, not even itself: it has no key.
struct PartKeys {
    std::vector<std::uint64_t> key;
    std::vector<char> valid;
    std::uint64_t span = 1; // every key lies below it
    bool allValid = true;
};

// The class of every pool value (-1: not a term); returns how many classes.
// Every pool value is read once; cells of one variable agree exactly when
// both read as terms and, for small, medium and big, hedge and sign agree,
// otherwise (zero, user terms, special expressions) the texts agree.
int ValueClasses(CRuleBase& rules, std::vector<int>& valueClass)
{
    using TermKey = std::tuple<int, int, int, std::string>;
    std::map<TermKey, int> termClasses;
    valueClass.assign(static_cast<std::size_t>(rules.values.GetSize()), -1);
    for (int p = 0; p < rules.values.GetSize(); ++p) {
        const CValue* value = rules.values[p];
        if (value == nullptr)
            continue;
        CLingTerm term;
        if (!rules.GetSettings(value->variable)->ParseTerm(value->text, term))
            continue;
        const bool graded = term.atomic >= kAtomicSmall && term.atomic <= kAtomicBig;
        const TermKey key = graded ? TermKey{term.atomic, term.hedge, term.sign, std::string()}
                                   : TermKey{term.atomic, -100, 0, value->text};
        auto [it, inserted] = termClasses.try_emplace(key, static_cast<int>(termClasses.size()));
        valueClass[static_cast<std::size_t>(p)] = it->second;
    }
    return static_cast<int>(termClasses.size());
}

// The digit of every cell of one variable: its classes numbered densely in
// order of first use, -1 for a text that is no term. Returns the radix (the
// number of digits used, at least 1).
int CellDigits(CRuleBase& rules, VariableIndex variable, const std::vector<int>& valueClass,
               int classes, std::vector<int>& digits)
{
    std::vector<int> digitOf(static_cast<std::size_t>(classes), -1);
    const CIntArray& column = rules.GetVariable(variable)->valueIndices;
    const int count = rules.GetRuleCount();
    digits.resize(static_cast<std::size_t>(count));
    int used = 0;
    for (int r = 0; r < count; ++r) {
        const int c = valueClass[static_cast<std::size_t>(column[r])];
        int digit = -1;
        if (c >= 0) {
            digit = digitOf[static_cast<std::size_t>(c)];
            if (digit < 0)
                digit = digitOf[static_cast<std::size_t>(c)] = used++;
        }
        digits[static_cast<std::size_t>(r)] = digit;
    }
    return std::max(used, 1);
}

// Packs each part's cell digits into one number (one digit per variable).
// False when the digits do not fit 64 bits.
bool PackParts(CRuleBase& rules, PartKeys& ant, PartKeys& suc)
{
    const int count = rules.GetRuleCount();
    std::vector<int> valueClass;
    const int classes = ValueClasses(rules, valueClass);

    auto pack = [&](const std::vector<VariableIndex>& part, PartKeys& keys) {
        keys.key.assign(static_cast<std::size_t>(count), 0);
        keys.valid.assign(static_cast<std::size_t>(count), 1);
        unsigned __int128 span = 1;
        std::vector<int> digits;
        for (const VariableIndex v : part) {
            const auto radix =
                static_cast<std::uint64_t>(CellDigits(rules, v, valueClass, classes, digits));
            span *= radix;
            if (span > std::numeric_limits<std::uint64_t>::max())
                return false;
            for (std::size_t r = 0; r < static_cast<std::size_t>(count); ++r) {
                if (digits[r] < 0) {
                    keys.valid[r] = 0;
                    keys.allValid = false;
                    continue;
                }
                keys.key[r] = keys.key[r] * radix + static_cast<std::uint64_t>(digits[r]);
            }
        }
        keys.span = static_cast<std::uint64_t>(span);
        return true;
    };

    std::vector<VariableIndex> antecedents;
    std::vector<VariableIndex> succedents;
    for (int i = 0; i < rules.GetAntecedentCount(); ++i)
        antecedents.push_back(i);
    for (int i = 0; i < rules.GetSuccedentCount(); ++i)
        succedents.push_back(SuccedentIndex(i));
    return pack(antecedents, ant) && pack(succedents, suc);
}

// The same keys from the base's own classification of the parts.
void KeysFromClasses(CRuleBase& rules, PartKeys& ant, PartKeys& suc)
{
    std::vector<int> antClass;
    std::vector<int> sucClass;
    rules.ClassifyRules(antClass, sucClass);
    auto fill = [](const std::vector<int>& classes, PartKeys& keys) {
        keys.key.assign(classes.size(), 0);
        keys.valid.assign(classes.size(), 1);
        keys.span = 1;
        keys.allValid = true;
        for (std::size_t r = 0; r < classes.size(); ++r) {
            if (classes[r] < 0) {
                keys.valid[r] = 0;
                keys.allValid = false;
            } else {
                keys.key[r] = static_cast<std::uint64_t>(classes[r]);
                keys.span = std::max(keys.span, keys.key[r] + 1);
            }
        }
    };
    fill(antClass, ant);
    fill(sucClass, suc);
}

// Numbers the keys 0, 1, ... in order of first occurrence (-1: no key);
// returns how many there are.
int NumberParts(const PartKeys& keys, std::vector<int>& classes)
{
    KeyNumbering numbering(64);
    classes.assign(keys.key.size(), -1);
    for (std::size_t r = 0; r < keys.key.size(); ++r) {
        bool added = false;
        if (keys.valid[r])
            classes[r] = numbering.Number(keys.key[r], added);
    }
    return numbering.Size();
}

// Counting with hash tables; takes parts without keys too.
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
        long long nextPoll = kPollEvery;
        for (int i = 0; i < count;) {
            if (i >= nextPoll) {
                nextPoll = i + kPollEvery;
                if (poll.Now())
                    return false;
            }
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
    std::vector<int> rank(static_cast<std::size_t>(count), -1);
    if (!walk([&](int j, int, int, int, std::uint64_t) {
            rank[static_cast<std::size_t>(recordAt(j))] = 0;
        }))
        return false;
    int tablesCount = 0;
    for (int& r : rank)
        if (r == 0)
            r = tablesCount++;
    tables.assign(static_cast<std::size_t>(tablesCount), FourFoldTable{});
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
        std::vector<std::uint64_t>().swap(keys->key);
        std::vector<char>().swap(keys->valid);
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
        std::vector<std::uint64_t> entries(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = ((ant.key[i] * sucSpan + suc.key[i]) << recordBits) | i;
        ReleaseKeys(ant, suc);
        std::vector<std::uint64_t> scratch;
        RadixSort(entries, scratch, recordBits, bits, [](std::uint64_t e) { return e; });
        std::vector<std::uint64_t>().swap(scratch);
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

    std::vector<KeyedRecord> entries(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        entries[i] = KeyedRecord{ant.key[i] * sucSpan + suc.key[i], r};
    }
    ReleaseKeys(ant, suc);
    std::vector<KeyedRecord> scratch;
    RadixSort(entries, scratch, 0, bits, [](const KeyedRecord& e) { return e.key; });
    std::vector<KeyedRecord>().swap(scratch);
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

void PartClasses(CRuleBase& rules, std::vector<int>& antClass, std::vector<int>& sucClass)
{
    PartKeys ant;
    PartKeys suc;
    if (!PackParts(rules, ant, suc))
        KeysFromClasses(rules, ant, suc);
    NumberParts(ant, antClass);
    NumberParts(suc, sucClass);
}

bool CountFourFoldTables(CRuleBase& rules, std::vector<FourFoldTable>& tables, MiningHost* host)
{
    tables.clear();
    PartKeys ant;
    PartKeys suc;
    if (!PackParts(rules, ant, suc))
        KeysFromClasses(rules, ant, suc);
    if (host != nullptr && host->StopRequested())
        return false;
    bool stopped = false;
    if (CountBySorting(ant, suc, tables, host, stopped))
        return !stopped;
    return CountByNumbering(ant, suc, tables, host);
}

namespace {

// What the counting of condition sets works on.
struct SetInput {
    int records = 0;
    std::vector<std::vector<int>> digits; // per antecedent, per record; -1: no term
    std::vector<int> radix;               // per antecedent
    std::vector<char> complete;           // per antecedent: every cell a term
    PartKeys succedent;                   // per record the succedent part's class
    int succedentClasses = 0;
};

SetInput PrepareSets(CRuleBase& rules)
{
    SetInput in;
    in.records = rules.GetRuleCount();
    std::vector<int> valueClass;
    const int classes = ValueClasses(rules, valueClass);
    const int antecedents = rules.GetAntecedentCount();
    in.digits.resize(static_cast<std::size_t>(antecedents));
    for (int v = 0; v < antecedents; ++v) {
        std::vector<int>& digits = in.digits[static_cast<std::size_t>(v)];
        in.radix.push_back(CellDigits(rules, v, valueClass, classes, digits));
        in.complete.push_back(std::find(digits.begin(), digits.end(), -1) == digits.end());
    }
    std::vector<int> sucClass;
    std::vector<int> antClass; // unused: the sets build their own conditions
    PartClasses(rules, antClass, sucClass);
    in.succedent.key.resize(sucClass.size());
    in.succedent.valid.resize(sucClass.size());
    for (std::size_t r = 0; r < sucClass.size(); ++r) {
        in.succedent.valid[r] = sucClass[r] >= 0;
        in.succedent.allValid = in.succedent.allValid && sucClass[r] >= 0;
        in.succedent.key[r] = static_cast<std::uint64_t>(std::max(sucClass[r], 0));
        in.succedentClasses = std::max(in.succedentClasses, sucClass[r] + 1);
    }
    return in;
}

// Any set: the conditions numbered through a chain of numberings (no width
// limit), cells without a term leave the condition without a key.
std::vector<FourFoldTable> CountSetGeneral(const SetInput& in, const std::vector<int>& set)
{
    const std::size_t n = static_cast<std::size_t>(in.records);
    PartKeys condition;
    condition.key.assign(n, 0);
    condition.valid.assign(n, 1);
    std::vector<int> id(n, 0);
    for (std::size_t s = 0; s < set.size(); ++s) {
        const std::vector<int>& digits = in.digits[static_cast<std::size_t>(set[s])];
        KeyNumbering numbering(64);
        for (std::size_t r = 0; r < n; ++r) {
            if (digits[r] < 0)
                condition.valid[r] = 0;
            if (!condition.valid[r])
                continue;
            const std::uint64_t key =
                s == 0 ? static_cast<std::uint64_t>(digits[r])
                       : (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id[r])) << 32) |
                             static_cast<std::uint32_t>(digits[r]);
            bool added = false;
            id[r] = numbering.Number(key, added);
        }
    }
    for (std::size_t r = 0; r < n; ++r) {
        condition.key[r] = static_cast<std::uint64_t>(id[r]);
        condition.allValid = condition.allValid && condition.valid[r];
    }
    std::vector<FourFoldTable> tables;
    CountByNumbering(condition, in.succedent, tables, nullptr);
    return tables;
}

// Largest number of combinations counted in a flat array.
constexpr std::uint64_t kDenseLimit = std::uint64_t{1} << 22;

// The usual set: every cell a term and few combinations. Each combination
// gets a slot of a flat array; one pass over the records counts them.
bool CountSetDense(const SetInput& in, const std::vector<int>& set,
                   std::vector<FourFoldTable>& tables)
{
    if (!in.succedent.allValid)
        return false;
    std::uint64_t span = static_cast<std::uint64_t>(std::max(in.succedentClasses, 1));
    for (int v : set) {
        if (!in.complete[static_cast<std::size_t>(v)])
            return false;
        span *= static_cast<std::uint64_t>(in.radix[static_cast<std::size_t>(v)]);
        if (span > kDenseLimit || span > 2 * static_cast<std::uint64_t>(in.records) + 4096)
            return false;
    }
    const std::size_t n = static_cast<std::size_t>(in.records);
    const std::uint32_t succedents = static_cast<std::uint32_t>(std::max(in.succedentClasses, 1));
    // key = condition * succedents + succedent, the condition's first
    // antecedent the most significant digit.
    std::vector<std::uint32_t> key(n, 0);
    for (int v : set) {
        const std::uint32_t radix =
            static_cast<std::uint32_t>(in.radix[static_cast<std::size_t>(v)]);
        const int* digits = in.digits[static_cast<std::size_t>(v)].data();
        for (std::size_t r = 0; r < n; ++r)
            key[r] = key[r] * radix + static_cast<std::uint32_t>(digits[r]);
    }
    for (std::size_t r = 0; r < n; ++r)
        key[r] = key[r] * succedents + static_cast<std::uint32_t>(in.succedent.key[r]);

    std::vector<int> count(static_cast<std::size_t>(span), 0);
    std::vector<int> first(static_cast<std::size_t>(span), 0);
    std::vector<std::uint32_t> seen;
    for (std::size_t r = 0; r < n; ++r) {
        if (count[key[r]]++ == 0) {
            first[key[r]] = static_cast<int>(r);
            seen.push_back(key[r]);
        }
    }
    // seen is in order of first occurrence already.
    std::vector<int> conditionTotal(static_cast<std::size_t>(span / succedents), 0);
    std::vector<int> succedentTotal(succedents, 0);
    for (std::uint32_t k : seen) {
        conditionTotal[k / succedents] += count[k];
        succedentTotal[k % succedents] += count[k];
    }
    tables.clear();
    tables.reserve(seen.size());
    for (std::uint32_t k : seen) {
        FourFoldTable t{first[k], count[k], 0, 0, 0};
        t.b = conditionTotal[k / succedents] - t.a;
        t.c = succedentTotal[k % succedents] - t.a;
        t.d = in.records - t.a - t.b - t.c;
        tables.push_back(t);
    }
    return true;
}

// Every combination of `length` positions below `count`, in lexicographic
// order.
std::vector<std::vector<int>> Combinations(int count, int length)
{
    std::vector<std::vector<int>> result;
    if (length > count || length <= 0)
        return result;
    std::vector<int> c(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        c[static_cast<std::size_t>(i)] = i;
    for (;;) {
        result.push_back(c);
        int i = length - 1;
        while (i >= 0 && c[static_cast<std::size_t>(i)] == count - length + i)
            --i;
        if (i < 0)
            return result;
        ++c[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < length; ++j)
            c[static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j - 1)] + 1;
    }
}

bool CountSets(CRuleBase& rules, int maxLength, int minSupport, std::vector<ConditionSet>& sets,
               MiningHost* host, bool general, const TableFilter& keep)
{
    sets.clear();
    const SetInput in = PrepareSets(rules);
    const int antecedents = rules.GetAntecedentCount();
    StopPoll poll(host, 1);
    if (poll.Now())
        return false;
    std::map<std::vector<int>, bool> supported; // sets one shorter that were counted
    for (int length = 1; length <= std::min(maxLength, antecedents); ++length) {
        std::vector<ConditionSet> level;
        for (std::vector<int>& set : Combinations(antecedents, length)) {
            bool candidate = true;
            for (std::size_t drop = 0; length > 1 && drop < set.size() && candidate; ++drop) {
                std::vector<int> subset = set;
                subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(drop));
                const auto it = supported.find(subset);
                candidate = it != supported.end() && it->second;
            }
            if (candidate)
                level.push_back(ConditionSet{std::move(set), {}, 0});
        }
        if (level.empty())
            break;
        std::vector<char> reaches(level.size(), 0);
        const bool done = ParallelFor(
            static_cast<int>(level.size()),
            [&](int i, const HaltCheck&) {
                ConditionSet& s = level[static_cast<std::size_t>(i)];
                if (general || !CountSetDense(in, s.antecedents, s.tables))
                    s.tables = CountSetGeneral(in, s.antecedents);
                s.hypotheses = static_cast<int>(s.tables.size());
                reaches[static_cast<std::size_t>(i)] =
                    std::any_of(s.tables.begin(), s.tables.end(),
                                [&](const FourFoldTable& t) { return t.a + t.b >= minSupport; });
                if (keep) {
                    std::erase_if(s.tables, [&](const FourFoldTable& t) { return !keep(t); });
                    s.tables.shrink_to_fit();
                }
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

bool CountConditionSets(CRuleBase& rules, int maxLength, int minSupport,
                        std::vector<ConditionSet>& sets, MiningHost* host, const TableFilter& keep)
{
    return CountSets(rules, maxLength, minSupport, sets, host, false, keep);
}

bool CountConditionSetsGeneral(CRuleBase& rules, int maxLength, int minSupport,
                               std::vector<ConditionSet>& sets)
{
    return CountSets(rules, maxLength, minSupport, sets, nullptr, true, {});
}
