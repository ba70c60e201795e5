/*
 * Counts records by their combination of labels, packing each combination into a key of one or
 * more 64-bit words. CodePacking fixes where each column's code sits in a key. CountPacked labels
 * a part of the records column by column, drops records with a missing value, and sorts the keys
 * so that equal keys merge into rows carrying a count and a first record. MergePacked combines
 * several sorted parts into one. UnpackCounts turns packed rows into a CountTable, checking that
 * the keys fit the labels and strictly ascend.
 */
#include "db/packed_counts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "mining/label_intervals.h"
#include "mining/stop_poll.h"

namespace {

// Lexicographic order of two keys of `words` words.
bool KeyLess(const std::uint64_t* x, const std::uint64_t* y, int words)
{
    for (int w = 0; w < words; ++w)
        if (x[w] != y[w])
            return x[w] < y[w];
    // Equal keys are not less, which lets the stable sort keep record order among them.
    return false;
}

// Adds a row to `out`, onto its last row when the keys agree.
void MergeRow(PackedCounts& out, const std::uint64_t* key, std::int64_t count, std::int64_t first)
{
    // Only the last row is compared, so rows must arrive sorted by key. An equal key adds its
    // count and keeps the smaller first record.
    const auto words = static_cast<std::size_t>(out.words);
    if (!out.counts.empty()) {
        const std::uint64_t* last = out.keys.data() + out.keys.size() - words;
        bool same = true;
        for (std::size_t w = 0; w < words; ++w)
            same = same && last[w] == key[w];
        if (same) {
            out.counts.back() += count;
            out.firsts.back() = std::min(out.firsts.back(), first);
            return;
        }
    }
    for (std::size_t w = 0; w < words; ++w)
        out.keys.push_back(key[w]);
    out.counts.push_back(count);
    out.firsts.push_back(first);
}

// Room for this many rows, none of it touched yet.
void ReserveRows(PackedCounts& out, std::size_t rows)
{
    out.keys.reserve(rows * static_cast<std::size_t>(out.words));
    out.counts.reserve(rows);
    out.firsts.reserve(rows);
}

} // namespace

// Each column gets max(1, bit_width(count)) bits, so 5 labels take 3 bits and 0 labels take 1. A
// column never spans two words. For example, columns of 30, 30 and 10 bits put the first two in
// word 0 at shifts 0 and 30, and the third opens word 1 at shift 0.
CodePacking::CodePacking(std::span<const std::size_t> labelCounts)
{
    // Starting at 64 makes the first column open word 0.
    int used = 64; // bits of the current word, full before the first
    for (const std::size_t count : labelCounts) {
        const int bits = std::max(1, static_cast<int>(std::bit_width(count)));
        if (used + bits > 64) {
            ++words_;
            used = 0;
        }
        word_.push_back(words_ - 1);
        shift_.push_back(used);
        mask_.push_back((std::uint64_t{1} << bits) - 1);
        used += bits;
    }
    // Even with no columns the key is one word.
    words_ = std::max(words_, 1);
}

void CodePacking::Pack(std::span<const std::uint16_t> codes, std::uint64_t* key) const
{
    // The key is cleared first because codes are ORed in.
    std::fill(key, key + words_, 0);
    for (std::size_t c = 0; c < codes.size(); ++c)
        key[word_[c]] |= static_cast<std::uint64_t>(codes[c]) << shift_[c];
}

void CodePacking::Unpack(const std::uint64_t* key, std::span<std::uint16_t> codes) const
{
    for (std::size_t c = 0; c < codes.size(); ++c)
        codes[c] = static_cast<std::uint16_t>(key[word_[c]] >> shift_[c] & mask_[c]);
}

bool CountPacked(std::span<const double* const> columns, std::size_t records,
                 std::span<const ColumnLabelling* const> labellings, std::int64_t firstRecord,
                 PackedCounts& out, LeftOut& leftOut, const std::function<bool()>& halted)
{
    const std::size_t width = columns.size();
    // Every column needs its own labelling.
    if (labellings.size() != width)
        throw CountTableError("one labelling per column is needed");
    std::vector<std::size_t> labelCounts;
    for (const ColumnLabelling* l : labellings)
        labelCounts.push_back(l->labels.size());
    const CodePacking packing(labelCounts);
    const auto words = static_cast<std::size_t>(packing.Words());
    // leftOut.missing is reset here, but leftOut.records is only added to, so it sums over calls.
    leftOut.missing.assign(width, 0);
    // Every record's key, in record order, built a column at a time (one
    // column's steps stay in the cache); records with a missing value are
    // marked and dropped after.
    std::vector<std::uint64_t> keys(records * words, 0);
    std::vector<std::uint8_t> incomplete(records, 0);
    for (std::size_t c = 0; c < width; ++c) {
        const ColumnLabelling& labelling = *labellings[c];
        const double* values = columns[c];
        std::uint64_t* word = keys.data() + packing.Word(c);
        const int shift = packing.Shift(c);
        std::int64_t missing = 0;
        // halted is polled every kPollEvery records. A halt returns false with out unchanged and
        // leftOut partly filled.
        for (std::size_t from = 0; from < records; from += static_cast<std::size_t>(kPollEvery)) {
            if (halted && halted())
                return false;
            const std::size_t to = std::min(records, from + static_cast<std::size_t>(kPollEvery));
            for (std::size_t r = from; r < to; ++r) {
                const double x = values[r];
                // A NaN is a missing value. The record is still visited for the other columns, so
                // each column's missing count is complete.
                if (std::isnan(x)) {
                    ++missing;
                    incomplete[r] = 1;
                    continue;
                }
                // A value is labelled as the float nearest it.
                const int label = labelling.LabelOfFloat(static_cast<float>(x));
                // word points at this column's word in record 0's key, and records lie `words`
                // apart.
                word[r * words] |= static_cast<std::uint64_t>(label) << shift;
            }
        }
        leftOut.missing[c] = missing;
    }
    std::size_t kept = 0;
    // Complete records' keys move to the front in order. Since kept never exceeds r, a key is only
    // copied to an earlier or the same slot.
    for (std::size_t r = 0; r < records; ++r) {
        if (incomplete[r] != 0) {
            ++leftOut.records;
            continue;
        }
        std::copy_n(&keys[r * words], words, &keys[kept * words]);
        ++kept;
    }
    keys.resize(kept * words);
    // The sort indexes below are 32-bit.
    if (kept > std::numeric_limits<std::uint32_t>::max())
        throw CountTableError("too many records in one part");
    out = PackedCounts();
    out.words = packing.Words();
    ReserveRows(out, kept);
    // Kept records by key, equal keys in record order: each run of equal
    // keys is a row, its first record the run's first.
    if (words == 1) {
        // With one word, sorting (key, index) pairs orders equal keys by index, so each run of
        // equal keys starts at its earliest record.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> sorted(kept);
        for (std::size_t k = 0; k < kept; ++k)
            sorted[k] = {keys[k], static_cast<std::uint32_t>(k)};
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [key, k] : sorted)
            MergeRow(out, &key, 1, firstRecord + static_cast<std::int64_t>(k));
        return true;
    }
    std::vector<std::uint32_t> order(kept);
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    // stable_sort keeps record order among equal keys, as the pair sort does for one word.
    std::stable_sort(order.begin(), order.end(), [&keys, words](std::uint32_t x, std::uint32_t y) {
        return KeyLess(&keys[x * words], &keys[y * words], static_cast<int>(words));
    });
    for (const std::uint32_t k : order)
        MergeRow(out, &keys[k * words], 1, firstRecord + static_cast<std::int64_t>(k));
    return true;
}

PackedCounts MergePacked(std::span<const PackedView> parts)
{
    // No parts give an empty result.
    if (parts.empty())
        return PackedCounts();
    for (const PackedView& p : parts)
        if (p.words != parts[0].words)
            throw CountTableError("packed counts of different keys");
    PackedCounts out;
    out.words = parts[0].words;
    const auto words = static_cast<std::size_t>(out.words);
    std::size_t total = 0;
    for (const PackedView& p : parts)
        total += p.Rows();
    ReserveRows(out, total);
    // All parts at once: the part with the least next key gives the next
    // row, so every row is copied once.
    std::vector<std::size_t> next(parts.size(), 0);
    const auto keyOf = [&](std::size_t p) { return &parts[p].keys[next[p] * words]; };
    // later(x, y) holds when y's key is less, so the heap's top is the part with the least next
    // key. Equal keys from different parts may come out in either order, but MergeRow sums them
    // and keeps the smaller first, so the result is the same.
    const auto later = [&](std::size_t x, std::size_t y) {
        return KeyLess(keyOf(y), keyOf(x), out.words);
    };
    std::vector<std::size_t> heap;
    // Empty parts never enter the heap, so keyOf is only called on rows that exist.
    for (std::size_t p = 0; p < parts.size(); ++p)
        if (parts[p].Rows() > 0)
            heap.push_back(p);
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const std::size_t p = heap.back();
        MergeRow(out, keyOf(p), parts[p].counts[next[p]], parts[p].firsts[next[p]]);
        // The part goes back into the heap with its next row, or leaves once it is used up.
        if (++next[p] < parts[p].Rows())
            std::push_heap(heap.begin(), heap.end(), later);
        else
            heap.pop_back();
    }
    return out;
}

CountTable UnpackCounts(const PackedView& counts, const std::vector<std::string>& antecedents,
                        const std::vector<std::string>& succedents,
                        const std::vector<std::vector<std::string>>& labels, std::int64_t records)
{
    CountTable table(antecedents, succedents);
    if (labels.size() != static_cast<std::size_t>(table.Width()))
        throw CountTableError("one list of labels per variable is needed");
    std::vector<std::size_t> labelCounts;
    for (std::size_t v = 0; v < labels.size(); ++v) {
        for (const std::string& text : labels[v])
            if (table.Code(static_cast<int>(v), text) !=
                table.Labels(static_cast<int>(v)).size() - 1)
                throw CountTableError("a label listed twice");
        labelCounts.push_back(labels[v].size());
    }
    const CodePacking packing(labelCounts);
    // The key width must match the labels' packing, and keys and firsts must both hold one entry
    // per row.
    if (packing.Words() != counts.words ||
        counts.keys.size() != counts.Rows() * static_cast<std::size_t>(counts.words) ||
        counts.firsts.size() != counts.Rows())
        throw CountTableError("packed counts that do not fit their labels");
    std::vector<std::uint16_t> codes(labels.size());
    table.Reserve(counts.Rows());
    for (std::size_t r = 0; r < counts.Rows(); ++r) {
        packing.Unpack(&counts.keys[r * static_cast<std::size_t>(counts.words)], codes);
        for (std::size_t v = 0; v < codes.size(); ++v)
            if (codes[v] >= labels[v].size())
                throw CountTableError("count table row with an unknown label");
        // Keys are distinct in sorted counts; a repeated key is a fault.
        if (r > 0 &&
            !KeyLess(&counts.keys[(r - 1) * static_cast<std::size_t>(counts.words)],
                     &counts.keys[r * static_cast<std::size_t>(counts.words)], counts.words))
            throw CountTableError("packed counts out of order");
        // AddDistinct takes the row as it is, so the order check above is what keeps rows
        // distinct.
        table.AddDistinct(codes, counts.counts[r], counts.firsts[r]);
    }
    // records is the caller's figure, not a sum of the counts.
    table.records = records;
    return table;
}
