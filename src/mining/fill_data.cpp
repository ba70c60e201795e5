#include "mining/fill_data.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "mining/key_tables.h"
#include "mining/stop_poll.h"
#include "table/data_file.h"
#include "table/parallel.h"

namespace {

struct Entry {
    std::uint32_t bits; // the value's bit pattern: equal values, equal bits
    int record;
};

bool SameTerm(const CLingTerm& a, const CLingTerm& b)
{
    return a.atomic == b.atomic && a.hedge == b.hedge && a.sign == b.sign &&
           (a.atomic != kAtomicUserTerm || a.userTerm == b.userTerm);
}

// The expressions of one column: the distinct ones in order of first
// description, and per record which of them.
struct ColumnTerms {
    std::vector<CLingTerm> terms;
    std::vector<std::uint16_t> termOf;
};

// The sort's two arrays, taken by one column at a time and handed on to the
// next: fresh arrays per column would each be faulted in page by page.
struct SortBuffers {
    std::vector<Entry> order;
    std::vector<Entry> scratch;
};

class SortBufferPool {
public:
    std::unique_ptr<SortBuffers> Take()
    {
        std::lock_guard lock(mutex_);
        if (free_.empty())
            return std::make_unique<SortBuffers>();
        std::unique_ptr<SortBuffers> buffers = std::move(free_.back());
        free_.pop_back();
        return buffers;
    }
    void Give(std::unique_ptr<SortBuffers> buffers)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffers));
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        free_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<SortBuffers>> free_;
};

// Each distinct value is described once: the column's values are sorted
// (radix sort on their bits, record order kept among equal values), and every
// run of equal values gets one description. A column has only a few distinct
// expressions; a small number per record says which. False when halted.
bool DescribeColumn(const DataTable& table, int column, int records, CLinguisticSettings& settings,
                    int rangeCode, ColumnTerms& out, SortBuffers& buffers, const HaltCheck& halted)
{
    std::vector<Entry>& order = buffers.order;
    order.resize(static_cast<std::size_t>(records));
    for (int k = 0; k < records; ++k)
        order[static_cast<std::size_t>(k)] =
            Entry{std::bit_cast<std::uint32_t>(table.rows[k][static_cast<std::size_t>(column)]), k};
    RadixSort(order, buffers.scratch, 0, 32, [](const Entry& e) { return e.bits; });
    out.termOf.resize(static_cast<std::size_t>(records));
    long long nextPoll = kPollEvery;
    for (int k = 0; k < records;) {
        if (k >= nextPoll) {
            nextPoll = k + kPollEvery;
            if (halted())
                return false;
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
            settings.DescribeValue(value, term, rangeCode);
        }
        std::size_t t = 0;
        while (t < out.terms.size() && !SameTerm(out.terms[t], term))
            ++t;
        if (t == out.terms.size())
            out.terms.push_back(term);
        for (; k < records && order[static_cast<std::size_t>(k)].bits == bits; ++k)
            out.termOf[static_cast<std::size_t>(order[static_cast<std::size_t>(k)].record)] =
                static_cast<std::uint16_t>(t);
    }
    return true;
}

} // namespace

bool FillDataRuleBase(CRuleBase& base, const DataTable& table, const DataShape& shape,
                      const std::vector<int>& defaultRoles, int rangeCode, MiningHost* host)
{
    const int records = shape.records;
    const int columns = shape.columns;
    std::vector<VariableIndex> variables;
    int antecedent = 0;
    int succedent = 0;
    for (int column = 0; column < columns; ++column)
        variables.push_back(defaultRoles[static_cast<std::size_t>(column)] == 0
                                ? antecedent++
                                : SuccedentIndex(succedent++));

    // The columns are described in parallel: each reads its own settings and
    // writes its own terms (describing reads the settings only).
    std::vector<ColumnTerms> described(static_cast<std::size_t>(columns));
    StopPoll poll(host, columns);
    SortBufferPool pool;
    const bool complete = ParallelFor(
        columns,
        [&](int column, const HaltCheck& halted) {
            const VariableIndex variable = variables[static_cast<std::size_t>(column)];
            auto* settings =
                static_cast<CLinguisticSettings*>(base.GetVariable(variable)->settings);
            std::unique_ptr<SortBuffers> buffers = pool.Take();
            DescribeColumn(table, column, records, *settings, rangeCode,
                           described[static_cast<std::size_t>(column)], *buffers, halted);
            pool.Give(std::move(buffers));
        },
        [&] { return poll.Now(); });
    pool.Clear(); // the sorting is over: its arrays go before the indices come
    if (!complete)
        return false;

    // Values join the pool in column order, and within a column in record
    // order, as AddValue for every cell in turn would add them: the first cell
    // of an expression adds its text, later cells take another reference to
    // the same value. No stop inside a column, so that a stopped fill leaves
    // whole columns only, which the base can release.
    for (int column = 0; column < columns; ++column) {
        if (host != nullptr && host->StopRequested())
            return false;
        const VariableIndex variable = variables[static_cast<std::size_t>(column)];
        CIntArray& column_indices = base.GetVariable(variable)->valueIndices;
        const int first = column_indices.GetSize();
        ColumnTerms& terms = described[static_cast<std::size_t>(column)];
        if (first == 0 && records > 0) {
            // Every slot is written below: a fresh array is left unset rather
            // than zeroed first (a large table's indices are touched once).
            column_indices.data =
                std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(records));
            column_indices.size = column_indices.capacity = records;
        } else {
            column_indices.SetSize(first + records);
        }
        std::vector<int> valueIndexOf(terms.terms.size(), -1);
        char text[kAbbreviatedBufferSize];
        for (int k = 0; k < records; ++k) {
            const std::uint16_t t = terms.termOf[static_cast<std::size_t>(k)];
            int index = valueIndexOf[t];
            if (index < 0) {
                terms.terms[t].PrintAbbreviated(text);
                index = base.AddValue(text, variable);
                valueIndexOf[t] = index;
            } else {
                base.values[index]->AddRef();
            }
            column_indices[first + k] = index;
        }
        terms = ColumnTerms{};
    }
    base.ResetRuleState();
    return true;
}
