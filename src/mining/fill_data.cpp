#include "mining/fill_data.h"

#include <bit>
#include <cstdint>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "table/data_file.h"

namespace {

constexpr int kPollEvery = 4096;

struct Entry {
    std::uint32_t bits; // the value's bit pattern: equal values, equal bits
    int record;
};

// Sorts by bits, keeping the order of equal keys (three passes of 11 bits).
void RadixSort(std::vector<Entry>& entries, std::vector<Entry>& scratch)
{
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    for (int shift = 0; shift < 32; shift += kBits) {
        std::vector<std::size_t> start(kBuckets + 1, 0);
        for (const Entry& e : entries)
            ++start[((e.bits >> shift) & (kBuckets - 1)) + 1];
        for (std::size_t b = 1; b <= kBuckets; ++b)
            start[b] += start[b - 1];
        for (const Entry& e : entries)
            scratch[start[(e.bits >> shift) & (kBuckets - 1)]++] = e;
        entries.swap(scratch);
    }
}

bool SameTerm(const CLingTerm& a, const CLingTerm& b)
{
    return a.atomic == b.atomic && a.hedge == b.hedge && a.sign == b.sign &&
           (a.atomic != kAtomicUserTerm || a.userTerm == b.userTerm);
}

} // namespace

bool FillDataRuleBase(CRuleBase& base, const DataTable& table, const DataShape& shape,
                      const std::vector<int>& defaultRoles, int rangeCode, MiningHost* host)
{
    const int records = shape.records;
    const int columns = shape.columns;
    const long long cells = static_cast<long long>(records) * columns;
    long long done = 0;
    int antecedent = 0;
    int succedent = 0;
    std::vector<Entry> order(static_cast<std::size_t>(records));
    std::vector<Entry> scratch(static_cast<std::size_t>(records));
    std::vector<std::uint16_t> termOf(static_cast<std::size_t>(records));
    for (int column = 0; column < columns; ++column) {
        const VariableIndex variable = defaultRoles[static_cast<std::size_t>(column)] == 0
                                           ? antecedent++
                                           : SuccedentIndex(succedent++);
        CFuzzyVariable* var = base.GetVariable(variable);
        auto* settings = static_cast<CLinguisticSettings*>(var->settings);
        CIntArray& column_indices = var->valueIndices;
        const int first = column_indices.GetSize();

        // Each distinct value is described once: the column's values are
        // sorted (radix sort on their bits, record order kept among equal
        // values), and every run of equal values gets one description. A
        // column has only a few distinct expressions; a small number per
        // record says which.
        if (host != nullptr && host->StopRequested())
            return false;
        for (int k = 0; k < records; ++k)
            order[static_cast<std::size_t>(k)] = Entry{
                std::bit_cast<std::uint32_t>(table.rows[k][static_cast<std::size_t>(column)]), k};
        RadixSort(order, scratch);
        std::vector<CLingTerm> terms;
        int nextPoll = kPollEvery;
        for (int k = 0; k < records;) {
            if (host != nullptr && k >= nextPoll) {
                nextPoll = k + kPollEvery;
                if (host->StopRequested())
                    return false;
                host->ReportProgress(static_cast<int>(100 * (done + k) / cells));
            }
            const std::uint32_t bits = order[static_cast<std::size_t>(k)].bits;
            CLingTerm term; // a fresh default record: it stays when nothing fits
            const float value = std::bit_cast<float>(bits);
            if (value != value) {
                // A missing value of a CSV table (in a column the run ignores):
                // the vocabulary's "undef", never a made-up description.
                term.atomic = kAtomicUndef;
                term.hedge = kHedgeNone;
            } else {
                settings->DescribeValue(value, term, rangeCode);
            }
            std::size_t t = 0;
            while (t < terms.size() && !SameTerm(terms[t], term))
                ++t;
            if (t == terms.size())
                terms.push_back(term);
            for (; k < records && order[static_cast<std::size_t>(k)].bits == bits; ++k)
                termOf[static_cast<std::size_t>(order[static_cast<std::size_t>(k)].record)] =
                    static_cast<std::uint16_t>(t);
        }

        // Values join the pool in record order, as AddValue for every cell in
        // turn would add them: the first cell of an expression adds its text,
        // later cells take another reference to the same value.
        // No stop from here to the end of the column, so that a stopped fill
        // leaves whole columns only, which the base can release.
        column_indices.SetSize(first + records);
        std::vector<int> valueIndexOf(terms.size(), -1);
        char text[kAbbreviatedBufferSize];
        for (int k = 0; k < records; ++k) {
            const std::uint16_t t = termOf[static_cast<std::size_t>(k)];
            int index = valueIndexOf[t];
            if (index < 0) {
                terms[t].PrintAbbreviated(text);
                index = base.AddValue(text, variable);
                valueIndexOf[t] = index;
            } else {
                base.values[index]->AddRef();
            }
            column_indices[first + k] = index;
        }
        done += records;
    }
    base.ResetRuleState();
    return true;
}
