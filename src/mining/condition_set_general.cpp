#include "mining/condition_set_general.h"

#include <algorithm>

#include "mining/key_tables.h"

namespace {

// The tables when every record has a condition number (below `conditions`)
// and a succedent class: the records sorted by condition, record order kept,
// so that each condition's records count their succedent classes in a small
// array, and the first record of each class is the table's. The tables are
// then put in the order of those first records.
void CountByConditions(const SetInput& in, const std::vector<int>& condition,
                       std::size_t conditions, GeneralRoom& room,
                       std::vector<FourFoldTable>& tables)
{
    const std::size_t n = in.records;
    const auto succedents = static_cast<std::size_t>(in.succedent.radix);
    // end[c] becomes the end of condition c's records in `order`.
    int* end = Room(room.conditionEnd, conditions);
    for (std::size_t r = 0; r < n; ++r)
        ++end[static_cast<std::size_t>(condition[r])];
    int sum = 0;
    for (std::size_t c = 0; c < conditions; ++c) {
        sum += end[c];
        end[c] = sum - end[c]; // its start, for now
    }
    int* order = Room(room.order, n);
    for (std::size_t r = 0; r < n; ++r)
        order[end[static_cast<std::size_t>(condition[r])]++] = static_cast<int>(r);

    std::vector<int> succedentTotal(succedents, 0);
    for (std::size_t r = 0; r < n; ++r)
        ++succedentTotal[static_cast<std::size_t>(in.succedent.At(r))];
    std::vector<int> local(succedents, 0);
    std::vector<int> first(succedents, 0);
    std::vector<int> touched;
    std::vector<FourFoldTable>& found = room.found;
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

// Numbers the condition of every record that still has a key from its
// number so far and its cell's digit, as `number` tells; a cell without a term
// takes the key away.
template <class Number>
void Link(const DigitColumn& column, std::vector<char>& valid, std::vector<int>& id, Number number)
{
    for (std::size_t r = 0; r < id.size(); ++r) {
        const int digit = column.At(r);
        if (digit < 0)
            valid[r] = 0;
        if (!valid[r])
            continue;
        id[r] = number(id[r], digit);
    }
}

} // namespace

// The first member's digits serve as its numbers; a link whose pairs of
// number and digit are few enough is numbered through a flat array.
const std::vector<FourFoldTable>& CountSetGeneral(const SetInput& in, const std::vector<int>& set,
                                                  GeneralRoom& room)
{
    const std::size_t n = in.records;
    const std::uint64_t flatLimit = std::min(kDenseLimit, 2 * static_cast<std::uint64_t>(n) + 4096);
    std::vector<char>& valid = room.valid;
    valid.assign(n, 1);
    std::vector<int>& id = room.id;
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
            int* numberOf = Room(room.numberOf, static_cast<std::size_t>(ids * radix));
            std::uint32_t* pairs = Room(room.pairs, std::min<std::size_t>(n, ids * radix));
            int next = 0;
            Link(column, valid, id, [&](int previous, int digit) {
                const auto pair =
                    static_cast<std::uint32_t>(static_cast<std::uint64_t>(previous) * radix +
                                               static_cast<std::uint64_t>(digit));
                int& number = numberOf[pair];
                if (number == 0) {
                    pairs[next] = pair;
                    number = ++next;
                }
                return number - 1;
            });
            for (int k = 0; k < next; ++k)
                numberOf[pairs[k]] = 0;
            ids = static_cast<std::uint64_t>(std::max(next, 1));
        } else {
            KeyNumbering numbering(64);
            Link(column, valid, id, [&](int previous, int digit) {
                const std::uint64_t key =
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(previous)) << 32) |
                    static_cast<std::uint32_t>(digit);
                bool added = false;
                return numbering.Number(key, added);
            });
            ids = static_cast<std::uint64_t>(std::max(numbering.Size(), 1));
        }
    }
    const bool allValid = std::find(valid.begin(), valid.end(), 0) == valid.end();
    if (allValid && in.succedent.complete) {
        CountByConditions(in, id, static_cast<std::size_t>(ids), room, room.tables);
        return room.tables;
    }
    PartKeys condition;
    condition.valid.assign(valid.begin(), valid.end());
    condition.allValid = allValid;
    condition.key.resize(n);
    for (std::size_t r = 0; r < n; ++r)
        condition.key[r] = static_cast<std::uint64_t>(id[r]);
    condition.span = ids;
    room.tables.clear();
    CountByNumbering(condition, in.SuccedentKeys(), room.tables, nullptr);
    return room.tables;
}
