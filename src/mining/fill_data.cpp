#include "mining/fill_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "mining/label_intervals.h"
#include "mining/stop_poll.h"
#include "platform/large_allocation.h"
#include "platform/parallel.h"
#include "table/data_file.h"

namespace {

bool SameTerm(const CLingTerm& a, const CLingTerm& b)
{
    return a.atomic == b.atomic && a.hedge == b.hedge && a.sign == b.sign &&
           (a.atomic != kAtomicUserTerm || a.userTerm == b.userTerm);
}

// The column's number of each distinct value seen so far, keyed by the
// value's bit pattern (equal values, equal bits). Open addressing with linear
// probing; one table serves a thread column after column, so its slots are
// touched once per run rather than once per column.
class TermLookup {
public:
    std::size_t Size() const { return count_; }

    // Forgets every value and gives back the slots beyond the first few.
    void Reset()
    {
        Allocate(kInitialSlots);
        count_ = 0;
    }

    // Forgets every value; the slots stay allocated.
    void Clear()
    {
        if (slots_.empty())
            Allocate(kInitialSlots);
        else
            std::memset(slots_.data(), 0xff, slots_.size() * sizeof(Slot));
        count_ = 0;
    }

    // The number stored for bits, or -1 for bits not seen yet.
    int Find(std::uint32_t bits) const
    {
        for (std::size_t i = Home(bits);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.term < 0)
                return -1;
            if (slot.bits == bits)
                return slot.term;
        }
    }

    // Asks the cache for the slot where Find(bits) starts.
    void Prefetch(std::uint32_t bits) const { __builtin_prefetch(&slots_[Home(bits)]); }

    // Stores term for bits, which Find did not know.
    void Insert(std::uint32_t bits, int term)
    {
        if (4 * (count_ + 1) > 3 * slots_.size())
            Grow();
        Place(bits, term);
        ++count_;
    }

private:
    struct Slot {
        std::uint32_t bits;
        int term; // -1 while the slot is free
    };
    static constexpr std::size_t kInitialSlots = 4096;

    std::size_t Home(std::uint32_t bits) const
    {
        return static_cast<std::size_t>((bits * 0x9e3779b97f4a7c15ULL) >> shift_);
    }

    void Allocate(std::size_t slots)
    {
        // All bits set: term -1 in every slot.
        slots_.assign(slots, Slot{0xffffffffu, -1});
        mask_ = slots - 1;
        shift_ = 64 - std::countr_zero(slots);
    }

    void Place(std::uint32_t bits, int term)
    {
        std::size_t i = Home(bits);
        while (slots_[i].term >= 0)
            i = (i + 1) & mask_;
        slots_[i] = Slot{bits, term};
    }

    void Grow()
    {
        decltype(slots_) old = std::move(slots_);
        Allocate(old.size() * 2);
        for (const Slot& slot : old)
            if (slot.term >= 0)
                Place(slot.bits, slot.term);
    }

    LargeVector<Slot> slots_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
};

// The distinct expressions of one column in order of the first record that
// has each, and how many records have each.
struct ColumnTerms {
    std::vector<CLingTerm> terms;
    std::vector<int> cells;
};

// The column's number of the expression of `value`, which joins `terms`
// when no earlier record had it.
int TermNumber(float value, CLinguisticSettings& settings, int rangeCode, ColumnTerms& terms)
{
    CLingTerm term; // a fresh default record: it stays when nothing fits
    if (value != value) {
        // A missing value of a CSV table (in a column the run ignores): the
        // vocabulary's "undef", never a made-up description.
        term.atomic = kAtomicUndef;
        term.hedge = kHedgeNone;
    } else {
        settings.DescribeValue(value, term, rangeCode);
    }
    // Values with different bits (0 and -0, say) may read alike.
    std::size_t found = 0;
    while (found < terms.terms.size() && !SameTerm(terms.terms[found], term))
        ++found;
    if (found == terms.terms.size()) {
        terms.terms.push_back(term);
        terms.cells.push_back(0);
    }
    return static_cast<int>(found);
}

// Writes to out[k] the column's number of record k's expression (value k,
// `stride` floats apart), numbering the expressions in order of their first
// record; `terms` and `lookup` carry what earlier records gave. A value the
// lookup knows is not described again. False when halted.
bool DescribeColumn(const float* value, std::size_t stride, int records,
                    CLinguisticSettings& settings, int rangeCode, int* out, ColumnTerms& terms,
                    TermLookup& lookup, const HaltCheck& halted)
{
    // Neighbouring records often repeat a value: the last one skips the lookup.
    std::uint32_t lastBits = 0;
    int lastTerm = -1;
    // The slots of the values a few records ahead are fetched while this one
    // is looked up: a large column's table is far bigger than the cache.
    constexpr int kAhead = 16;
    PollMark poll;
    for (int k = 0; k < records; ++k, value += stride) {
        if (poll.Due(k) && halted())
            return false;
        if (k + kAhead < records)
            lookup.Prefetch(std::bit_cast<std::uint32_t>(value[kAhead * stride]));
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(*value);
        int t = bits == lastBits ? lastTerm : lookup.Find(bits);
        if (t < 0) {
            t = TermNumber(*value, settings, rangeCode, terms);
            lookup.Insert(bits, t);
        }
        lastBits = bits;
        lastTerm = t;
        out[k] = t;
        ++terms.cells[static_cast<std::size_t>(t)];
    }
    return true;
}

// A column labelled by the steps between its expressions along the floats
// (LabelColumn): a value's expression is found by a search among a few dozen
// floats, with no table that grows with the distinct values and no value
// described but the first of each expression. Finding the steps costs about
// as much as describing some ten thousand values, so a column takes this
// road once it has shown more distinct values than that.
struct ColumnSteps {
    ColumnLabelling labelling;
    std::vector<int> termOfLabel; // the column's number of each label, -1 none yet
    int undefTerm = -1;
};

// Distinct values after which a column is labelled by its steps.
constexpr std::size_t kStepsAfter = std::size_t{1} << 14;
// A column of at least this many records whose first records are mostly
// distinct takes its steps after these first records: it would reach
// kStepsAfter anyway, after describing every one of those values.
constexpr long long kLargeColumn = 16 * static_cast<long long>(kStepsAfter);
constexpr int kFirstRecords = 1 << 12;

// The steps of a column whose context is an ordinary interval; null for any
// other (the search along the floats needs finite ends).
std::unique_ptr<ColumnSteps> FindSteps(CLinguisticSettings& settings, int rangeCode)
{
    const double low = settings.GetLow();
    const double high = settings.GetHigh();
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high))
        return nullptr;
    auto steps = std::make_unique<ColumnSteps>();
    steps->labelling = LabelColumn(settings, rangeCode);
    steps->termOfLabel.assign(steps->labelling.labels.size(), -1);
    return steps;
}

// Adds to cells[t] how many of the numbers are t. Four tallies side by side:
// with one, a run of equal numbers makes every count wait for the last.
void TallyTerms(const int* numbers, int count, std::vector<int>& cells)
{
    const std::size_t terms = cells.size();
    std::vector<int> tally(4 * terms, 0);
    int k = 0;
    for (; k + 4 <= count; k += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            ++tally[lane * terms + static_cast<std::size_t>(numbers[k + static_cast<int>(lane)])];
    for (; k < count; ++k)
        ++tally[static_cast<std::size_t>(numbers[k])];
    for (std::size_t t = 0; t < terms; ++t)
        cells[t] += tally[t] + tally[terms + t] + tally[2 * terms + t] + tally[3 * terms + t];
}

// DescribeColumn by the column's steps: the same numbers, in the same order.
bool LabelColumnBySteps(const float* value, std::size_t stride, int records,
                        CLinguisticSettings& settings, int rangeCode, int* out, ColumnTerms& terms,
                        ColumnSteps& steps, const HaltCheck& halted)
{
    PollMark poll;
    for (int k = 0; k < records; ++k, value += stride) {
        if (poll.Due(k) && halted())
            return false;
        const float f = *value;
        int& known =
            f != f ? steps.undefTerm
                   : steps.termOfLabel[static_cast<std::size_t>(steps.labelling.LabelOfFloat(f))];
        if (known < 0)
            known = TermNumber(f, settings, rangeCode, terms);
        out[k] = known;
    }
    TallyTerms(out, records, terms.cells);
    return true;
}

// A column's labelling from one block of records to the next.
struct ColumnLabels {
    ColumnTerms terms;
    std::unique_ptr<ColumnSteps> steps; // once the column goes by its steps
    bool stepsTried = false;
    long long described = 0; // records labelled so far
    long long expected = 0;  // records the column will have, 0 when not known

    // Whether the column should now go by its steps.
    bool WantsSteps(const TermLookup& lookup) const
    {
        if (stepsTried)
            return false;
        const auto distinct = static_cast<long long>(lookup.Size());
        return lookup.Size() > kStepsAfter ||
               (expected >= kLargeColumn && described >= kFirstRecords && 2 * distinct > described);
    }
};

// DescribeColumn for records appended to `column`, a piece at a time: the
// column keeps a byte a cell, the numbers pass through a small buffer.
bool DescribeInto(const float* value, std::size_t stride, int records,
                  CLinguisticSettings& settings, int rangeCode, IndexColumn& column,
                  ColumnLabels& labels, TermLookup& lookup, const HaltCheck& halted)
{
    constexpr int kPiece = 1 << 14;
    std::vector<int> numbers(static_cast<std::size_t>(std::min(records, kPiece)));
    for (int done = 0; done < records;) {
        // The first records in a smaller piece: they may show the column many-valued.
        const int count =
            std::min(labels.described < kFirstRecords ? kFirstRecords : kPiece, records - done);
        const float* piece = value + static_cast<std::size_t>(done) * stride;
        if (labels.WantsSteps(lookup)) {
            labels.stepsTried = true;
            labels.steps = FindSteps(settings, rangeCode);
            if (labels.steps)
                lookup.Reset();
        }
        const bool whole =
            labels.steps ? LabelColumnBySteps(piece, stride, count, settings, rangeCode,
                                              numbers.data(), labels.terms, *labels.steps, halted)
                         : DescribeColumn(piece, stride, count, settings, rangeCode, numbers.data(),
                                          labels.terms, lookup, halted);
        if (!whole)
            return false;
        column.AppendNumbers(numbers.data(), static_cast<std::size_t>(count));
        done += count;
        labels.described += count;
    }
    return true;
}

// Takes a column's index array back to the length it had before the fill
// (a fresh one is freed), while any column is unfinished: a base left with
// whole columns only can still be released.
class UnfinishedColumns {
public:
    UnfinishedColumns(std::vector<IndexColumn*> indices, std::vector<int> lengths)
        : indices_(std::move(indices)), lengths_(std::move(lengths))
    {
    }
    UnfinishedColumns(const UnfinishedColumns&) = delete;
    UnfinishedColumns& operator=(const UnfinishedColumns&) = delete;
    ~UnfinishedColumns()
    {
        for (std::size_t c = finished_; c < indices_.size(); ++c) {
            if (lengths_[c] == 0)
                IndexColumn().swap(*indices_[c]);
            else
                indices_[c]->resize(static_cast<std::size_t>(lengths_[c]));
        }
    }
    // Columns 0 .. count - 1 are done.
    void Finished(std::size_t count) { finished_ = count; }

private:
    std::vector<IndexColumn*> indices_;
    std::vector<int> lengths_;
    std::size_t finished_ = 0;
};

// The variable of each column (defaultRoles: 0 the next antecedent, 1 the
// succedent), its index column and that column's length before the fill.
struct BaseColumns {
    BaseColumns(CRuleBase& base, int columns, const std::vector<int>& defaultRoles)
    {
        int antecedent = 0;
        int succedent = 0;
        for (int column = 0; column < columns; ++column) {
            const VariableIndex variable = defaultRoles[static_cast<std::size_t>(column)] == 0
                                               ? antecedent++
                                               : SuccedentIndex(succedent++);
            variables.push_back(variable);
            indices.push_back(&base.GetVariable(variable)->valueIndices);
            firsts.push_back(static_cast<int>(indices.back()->size()));
        }
    }
    std::vector<VariableIndex> variables;
    std::vector<IndexColumn*> indices;
    std::vector<int> firsts;
};

// Values join the pool in column order, and within a column in record
// order, as AddValue for every cell in turn would add them: the first cell of
// an expression adds its text, later cells take further references to the
// same value. No stop inside a column, so that a stopped fill leaves whole
// columns only, which the base can release. `indices` end in the columns'
// own expression numbers (AppendNumbers); they become pool numbers.
bool JoinPool(CRuleBase& base, const std::vector<VariableIndex>& variables,
              const std::vector<IndexColumn*>& indices, std::vector<ColumnLabels>& described,
              MiningHost* host, UnfinishedColumns& unfinished)
{
    const int columns = static_cast<int>(variables.size());
    std::vector<int> poolIndex;
    for (int column = 0; column < columns; ++column) {
        if (host != nullptr && host->StopRequested())
            return false;
        const VariableIndex variable = variables[static_cast<std::size_t>(column)];
        ColumnTerms& terms = described[static_cast<std::size_t>(column)].terms;
        poolIndex.clear();
        char text[kAbbreviatedBufferSize];
        for (std::size_t t = 0; t < terms.terms.size(); ++t) {
            terms.terms[t].PrintAbbreviated(text);
            poolIndex.push_back(base.AddValue(text, variable, terms.cells[t]));
        }
        indices[static_cast<std::size_t>(column)]->MapNumbers(poolIndex);
        described[static_cast<std::size_t>(column)] = ColumnLabels{};
        unfinished.Finished(static_cast<std::size_t>(column) + 1);
    }
    base.ResetRuleState();
    return true;
}

} // namespace

bool FillDataRuleBase(CRuleBase& base, const DataTable& table, const DataShape& shape,
                      const std::vector<int>& defaultRoles, int rangeCode, MiningHost* host)
{
    const int records = shape.records;
    const int columns = shape.columns;
    const BaseColumns target(base, columns, defaultRoles);
    const std::vector<VariableIndex>& variables = target.variables;
    const std::vector<IndexColumn*>& indices = target.indices;
    const std::vector<int>& firsts = target.firsts;
    UnfinishedColumns unfinished(indices, firsts);

    // The columns are described in parallel: each reads its own settings and
    // writes its own terms and its own variable's indices (describing reads
    // the settings only). The indices hold the column's own expression
    // numbers until the pool numbers are known.
    std::vector<ColumnLabels> described(static_cast<std::size_t>(columns));
    for (ColumnLabels& labels : described)
        labels.expected = records;
    StopPoll poll(host, columns);
    // Lookup tables go from one column to the next on whichever thread
    // describes it.
    RoomPool<TermLookup> pool;
    const bool complete = ParallelFor(
        columns,
        [&](int column, const HaltCheck& halted) {
            const VariableIndex variable = variables[static_cast<std::size_t>(column)];
            auto* settings = static_cast<CLinguisticSettings*>(base.GetSettings(variable));
            IndexColumn& column_indices = *indices[static_cast<std::size_t>(column)];
            const int first = firsts[static_cast<std::size_t>(column)];
            column_indices.reserve(static_cast<std::size_t>(first + records));
            std::unique_ptr<TermLookup> lookup = pool.Take();
            lookup->Clear();
            const float* values = records > 0 ? table.rows[0].data() + column : nullptr;
            DescribeInto(values, static_cast<std::size_t>(table.rows.columns()), records, *settings,
                         rangeCode, column_indices, described[static_cast<std::size_t>(column)],
                         *lookup, halted);
            pool.Give(std::move(lookup));
        },
        [&] { return poll.Now(); });
    if (!complete)
        return false;

    return JoinPool(base, variables, indices, described, host, unfinished);
}

// A column's lookup is dropped when it knows more values than this: it only
// saves describing a value again, and a fill of many blocks keeps one per
// column.
constexpr std::size_t kLookupValues = std::size_t{1} << 20;

struct BlockFill::State {
    State(CRuleBase& base, int columns, const std::vector<int>& defaultRoles)
        : target(base, columns, defaultRoles), unfinished(target.indices, target.firsts),
          described(static_cast<std::size_t>(columns)), lookups(static_cast<std::size_t>(columns))
    {
    }
    BaseColumns target;
    UnfinishedColumns unfinished;
    std::vector<ColumnLabels> described;
    std::vector<TermLookup> lookups;
    int records = 0;
};

BlockFill::BlockFill(CRuleBase& base, int columns, const std::vector<int>& defaultRoles,
                     int rangeCode)
    : base_(base), rangeCode_(rangeCode),
      state_(std::make_unique<State>(base, columns, defaultRoles))
{
    for (TermLookup& lookup : state_->lookups)
        lookup.Clear();
}

BlockFill::~BlockFill() = default;

void BlockFill::Reserve(std::size_t records)
{
    for (ColumnLabels& labels : state_->described)
        labels.expected = static_cast<long long>(records);
    for (std::size_t c = 0; c < state_->target.indices.size(); ++c)
        state_->target.indices[c]->reserve(static_cast<std::size_t>(state_->target.firsts[c]) +
                                           records);
}

bool BlockFill::Add(const DataRows& rows, const HaltCheck& halted)
{
    State& state = *state_;
    const int records = rows.size();
    const int columns = static_cast<int>(state.described.size());
    if (records == 0)
        return !halted();
    // Each column on one thread, with its own lookup and its own terms.
    const bool complete = ParallelFor(
        columns,
        [&](int column, const HaltCheck& stop) {
            const auto c = static_cast<std::size_t>(column);
            const VariableIndex variable = state.target.variables[c];
            auto* settings = static_cast<CLinguisticSettings*>(base_.GetSettings(variable));
            TermLookup& lookup = state.lookups[c];
            if (lookup.Size() > kLookupValues)
                lookup.Reset();
            DescribeInto(rows[0].data() + column, static_cast<std::size_t>(columns), records,
                         *settings, rangeCode_, *state.target.indices[c], state.described[c],
                         lookup, stop);
        },
        halted);
    state.records += records;
    return complete;
}

bool BlockFill::Finish(MiningHost* host)
{
    State& state = *state_;
    std::vector<TermLookup>().swap(state.lookups);
    return JoinPool(base_, state.target.variables, state.target.indices, state.described, host,
                    state.unfinished);
}
