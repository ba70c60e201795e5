/*
 * Counts every rule's four-fold table by radix-sorting record numbers on their antecedent digits,
 * with the succedent digit last. Records of equal antecedents then form contiguous parts, and
 * within each part records of equal succedent form contiguous runs. SortOnDigits does
 * least-significant-first passes, several columns per pass. CountRulesBySorting then marks part
 * starts, walks each part's runs and derives a, b, c and d from the run length, the part size, the
 * succedent's overall count and the record total. A stop is reported through `stopped` while the
 * return value stays true.
 */
#include "mining/sorted_rule_tables.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "mining/stop_poll.h"
#include "platform/large_allocation.h"

namespace {

// Columns sorted on in one pass: their digits combined stay below this, so
// that the pass's counts stay in the first-level cache.
constexpr std::uint32_t kPassRadix = 1u << 12;

struct Column {
    const std::uint8_t* digits;
    std::uint32_t radix;
};

// Sorts `order` (record numbers) stably on the digits of `columns`, the
// first the most significant, a pass per group of columns from the last.
// False when stopped.
bool SortOnDigits(const std::vector<Column>& columns, LargeVector<std::uint32_t>& order,
                  MiningHost* host)
{
    const std::size_t n = order.size();
    LargeVector<std::uint32_t> moved(n);
    LargeVector<std::uint16_t> keys(n);
    std::vector<std::uint32_t> start(kPassRadix);
    std::size_t end = columns.size();
    // Groups are taken from the last column backward. Later passes therefore sort on more
    // significant columns, and being stable they keep the order earlier passes made among equal
    // keys.
    while (end > 0) {
        // The group: as many columns before `end` as fit one pass.
        std::size_t begin = end - 1;
        std::uint32_t radix = columns[begin].radix;
        // Widens the group while the combined radix stays within 4096. Example: radices 40, 100,
        // 30 give a first pass on the last two (3000) and a second pass on the first (40).
        while (begin > 0 && radix * columns[begin - 1].radix <= kPassRadix)
            radix *= columns[--begin].radix;
        if (host != nullptr && host->StopRequested())
            return false;
        // A combined radix of 1 makes every key 0, so the pass would change nothing.
        if (radix > 1) {
            std::fill(start.begin(), start.begin() + radix, 0u);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t r = order[i];
                std::uint32_t key = 0;
                for (std::size_t c = begin; c < end; ++c)
                    key = key * columns[c].radix + columns[c].digits[r];
                keys[i] = static_cast<std::uint16_t>(key);
                ++start[key];
            }
            // An exclusive prefix sum turns counts into start offsets: counts 2, 0, 3 become 0, 2,
            // 2.
            std::uint32_t sum = 0;
            for (std::uint32_t k = 0; k < radix; ++k)
                sum += std::exchange(start[k], sum);
            // Scattering in input order keeps the sort stable.
            for (std::size_t i = 0; i < n; ++i)
                moved[start[keys[i]]++] = order[i];
            order.swap(moved);
        }
        end = begin;
    }
    return true;
}

} // namespace

bool CountRulesBySorting(std::size_t records, const std::vector<ByteDigits>& antecedents,
                         ByteDigits succedentDigits, std::vector<FourFoldTable>& kept, int& counted,
                         MiningHost* host, bool& stopped, const TableFilter& keep)
{
    stopped = false;
    counted = 0;
    kept.clear();
    std::vector<Column> columns;
    for (const ByteDigits& column : antecedents)
        columns.push_back(Column{column.digits, static_cast<std::uint32_t>(column.radix)});
    const Column succedent{succedentDigits.digits,
                           static_cast<std::uint32_t>(succedentDigits.radix)};
    columns.push_back(succedent);

    const std::size_t n = records;
    LargeVector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    if (!SortOnDigits(columns, order, host)) {
        stopped = true;
        return true;
    }

    // Where a new antecedent part starts, column by column over the sorted
    // records.
    LargeVector<std::uint8_t> newPart(n, 0);
    LargeVector<std::uint8_t> sorted(n);
    // Covers every antecedent column and skips the succedent, which is last. A position starts a
    // new part when any antecedent digit differs from the one before it. Position 0 stays 0, since
    // the walk below starts a part there anyway.
    for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        if (host != nullptr && host->StopRequested()) {
            stopped = true;
            return true;
        }
        for (std::size_t i = 0; i < n; ++i)
            sorted[i] = columns[c].digits[order[i]];
        for (std::size_t i = 1; i < n; ++i)
            newPart[i] |= static_cast<std::uint8_t>(sorted[i] != sorted[i - 1]);
    }
    // `sorted` is reused to hold the succedent digits in sorted order for the runs below.
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = succedent.digits[order[i]];
    // Each succedent class's count over all records gives c.
    std::vector<int> succedentTotal(succedent.radix, 0);
    for (std::size_t r = 0; r < n; ++r)
        ++succedentTotal[succedent.digits[r]];

    const int total = static_cast<int>(n);
    PollMark poll;
    for (std::size_t i = 0; i < n;) {
        // i jumps by whole parts, so PollMark checks at the first part start at or past each
        // further 4096 records.
        if (poll.Due(static_cast<long long>(i)) && host != nullptr && host->StopRequested()) {
            stopped = true;
            return true;
        }
        std::size_t partEnd = i + 1;
        while (partEnd < n && newPart[partEnd] == 0)
            ++partEnd;
        for (std::size_t j = i; j < partEnd;) {
            std::size_t end = j + 1;
            while (end < partEnd && sorted[end] == sorted[j])
                ++end;
            // The first field is the representative: order[j] is the earliest record of this rule,
            // since the stable sort began from ascending record numbers. Example: 1000 records, a
            // part of 50, a run of 30 and a class total of 200 give a=30, b=20, c=170, d=780.
            FourFoldTable t{static_cast<int>(order[j]), static_cast<int>(end - j), 0, 0, 0};
            t.b = static_cast<int>(partEnd - i) - t.a;
            t.c = succedentTotal[sorted[j]] - t.a;
            t.d = total - t.a - t.b - t.c;
            // counted includes every table, whether or not `keep` accepts it.
            ++counted;
            if (!keep || keep(t))
                kept.push_back(t);
            j = end;
        }
        i = partEnd;
    }
    // Parts come out in digit order; sorting on the representative restores the order of first
    // occurrence.
    std::sort(kept.begin(), kept.end(), [](const FourFoldTable& x, const FourFoldTable& y) {
        return x.representative < y.representative;
    });
    return true;
}
