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
#include "mining/set_tree_counting.h"
#include "mining/sorted_rule_tables.h"
#include "mining/stop_poll.h"
#include "platform/huge_pages.h"
#include "platform/large_allocation.h"
#include "platform/parallel.h"

namespace {

// Keys of the rules' antecedent parts or succedent parts: two parts get equal
// keys exactly when the rule comparison finds no cell that differs. A part
// with a text that is no term equals nothing, not even itself: it has no key.
struct PartKeys {
    LargeVector<std::uint64_t> key;
    LargeVector<char> valid;
    std::uint64_t span = 1; // every key lies below it
    bool allValid = true;
};

} // namespace

int ValueClasses(const CRuleBase& rules, std::vector<int>& valueClass)
{
    using TermKey = std::tuple<int, int, int, std::string>;
    std::map<TermKey, int> termClasses;
    valueClass.assign(rules.values.size(), -1);
    for (int p = 0; p < static_cast<int>(rules.values.size()); ++p) {
        const CValue* value = rules.values[p].get();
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

namespace {

// The digit of every cell of one variable: its classes numbered densely in
// order of first use, -1 for a text that is no term. Returns the radix (the
// number of digits used, at least 1).
int CellDigits(const CRuleBase& rules, VariableIndex variable, const std::vector<int>& valueClass,
               int classes, LargeVector<int>& digits)
{
    std::vector<int> digitOf(static_cast<std::size_t>(classes), -1);
    const IndexColumn& column = rules.GetVariable(variable)->valueIndices;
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

// Packs the cell digits of `part` into one number a record (one digit per
// variable). False when the digits do not fit 64 bits.
bool PackPart(const CRuleBase& rules, const std::vector<VariableIndex>& part,
              const std::vector<int>& valueClass, int classes, PartKeys& keys)
{
    const int count = rules.GetRuleCount();
    keys.key.assign(static_cast<std::size_t>(count), 0);
    keys.valid.assign(static_cast<std::size_t>(count), 1);
    keys.allValid = true;
    unsigned __int128 span = 1;
    LargeVector<int> digits;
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
}

std::vector<VariableIndex> Antecedents(const CRuleBase& rules)
{
    std::vector<VariableIndex> antecedents;
    for (int i = 0; i < rules.GetAntecedentCount(); ++i)
        antecedents.push_back(i);
    return antecedents;
}

std::vector<VariableIndex> Succedents(const CRuleBase& rules)
{
    std::vector<VariableIndex> succedents;
    for (int i = 0; i < rules.GetSuccedentCount(); ++i)
        succedents.push_back(SuccedentIndex(i));
    return succedents;
}

// Packs each part's cell digits into one number. False when the digits do
// not fit 64 bits.
bool PackParts(const CRuleBase& rules, PartKeys& ant, PartKeys& suc)
{
    std::vector<int> valueClass;
    const int classes = ValueClasses(rules, valueClass);
    return PackPart(rules, Antecedents(rules), valueClass, classes, ant) &&
           PackPart(rules, Succedents(rules), valueClass, classes, suc);
}

// The same keys from the base's own classification of the parts.
void KeysFromClasses(const CRuleBase& rules, PartKeys& ant, PartKeys& suc)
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
    const std::size_t n = keys.key.size();
    classes.assign(n, -1);
    if (keys.span <= 2 * static_cast<std::uint64_t>(n) + 4096) {
        // Few possible keys: a flat array numbers them.
        std::vector<int> numberOf(static_cast<std::size_t>(keys.span), -1);
        int next = 0;
        for (std::size_t r = 0; r < n; ++r) {
            if (!keys.valid[r])
                continue;
            int& number = numberOf[static_cast<std::size_t>(keys.key[r])];
            if (number < 0)
                number = next++;
            classes[r] = number;
        }
        return next;
    }
    KeyNumbering numbering(64);
    for (std::size_t r = 0; r < n; ++r) {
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

void PartClasses(const CRuleBase& rules, std::vector<int>& antClass, std::vector<int>& sucClass)
{
    PartKeys ant;
    PartKeys suc;
    if (!PackParts(rules, ant, suc))
        KeysFromClasses(rules, ant, suc);
    NumberParts(ant, antClass);
    NumberParts(suc, sucClass);
}

bool CountFourFoldTables(const CRuleBase& rules, std::vector<FourFoldTable>& tables,
                         MiningHost* host)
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

// One variable's cells as digits: its classes numbered densely in order of
// first use. A byte a cell while every cell is a term and the radix is at
// most 256 (the usual case: a variable takes a few labels), otherwise an int
// a cell with -1 for a text that is no term. Where the rule base's own byte
// codes already are those digits, the column reads them in place (`view`)
// instead of holding a copy.
struct DigitColumn {
    int radix = 1; // digits used, at least 1
    bool narrow = true;
    bool complete = true; // every cell a term
    const std::uint8_t* view = nullptr;
    std::vector<std::uint8_t> bytes;
    std::vector<int> ints;

    const std::uint8_t* Bytes() const { return view != nullptr ? view : bytes.data(); }
    int At(std::size_t r) const { return narrow ? Bytes()[r] : ints[r]; }
};

// Calls f with the column's digits, as bytes or as ints.
template <class F> void WithDigits(const DigitColumn& column, F f)
{
    if (column.narrow)
        f(column.Bytes());
    else
        f(column.ints.data());
}

// The column of `count` cells whose classes, below `classes`, classOf tells
// (-1: no term).
template <class ClassOf>
void FillColumn(std::size_t count, int classes, ClassOf classOf, DigitColumn& column)
{
    std::vector<int> digitOf(static_cast<std::size_t>(classes), -1);
    int used = 0;
    column.bytes.resize(count);
    std::size_t r = 0;
    for (; r < count; ++r) {
        const int c = classOf(r);
        if (c < 0)
            break;
        int digit = digitOf[static_cast<std::size_t>(c)];
        if (digit < 0) {
            if (used > 255)
                break;
            digit = digitOf[static_cast<std::size_t>(c)] = used++;
        }
        column.bytes[r] = static_cast<std::uint8_t>(digit);
    }
    if (r < count) {
        // A cell without a term or a class beyond a byte: ints from here on.
        column.narrow = false;
        column.ints.resize(count);
        std::copy(column.bytes.begin(), column.bytes.begin() + static_cast<std::ptrdiff_t>(r),
                  column.ints.begin());
        std::vector<std::uint8_t>().swap(column.bytes);
        for (; r < count; ++r) {
            const int c = classOf(r);
            int digit = -1;
            if (c >= 0) {
                digit = digitOf[static_cast<std::size_t>(c)];
                if (digit < 0)
                    digit = digitOf[static_cast<std::size_t>(c)] = used++;
            } else {
                column.complete = false;
            }
            column.ints[r] = digit;
        }
    }
    column.radix = std::max(used, 1);
}

// Reads the digits of the rule base's column in place when its byte codes
// are them: each code a term of a class of its own, the codes first used in
// the order 0, 1, 2, ... False when they are not.
bool ViewCodes(const IndexColumn& cells, std::size_t count, const std::vector<int>& valueClass,
               DigitColumn& column)
{
    if (!cells.Narrow() || cells.size() != count)
        return false;
    std::vector<char> classTaken(valueClass.size() + 1, 0);
    for (const int index : cells.CodeIndices()) {
        const int c = valueClass[static_cast<std::size_t>(index)];
        if (c < 0 || classTaken[static_cast<std::size_t>(c)] != 0)
            return false;
        classTaken[static_cast<std::size_t>(c)] = 1;
    }
    const std::uint8_t* codes = cells.Codes();
    unsigned next = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if (codes[r] < next)
            continue;
        if (codes[r] != next)
            return false;
        ++next;
    }
    column.view = codes;
    column.radix = std::max(static_cast<int>(next), 1);
    return true;
}

// The digits of one variable's cells.
void DigitsOf(const IndexColumn& cells, std::size_t count, const std::vector<int>& valueClass,
              int classes, DigitColumn& column)
{
    if (!ViewCodes(cells, count, valueClass, column))
        FillColumn(
            count, classes,
            [&](std::size_t r) { return valueClass[static_cast<std::size_t>(cells[r])]; }, column);
}

// What the counting of condition sets works on.
struct SetInput {
    std::size_t records = 0;
    std::vector<DigitColumn> antecedents;
    DigitColumn succedent; // the class of each record's succedent part

    // The succedent classes as part keys, for the general path; made once,
    // on first use.
    const PartKeys& SuccedentKeys() const
    {
        std::call_once(keysMade_, [this] {
            keys_.key.resize(records);
            keys_.valid.resize(records);
            keys_.span = static_cast<std::uint64_t>(succedent.radix);
            keys_.allValid = succedent.complete;
            for (std::size_t r = 0; r < records; ++r) {
                const int digit = succedent.At(r);
                keys_.key[r] = static_cast<std::uint64_t>(std::max(digit, 0));
                keys_.valid[r] = digit >= 0;
            }
        });
        return keys_;
    }

private:
    mutable std::once_flag keysMade_;
    mutable PartKeys keys_;
};

void PrepareSets(const CRuleBase& rules, SetInput& in)
{
    const std::size_t count = static_cast<std::size_t>(rules.GetRuleCount());
    in.records = count;
    std::vector<int> valueClass;
    const int classes = ValueClasses(rules, valueClass);
    in.antecedents.resize(static_cast<std::size_t>(rules.GetAntecedentCount()));
    for (int v = 0; v < rules.GetAntecedentCount(); ++v)
        DigitsOf(rules.GetVariable(v)->valueIndices, count, valueClass, classes,
                 in.antecedents[static_cast<std::size_t>(v)]);
    // The succedent part's classes, as the rule comparison has them: with one
    // succedent, its cells' classes in order of first use.
    if (rules.GetSuccedentCount() == 1) {
        DigitsOf(rules.GetVariable(SuccedentIndex(0))->valueIndices, count, valueClass, classes,
                 in.succedent);
        return;
    }
    std::vector<int> sucClass;
    PartKeys keys;
    if (PackPart(rules, Succedents(rules), valueClass, classes, keys)) {
        NumberParts(keys, sucClass);
    } else {
        std::vector<int> antClass;
        PartClasses(rules, antClass, sucClass);
    }
    int sucClasses = 0;
    for (const int c : sucClass)
        sucClasses = std::max(sucClasses, c + 1);
    FillColumn(
        count, sucClasses, [&](std::size_t r) { return sucClass[r]; }, in.succedent);
}

// Largest number of combinations counted in a flat array.
constexpr std::uint64_t kDenseLimit = std::uint64_t{1} << 22;

// The number of combinations of the succedent classes with the labels of
// `members` when the flat counting takes them (every cell a term, few
// combinations); 0 when it does not.
std::uint64_t DenseSpan(const SetInput& in, const int* members, std::size_t length)
{
    if (!in.succedent.complete)
        return 0;
    const std::uint64_t limit =
        std::min(kDenseLimit, 2 * static_cast<std::uint64_t>(in.records) + 4096);
    auto span = static_cast<std::uint64_t>(in.succedent.radix);
    for (std::size_t i = 0; i < length; ++i) {
        const DigitColumn& column = in.antecedents[static_cast<std::size_t>(members[i])];
        if (!column.complete)
            return 0;
        span *= static_cast<std::uint64_t>(column.radix);
        if (span > limit)
            return 0;
    }
    return span;
}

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
    // What the general path works with.
    std::vector<char> valid;
    std::vector<int> id;
    std::vector<FourFoldTable> general;
};

// At least n elements, the new ones zero.
template <class T> T* Room(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

// The tables when every record has a condition number (below `conditions`)
// and a succedent class: the records sorted by condition, record order kept,
// so that each condition's records count their succedent classes in a small
// array, and the first record of each class is the table's. The tables are
// then put in the order of those first records.
void CountByConditions(const SetInput& in, const std::vector<int>& condition,
                       std::size_t conditions, Scratch& sc, std::vector<FourFoldTable>& tables)
{
    const std::size_t n = in.records;
    const auto succedents = static_cast<std::size_t>(in.succedent.radix);
    // end[c] becomes the end of condition c's records in `order`.
    int* end = Room(sc.conditionTotal, conditions);
    for (std::size_t r = 0; r < n; ++r)
        ++end[static_cast<std::size_t>(condition[r])];
    int sum = 0;
    for (std::size_t c = 0; c < conditions; ++c) {
        sum += end[c];
        end[c] = sum - end[c]; // its start, for now
    }
    int* order = Room(sc.count, n);
    for (std::size_t r = 0; r < n; ++r)
        order[end[static_cast<std::size_t>(condition[r])]++] = static_cast<int>(r);

    std::vector<int> succedentTotal(succedents, 0);
    for (std::size_t r = 0; r < n; ++r)
        ++succedentTotal[static_cast<std::size_t>(in.succedent.At(r))];
    std::vector<int> local(succedents, 0);
    std::vector<int> first(succedents, 0);
    std::vector<int> touched;
    std::vector<FourFoldTable>& found = sc.tables;
    found.clear();
    const int records = static_cast<int>(n);
    int begin = 0;
    for (std::size_t c = 0; c < conditions; ++c) {
        const int stop = end[c];
        for (int i = begin; i < stop; ++i) {
            const int r = order[i];
            const auto s = static_cast<std::size_t>(in.succedent.At(static_cast<std::size_t>(r)));
            if (local[s]++ == 0) {
                first[s] = r;
                touched.push_back(static_cast<int>(s));
            }
        }
        const int size = stop - begin;
        for (const int s : touched) {
            const auto k = static_cast<std::size_t>(s);
            const int a = local[k];
            found.push_back(FourFoldTable{first[k], a, size - a, succedentTotal[k] - a,
                                          records - size - succedentTotal[k] + a});
            local[k] = 0;
        }
        touched.clear();
        begin = stop;
    }
    std::fill(end, end + conditions, 0);
    // order[r] becomes 1 + the place in `found` of the table whose first
    // record is r, 0 for no table; every slot is zero again at the end.
    std::fill(order, order + n, 0);
    for (std::size_t k = 0; k < found.size(); ++k)
        order[found[k].representative] = static_cast<int>(k) + 1;
    tables.clear();
    tables.reserve(found.size());
    for (std::size_t r = 0; r < n; ++r) {
        if (order[r] != 0) {
            tables.push_back(found[static_cast<std::size_t>(order[r] - 1)]);
            order[r] = 0;
        }
    }
}

// Any set: the conditions numbered through a chain of numberings (no width
// limit), cells without a term leave the condition without a key. The first
// member's digits serve as its numbers; a link whose pairs of number and
// digit are few enough is numbered through a flat array of sc.
const std::vector<FourFoldTable>& CountSetGeneral(const SetInput& in, const std::vector<int>& set,
                                                  Scratch& sc)
{
    const std::size_t n = in.records;
    const std::uint64_t flatLimit = std::min(kDenseLimit, 2 * static_cast<std::uint64_t>(n) + 4096);
    std::vector<char>& valid = sc.valid;
    valid.assign(n, 1);
    std::vector<int>& id = sc.id;
    id.assign(n, 0);
    std::uint64_t ids = 1; // every number lies below it
    for (std::size_t s = 0; s < set.size(); ++s) {
        const DigitColumn& column = in.antecedents[static_cast<std::size_t>(set[s])];
        const auto radix = static_cast<std::uint64_t>(column.radix);
        if (s == 0) {
            for (std::size_t r = 0; r < n; ++r) {
                const int digit = column.At(r);
                if (digit < 0)
                    valid[r] = 0;
                else
                    id[r] = digit;
            }
            ids = radix;
        } else if (ids * radix <= flatLimit) {
            // numberOf holds number + 1 of each pair, zero when not yet seen.
            int* numberOf = Room(sc.count, static_cast<std::size_t>(ids * radix));
            std::uint32_t* pairs = Room(sc.seenKey, std::min<std::size_t>(n, ids * radix));
            int next = 0;
            for (std::size_t r = 0; r < n; ++r) {
                const int digit = column.At(r);
                if (digit < 0)
                    valid[r] = 0;
                if (!valid[r])
                    continue;
                const auto pair = static_cast<std::uint32_t>(
                    static_cast<std::uint64_t>(id[r]) * radix + static_cast<std::uint64_t>(digit));
                int& number = numberOf[pair];
                if (number == 0) {
                    pairs[next] = pair;
                    number = ++next;
                }
                id[r] = number - 1;
            }
            for (int k = 0; k < next; ++k)
                numberOf[pairs[k]] = 0;
            ids = static_cast<std::uint64_t>(std::max(next, 1));
        } else {
            KeyNumbering numbering(64);
            for (std::size_t r = 0; r < n; ++r) {
                const int digit = column.At(r);
                if (digit < 0)
                    valid[r] = 0;
                if (!valid[r])
                    continue;
                const std::uint64_t key =
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id[r])) << 32) |
                    static_cast<std::uint32_t>(digit);
                bool added = false;
                id[r] = numbering.Number(key, added);
            }
            ids = static_cast<std::uint64_t>(std::max(numbering.Size(), 1));
        }
    }
    const bool allValid = std::find(valid.begin(), valid.end(), 0) == valid.end();
    if (allValid && in.succedent.complete) {
        CountByConditions(in, id, static_cast<std::size_t>(ids), sc, sc.general);
        return sc.general;
    }
    PartKeys condition;
    condition.valid.assign(valid.begin(), valid.end());
    condition.allValid = allValid;
    condition.key.resize(n);
    for (std::size_t r = 0; r < n; ++r)
        condition.key[r] = static_cast<std::uint64_t>(id[r]);
    condition.span = ids;
    sc.general.clear();
    CountByNumbering(condition, in.SuccedentKeys(), sc.general, nullptr);
    return sc.general;
}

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
                all = &CountSetGeneral(in, s.antecedents, sc);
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

// Whether `set` is counted: each of its subsets one shorter was counted and
// has a condition that holds in the least support.
bool Candidate(const std::vector<int>& set, const std::map<std::vector<int>, bool>& supported)
{
    for (std::size_t drop = 0; set.size() > 1 && drop < set.size(); ++drop) {
        std::vector<int> subset = set;
        subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(drop));
        const auto it = supported.find(subset);
        if (it == supported.end() || !it->second)
            return false;
    }
    return true;
}

// Every column a byte a cell: the tree of sets counts them (see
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
        for (std::vector<int>& set : Combinations(antecedents, length)) {
            if (!Candidate(set, supported))
                continue;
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
        for (std::vector<int>& set : Combinations(antecedents, length)) {
            if (Candidate(set, supported))
                level.push_back(ConditionSet{std::move(set), {}, 0});
        }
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

bool CountConditionSetsGeneral(const CRuleBase& rules, int maxLength, int minSupport,
                               std::vector<ConditionSet>& sets)
{
    return CountSets(rules, maxLength, minSupport, sets, nullptr, true, {}, 0);
}
