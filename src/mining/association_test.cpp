#include "mining/association_test.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "fuzzy/ling_term.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/settings.h"
#include "mining/flat_table.h"

namespace {

// How often the long loops look at the stop request.
constexpr int kPollEvery = 4096;

bool Stopped(MiningHost* host, int i)
{
    return host != nullptr && (i % kPollEvery) == 0 && host->StopRequested();
}

std::string Format(const char* format, auto... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Whether succedent terms of rule and other allow reducing rule away: for
// every succedent the same atomic term and sign, and rule's term no narrower.
bool SuccedentsReduce(CRuleBase& passed, int rule, int other)
{
    for (int s = 0; s < passed.GetSuccedentCount(); ++s) {
        CLingTerm mine;
        CLingTerm theirs;
        // A text that is not a term has no atomic term or sign to compare.
        if (!passed.RecogniseCell(SuccedentIndex(s), rule, mine) ||
            !passed.RecogniseCell(SuccedentIndex(s), other, theirs))
            return false;
        if (mine.atomic != theirs.atomic || mine.sign != theirs.sign)
            return false;
        if (SpecificityRank(mine) < SpecificityRank(theirs))
            return false;
    }
    return true;
}

} // namespace

bool CheckQuantifier(const FourFoldTable& table, int kind, float r, float gamma, float N)
{
    // Products and quotients of the floats in extended precision.
    const long double a = table.a;
    const bool support = a / static_cast<long double>(N) >= static_cast<long double>(r);
    if (kind == kImplicational) {
        const long double ab = static_cast<long double>(table.a) + table.b;
        return a >= static_cast<long double>(gamma) * ab && support;
    }
    // 64-bit products: with a million records a * d no longer fits an int.
    const std::int64_t ad = static_cast<std::int64_t>(table.a) * table.d;
    const std::int64_t bc = static_cast<std::int64_t>(table.b) * table.c;
    return ad >= bc && support;
}

bool IsReducedAway(CRuleBase& passed, int rule)
{
    const int count = passed.GetRuleCount();
    for (int i = 0; i < count; ++i) {
        if (i == rule)
            continue;
        if (passed.CompareRules(i, rule, 1) == 0 && SuccedentsReduce(passed, rule, i))
            return true;
    }
    return false;
}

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

// Packs each part's cell classes into one number (one digit per variable).
// Every pool value is read once; cells of one variable agree exactly when
// both read as terms and, for small, medium and big, hedge and sign agree,
// otherwise (zero, user terms, special expressions) the texts agree. False
// when the digits do not fit 64 bits.
bool PackParts(CRuleBase& rules, PartKeys& ant, PartKeys& suc)
{
    const int count = rules.GetRuleCount();
    using TermKey = std::tuple<int, int, int, std::string>;
    std::map<TermKey, int> termClasses;
    std::vector<int> valueClass(static_cast<std::size_t>(rules.values.GetSize()), -1);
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

    auto pack = [&](const std::vector<VariableIndex>& part, PartKeys& keys) {
        // Per variable its own classes, numbered densely: the radix of its digit.
        const int classes = static_cast<int>(termClasses.size());
        std::vector<std::vector<int>> digit(part.size());
        std::vector<std::uint64_t> radix(part.size(), 1);
        unsigned __int128 span = 1;
        for (std::size_t v = 0; v < part.size(); ++v) {
            digit[v].assign(static_cast<std::size_t>(classes), -1);
            int used = 0;
            for (int index : rules.GetVariable(part[v])->valueIndices) {
                const int c = valueClass[static_cast<std::size_t>(index)];
                if (c >= 0 && digit[v][static_cast<std::size_t>(c)] < 0)
                    digit[v][static_cast<std::size_t>(c)] = used++;
            }
            radix[v] = static_cast<std::uint64_t>(std::max(used, 1));
            span *= radix[v];
            if (span > std::numeric_limits<std::uint64_t>::max())
                return false;
        }
        keys.span = static_cast<std::uint64_t>(span);
        keys.key.assign(static_cast<std::size_t>(count), 0);
        keys.valid.assign(static_cast<std::size_t>(count), 1);
        for (std::size_t v = 0; v < part.size(); ++v) {
            const CIntArray& column = rules.GetVariable(part[v])->valueIndices;
            for (int r = 0; r < count; ++r) {
                const int c = valueClass[static_cast<std::size_t>(column[r])];
                if (c < 0) {
                    keys.valid[static_cast<std::size_t>(r)] = 0;
                    keys.allValid = false;
                    continue;
                }
                keys.key[static_cast<std::size_t>(r)] =
                    keys.key[static_cast<std::size_t>(r)] * radix[v] +
                    static_cast<std::uint64_t>(digit[v][static_cast<std::size_t>(c)]);
            }
        }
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
bool CountByNumbering(const PartKeys& ant, const PartKeys& suc, int kind,
                      std::vector<FourFoldTable>& tables, MiningHost* host)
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
    std::vector<int> tableOf; // table of each numbered rule
    std::vector<int> distinctAnt;
    std::vector<int> distinctSuc;
    for (int i = 0; i < count; ++i) {
        if (Stopped(host, i))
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
        if (kind == kSymmetrical) {
            t.c =
                distinctSuc[k] >= 0 ? sucTotal[static_cast<std::size_t>(distinctSuc[k])] - t.a : 0;
            t.d = count - t.a - t.b - t.c;
        }
    }
    return true;
}

struct KeyedRecord {
    std::uint64_t key;
    int record;
};

// Stable LSD radix sort on bits [low, low + bits) of key(element).
template <class T, class Key> void RadixSort(std::vector<T>& entries, int low, int bits, Key key)
{
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<T> scratch(entries.size());
    std::vector<std::size_t> start(kBuckets + 1);
    for (int shift = low; shift < low + bits; shift += kBits) {
        std::fill(start.begin(), start.end(), 0);
        for (const T& e : entries)
            ++start[((key(e) >> shift) & (kBuckets - 1)) + 1];
        for (std::size_t b = 1; b <= kBuckets; ++b)
            start[b] += start[b - 1];
        for (const T& e : entries)
            scratch[start[(key(e) >> shift) & (kBuckets - 1)]++] = e;
        entries.swap(scratch);
    }
}

// The tables from records sorted on their combined keys (record order kept
// among equal keys): runs of one antecedent hold runs of one rule.
template <class KeyAt, class RecordAt>
bool TablesFromSorted(int count, std::uint64_t sucSpan, const std::vector<int>& sucTotal, int kind,
                      KeyAt keyAt, RecordAt recordAt, std::vector<FourFoldTable>& tables,
                      MiningHost* host)
{
    std::vector<FourFoldTable> byRecord;
    std::vector<int> tableAt(static_cast<std::size_t>(count), -1);
    int nextPoll = kPollEvery;
    for (int i = 0; i < count;) {
        if (host != nullptr && i >= nextPoll) {
            nextPoll = i + kPollEvery;
            if (host->StopRequested())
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
            FourFoldTable t{recordAt(j), end - j, 0, 0, 0};
            t.b = (antEnd - i) - t.a;
            if (kind == kSymmetrical) {
                t.c = sucTotal[static_cast<std::size_t>(key % sucSpan)] - t.a;
                t.d = count - t.a - t.b - t.c;
            }
            tableAt[static_cast<std::size_t>(t.representative)] = static_cast<int>(byRecord.size());
            byRecord.push_back(t);
            j = end;
        }
        i = antEnd;
    }
    tables.reserve(byRecord.size());
    for (int r = 0; r < count; ++r) {
        const int at = tableAt[static_cast<std::size_t>(r)];
        if (at >= 0)
            tables.push_back(byRecord[static_cast<std::size_t>(at)]);
    }
    return true;
}

// Counting by sorting the records on (antecedent, succedent) keys: equal rules
// and equal antecedents form runs, and record order stays within a run, so
// each run of a rule starts at its first occurrence. Needs keys for every
// part, a combined key within 64 bits and a modest succedent range; false
// when these do not hold (nothing done).
bool CountBySorting(const PartKeys& ant, const PartKeys& suc, int kind,
                    std::vector<FourFoldTable>& tables, MiningHost* host, bool& stopped)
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
        RadixSort(entries, recordBits, bits, [](std::uint64_t e) { return e; });
        if (host != nullptr && host->StopRequested()) {
            stopped = true;
            return true;
        }
        stopped = !TablesFromSorted(
            count, sucSpan, sucTotal, kind,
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
    RadixSort(entries, 0, bits, [](const KeyedRecord& e) { return e.key; });
    if (host != nullptr && host->StopRequested()) {
        stopped = true;
        return true;
    }
    stopped = !TablesFromSorted(
        count, sucSpan, sucTotal, kind,
        [&](int i) { return entries[static_cast<std::size_t>(i)].key; },
        [&](int i) { return entries[static_cast<std::size_t>(i)].record; }, tables, host);
    return true;
}

// Classes of the parts, numbered in order of first occurrence; -1 for a part
// without a key.
void PartClasses(CRuleBase& rules, std::vector<int>& antClass, std::vector<int>& sucClass)
{
    PartKeys ant;
    PartKeys suc;
    if (!PackParts(rules, ant, suc))
        KeysFromClasses(rules, ant, suc);
    NumberParts(ant, antClass);
    NumberParts(suc, sucClass);
}

} // namespace

bool CountFourFoldTables(CRuleBase& rules, int kind, std::vector<FourFoldTable>& tables,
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
    if (CountBySorting(ant, suc, kind, tables, host, stopped))
        return !stopped;
    return CountByNumbering(ant, suc, kind, tables, host);
}

std::vector<int> ProjectionRoles(const std::vector<int>& roles)
{
    std::vector<int> result(roles.size(), 0);
    for (std::size_t i = 0; i < roles.size(); ++i)
        result[i] = roles[i] == 1 || roles[i] == 2 ? roles[i] : 0;
    return result;
}

int TestAssociations(MiningHost& host, CRuleBase& data, const std::vector<int>& roles, int kind,
                     float r, float gamma, float N, float reduction, int& tested)
{
    host.SetStatusText("computing ...");
    const std::vector<int> projectionRoles = ProjectionRoles(roles);
    std::unique_ptr<CRuleBase> projected = data.Project({}, projectionRoles);
    if (host.StopRequested())
        return -1;
    return TestProjectedAssociations(host, *projected, kind, r, gamma, N, reduction, tested);
}

int TestProjectedAssociations(MiningHost& host, CRuleBase& projected, int kind, float r,
                              float gamma, float N, float reduction, int& tested)
{
    host.SetStatusText("computing ...");
    const int l = projected.GetRuleCount();

    // Grouping, numbering, representatives, tables and counting happen in one
    // linear pass; the stages are still shown in turn.
    host.SetStatusText("computing ...Stage 0");
    std::vector<FourFoldTable> tables;
    if (!CountFourFoldTables(projected, kind, tables, &host))
        return -1;
    for (const char* stage : {"computing ...Stage 1", "computing ...Stage 2",
                              "computing ...Stage 3", "computing ...Stage 4"}) {
        if (host.StopRequested())
            return -1;
        host.SetStatusText(stage);
    }

    host.SetStatusText("testing ...");
    std::vector<int> passed(static_cast<std::size_t>(l), 0);
    std::vector<int> passedTables; // indices into tables, in record order
    int passedCount = 0;
    const int m = static_cast<int>(tables.size());
    for (int k = 0; k < m; ++k) {
        if (k % kPollEvery == 0) {
            if (host.StopRequested())
                return -1;
            host.ReportProgress(static_cast<int>(100LL * k / m));
        }
        const FourFoldTable& t = tables[static_cast<std::size_t>(k)];
        ++tested;
        if (!CheckQuantifier(t, kind, r, gamma, N))
            continue;
        passed[static_cast<std::size_t>(t.representative)] = 1;
        passedTables.push_back(k);
        ++passedCount;
        host.AddOutputLine(Format("No. %4i:  ", t.representative + 1) +
                           projected.GetRuleText(t.representative));
        host.AddOutputLine(Format("           a=%-4i b=%-4i c=%-4i d=%-4i", t.a, t.b, t.c, t.d));
        const double support = static_cast<double>(t.a) / l;
        if (kind == kImplicational) {
            const double confidence = static_cast<double>(t.a) / (t.a + t.b);
            host.AddOutputLine(Format("           r'=%1.3f  gamma'=%1.3f", support, confidence));
        } else {
            host.AddOutputLine(Format("           r'=%1.3f", support));
        }
    }
    if (passedCount == 0)
        return 0;
    if (host.StopRequested())
        return -1;

    std::unique_ptr<CRuleBase> associations = projected.Project(passed);
    std::unique_ptr<CRuleBase> result;
    if (kind == kImplicational && reduction == 1.0f) {
        // Every decision is taken against all passed associations. Only rules
        // with the same antecedent can reduce one another, so each rule is
        // compared with its antecedent class only.
        std::vector<int> antClass;
        std::vector<int> sucClass;
        PartClasses(*associations, antClass, sucClass);
        std::unordered_map<int, std::vector<int>> byAntecedent;
        for (int i = 0; i < associations->GetRuleCount(); ++i) {
            if (antClass[static_cast<std::size_t>(i)] >= 0)
                byAntecedent[antClass[static_cast<std::size_t>(i)]].push_back(i);
        }
        std::vector<int> keep(static_cast<std::size_t>(associations->GetRuleCount()), 1);
        for (int i = 0; i < associations->GetRuleCount(); ++i) {
            if (Stopped(&host, i))
                return -1;
            const int ac = antClass[static_cast<std::size_t>(i)];
            if (ac < 0)
                continue;
            for (int other : byAntecedent[ac]) {
                const int sc = sucClass[static_cast<std::size_t>(i)];
                const bool succedentDiffers =
                    sc < 0 || sc != sucClass[static_cast<std::size_t>(other)];
                if (other != i && succedentDiffers && SuccedentsReduce(*associations, i, other)) {
                    keep[static_cast<std::size_t>(i)] = 0;
                    break;
                }
            }
        }
        result = associations->Project(keep);
        std::vector<int> kept;
        for (std::size_t i = 0; i < keep.size(); ++i)
            if (keep[i])
                kept.push_back(passedTables[i]);
        passedTables.swap(kept);
    } else {
        result = associations->Project();
    }
    associations.reset();
    if (host.StopRequested())
        return -1;
    // The true four-fold counts for exports: the implicational kind leaves c
    // and d at 0, so count once more as the symmetrical kind does (the same
    // distinct rules in the same order).
    std::vector<FourFoldTable> full;
    if (kind == kSymmetrical)
        full = tables;
    else if (!CountFourFoldTables(projected, kSymmetrical, full, &host))
        return -1;
    std::vector<AssociationCounts> counts;
    for (const int k : passedTables) {
        const FourFoldTable& t = full[static_cast<std::size_t>(k)];
        counts.push_back({t.a, t.b, t.c, t.d, t.representative + 1});
    }
    const int found = result->GetRuleCount();
    host.PlaceAssociations(std::move(result));
    host.PlaceAssociationCounts(std::move(counts));
    return found;
}
