/*
 * Keeps a table of distinct label combinations over antecedent and succedent variables, each row
 * holding a count and the earliest record it was seen in. The table is filled from a rule base or
 * from numeric columns, merged with others, and written to and read from a little-endian byte
 * form. Rows live in flat arrays indexed by an open-addressing hash whose slots hold row + 1, with
 * 0 marking a free slot. From these rows four-fold tables are derived, one per row, for the full
 * condition or for every condition set level by level. A set is grouped and summed on the fly from
 * the table's own rows, without going back to the records.
 */
#include "mining/count_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "mining/condition_candidates.h"
#include "mining/context_universe.h"
#include "mining/stop_poll.h"

namespace {

// The result depends only on the codes' values and order, so equal code spans always hash equal;
// callers keep just the low bits (hash & mask) as the starting slot.
std::uint64_t HashCodes(std::span<const std::uint16_t> codes)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (const std::uint16_t c : codes)
        h = (h ^ c) * 0x100000001b3ULL + (h >> 29);
    return h * 0x9e3779b97f4a7c15ULL;
}

// Little-endian fields of the byte form.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void U64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void U16(std::uint16_t v)
    {
        out_.push_back(static_cast<char>(v & 0xff));
        out_.push_back(static_cast<char>(v >> 8));
    }
    void Text(const std::string& s)
    {
        // The length goes first as 8 bytes, then the raw bytes; Reader::Text reads them back in
        // the same order.
        U64(s.size());
        out_ += s;
    }

private:
    std::string& out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    std::uint64_t U64()
    {
        Need(8);
        std::uint64_t v = 0;
        // The least significant byte comes first; the unsigned char cast stops bytes above 127
        // from sign-extending into the higher bits.
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[at_ + i])) << (8 * i);
        at_ += 8;
        return v;
    }
    std::uint16_t U16()
    {
        Need(2);
        const auto v = static_cast<std::uint16_t>(static_cast<unsigned char>(in_[at_]) |
                                                  static_cast<unsigned char>(in_[at_ + 1]) << 8);
        at_ += 2;
        return v;
    }
    std::string Text()
    {
        const std::uint64_t length = U64();
        // Checked before substr, so a length running past the end throws instead of being quietly
        // cut short.
        Need(length);
        std::string s(in_.substr(at_, length));
        at_ += length;
        return s;
    }
    // Guards a count read from the bytes before room is made for it.
    void NeedItems(std::uint64_t count, std::uint64_t bytesEach)
    {
        // Dividing the bytes left instead of multiplying count by bytesEach keeps a huge count
        // read from corrupt bytes (say 2^62 items of 16 bytes) from overflowing past the check.
        if (bytesEach != 0 && count > (in_.size() - at_) / bytesEach)
            throw CountTableError("count table bytes cut short");
    }
    bool AtEnd() const { return at_ == in_.size(); }

private:
    void Need(std::uint64_t n)
    {
        // at_ only moves on after a successful check, so in_.size() - at_ cannot wrap below zero.
        if (n > in_.size() - at_)
            throw CountTableError("count table bytes cut short");
    }
    std::string_view in_;
    std::size_t at_ = 0;
};

// Written first by Serialise and compared first by Deserialise.
constexpr std::string_view kMagic = "LMCOUNT1";

// The rows grouped by the codes from `from` on, `count` of them: each row's
// group and each group's total count. Open addressing over the table's own
// codes, with no key copied: a count table of a million rows is grouped
// twice per condition set.
struct SliceGroups {
    std::vector<std::uint32_t> group; // per row
    std::vector<std::int64_t> total;  // per group
};

SliceGroups GroupBySlice(const CountTable& rows, std::size_t from, std::size_t count)
{
    const std::size_t n = rows.Rows();
    SliceGroups groups;
    groups.group.resize(n);
    std::vector<std::size_t> firstRow; // per group
    // The capacity is a power of two, so & mask wraps the probe, and at least twice the rows, so
    // the table is at most half full and probing always meets a free slot. Example: 20 rows give
    // 16, then 32, then 64 slots.
    std::size_t capacity = 16;
    while (capacity < 2 * n)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<std::uint32_t> slots(capacity, 0); // group + 1, 0 free
    for (std::size_t r = 0; r < n; ++r) {
        const auto slice = rows.RowCodes(r).subspan(from, count);
        std::size_t i = HashCodes(slice) & mask;
        for (;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots[i];
            if (slot == 0) {
                // Groups are numbered in order of their first row; firstRow keeps that row so
                // later rows compare against its codes instead of a stored key.
                slots[i] = static_cast<std::uint32_t>(groups.total.size() + 1);
                groups.group[r] = static_cast<std::uint32_t>(groups.total.size());
                groups.total.push_back(rows.RowCount(r));
                firstRow.push_back(r);
                break;
            }
            const auto other = rows.RowCodes(firstRow[slot - 1]).subspan(from, count);
            if (std::equal(slice.begin(), slice.end(), other.begin())) {
                groups.group[r] = slot - 1;
                groups.total[slot - 1] += rows.RowCount(r);
                break;
            }
        }
    }
    return groups;
}

// The sums of a set of rows, grouped by their condition part and by their
// succedent part, as four-fold tables in order of first occurrence: every
// row is one hypothesis. Those `keep` accepts (an empty one keeps all) are
// added to `out`; `visit`, when given, sees every table. Returns how many
// tables there were.
std::size_t TablesOfRows(const CountTable& rows, std::int64_t records, const TableFilter& keep,
                         std::vector<CountedHypothesis>& out,
                         const std::function<void(const FourFoldTable&)>& visit = {})
{
    const auto antecedents = static_cast<std::size_t>(rows.Antecedents());
    const int width = rows.Width();
    const std::size_t n = rows.Rows();
    // Grouping the codes before the antecedent count gives the condition part of each row;
    // grouping the rest gives the succedent part.
    const SliceGroups conditions = GroupBySlice(rows, 0, antecedents);
    const SliceGroups succedents =
        GroupBySlice(rows, antecedents, static_cast<std::size_t>(width) - antecedents);
    // Rows by first record; firsts are distinct, so the order is total.
    std::vector<std::pair<std::int64_t, std::size_t>> order(n);
    for (std::size_t r = 0; r < n; ++r)
        order[r] = {rows.RowFirst(r), r};
    // Sorting by first record puts the tables in order of first occurrence, whatever order the
    // rows are stored in.
    std::sort(order.begin(), order.end());
    for (const auto& [first, r] : order) {
        const std::int64_t a = rows.RowCount(r);
        // Example: records 100, a = 10, condition total 25 and succedent total 30 give b = 15, c =
        // 20 and d = 100 - 10 - 15 - 20 = 55.
        const std::int64_t b = conditions.total[conditions.group[r]] - a;
        const std::int64_t c = succedents.total[succedents.group[r]] - a;
        FourFoldTable t;
        t.representative = static_cast<int>(first);
        t.a = static_cast<int>(a);
        t.b = static_cast<int>(b);
        t.c = static_cast<int>(c);
        t.d = static_cast<int>(records - a - b - c);
        // visit runs before keep, so it also sees the tables that keep rejects.
        if (visit)
            visit(t);
        if (keep && !keep(t))
            continue;
        const auto codes = rows.RowCodes(r);
        // The row's codes for every variable travel with the table, naming its condition and
        // succedent labels.
        out.push_back(
            CountedHypothesis{t, std::vector<std::uint16_t>(codes.begin(), codes.begin() + width)});
    }
    // The count is of all rows, kept or not: every row is one hypothesis.
    return n;
}

// Bit v set when antecedent v has a label in the row.
std::uint64_t PresentMask(std::span<const std::uint16_t> codes, int antecedents)
{
    // Rows with equal masks carry labels on exactly the same antecedents, which is how
    // ConditionHypotheses groups them.
    std::uint64_t mask = 0;
    for (int v = 0; v < antecedents; ++v)
        if (codes[static_cast<std::size_t>(v)] != kAbsentLabel)
            mask |= std::uint64_t{1} << v;
    return mask;
}

// Rows summed under a 64-bit key each: one sum per distinct key, in order of
// first occurrence. The open-addressing index grows with the sums, which are
// usually far fewer than the rows, so that it stays in the cache.
struct KeySum {
    std::uint64_t key;
    std::int64_t count;
    std::int64_t first;
};

template <class KeyOf>
std::vector<KeySum> SumByKey(const CountTable& table, const std::vector<std::size_t>& rows,
                             KeyOf keyOf)
{
    constexpr std::uint64_t kMix = 0x9e3779b97f4a7c15ULL;
    std::vector<KeySum> sums;
    std::size_t capacity = 1024;
    // Capacity 1024 is 2^10, and shifting the 64-bit product right by 54 keeps its top 10 bits,
    // giving a slot from 0 to 1023; each doubling lowers the shift by one, so the slot stays in
    // range.
    int shift = 54; // the product's top bits pick the slot: they mix every bit of the key
    std::vector<std::uint32_t> slots(capacity, 0); // sum + 1, 0 free
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t r = rows[i];
        const std::uint64_t key = keyOf(i, r);
        // Linear probing, wrapping through capacity - 1 since the capacity is a power of two.
        for (std::size_t at = (key * kMix) >> shift;; at = (at + 1) & (capacity - 1)) {
            if (slots[at] == 0) {
                sums.push_back({key, table.RowCount(r), table.RowFirst(r)});
                slots[at] = static_cast<std::uint32_t>(sums.size());
                break;
            }
            KeySum& sum = sums[slots[at] - 1];
            if (sum.key == key) {
                sum.count += table.RowCount(r);
                // A key met again adds its count and keeps the earliest first record of its rows.
                sum.first = std::min(sum.first, table.RowFirst(r));
                break;
            }
        }
        // Growth keeps the index at most half full. Only the slots are rebuilt from the keys, so
        // sums keeps its order of first occurrence.
        if (2 * sums.size() > capacity) {
            capacity *= 2;
            --shift;
            slots.assign(capacity, 0);
            for (std::size_t k = 0; k < sums.size(); ++k) {
                std::size_t at = (sums[k].key * kMix) >> shift;
                while (slots[at] != 0)
                    at = (at + 1) & (capacity - 1);
                slots[at] = static_cast<std::uint32_t>(k + 1);
            }
        }
    }
    return sums;
}

// Every code of the full rows (those with every antecedent) packed into one
// word, each variable in the bits its labels need: a condition set's key is
// then the word masked. Nothing when the codes need more than 64 bits.
struct FullRowWords {
    std::vector<std::uint64_t> words; // per full row, in their order
    std::vector<int> shift;           // per variable
    std::vector<std::uint64_t> mask;  // per variable, before the shift
};

std::optional<FullRowWords> PackFullRows(const CountTable& table,
                                         const std::vector<std::size_t>& fullRows)
{
    FullRowWords packed;
    int used = 0;
    for (int v = 0; v < table.Width(); ++v) {
        // Each variable gets the bits its label count needs, at least one. Example: variables with
        // 5, 2 and 1 labels get 3, 1 and 1 bits at shifts 0, 3 and 4, using 5 bits in all.
        const int bits = std::max(1, static_cast<int>(std::bit_width(table.Labels(v).size())));
        packed.shift.push_back(used);
        packed.mask.push_back((std::uint64_t{1} << bits) - 1);
        used += bits;
    }
    // Callers then sum the full rows through their codes instead.
    if (used > 64)
        return std::nullopt;
    packed.words.reserve(fullRows.size());
    for (const std::size_t r : fullRows) {
        const auto codes = table.RowCodes(r);
        std::uint64_t word = 0;
        for (std::size_t v = 0; v < codes.size(); ++v)
            word |= static_cast<std::uint64_t>(codes[v]) << packed.shift[v];
        packed.words.push_back(word);
    }
    return packed;
}

// The rows of one condition set: the table's own rows of the set when it has
// any, else its full rows summed over the antecedents outside the set
// (through `fullWords` when given).
CountTable SetRows(const CountTable& table, const std::vector<int>& set,
                   const std::map<std::uint64_t, std::vector<std::size_t>>& byMask,
                   const FullRowWords* fullWords)
{
    const int antecedents = table.Antecedents();
    // Bit v stands for antecedent v of the set, as in PresentMask.
    std::uint64_t mask = 0;
    for (const int v : set)
        mask |= std::uint64_t{1} << v;
    const std::uint64_t full =
        antecedents >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << antecedents) - 1;
    CountTable rows(
        std::vector<std::string>(table.Names().begin(), table.Names().begin() + antecedents),
        std::vector<std::string>(table.Names().begin() + antecedents, table.Names().end()));
    auto own = byMask.find(mask);
    // With no rows carrying exactly the set's antecedents, the full rows stand in; with neither,
    // the set gets an empty table and so no tables.
    if (own == byMask.end())
        own = byMask.find(full);
    if (own == byMask.end())
        return rows;
    std::vector<std::uint16_t> codes(static_cast<std::size_t>(table.Width()));
    // Antecedents outside the set stay absent in every row built here.
    std::fill(codes.begin(), codes.begin() + antecedents, kAbsentLabel);
    const auto succedents = static_cast<std::size_t>(table.Width() - antecedents);
    // The variables a row of the set keeps.
    std::vector<std::size_t> kept(set.begin(), set.end());
    for (std::size_t s = 0; s < succedents; ++s)
        kept.push_back(static_cast<std::size_t>(antecedents) + s);
    // The packed words hold only full rows, so this path is taken only when the full rows stand
    // in.
    if (fullWords != nullptr && own->first == full) {
        // The full rows (often one per record) summed under their masked word.
        std::uint64_t keep = 0;
        for (const std::size_t v : kept)
            keep |= fullWords->mask[v] << fullWords->shift[v];
        // Masking each word with the kept variables' bits leaves one key per distinct combination
        // of kept codes; each sum's key is then unpacked back into codes.
        for (const KeySum& sum : SumByKey(table, own->second, [&](std::size_t i, std::size_t) {
                 return fullWords->words[i] & keep;
             })) {
            for (const std::size_t v : kept)
                codes[v] =
                    static_cast<std::uint16_t>(sum.key >> fullWords->shift[v] & fullWords->mask[v]);
            // SumByKey yields each key once, so AddDistinct can skip the hash lookup.
            rows.AddDistinct(codes, sum.count, sum.first);
        }
        return rows;
    }
    // More than four kept codes do not fit one 64-bit key at 16 bits each, so Add merges equal
    // rows through the table's own hash.
    if (kept.size() > 4) {
        for (const std::size_t r : own->second) {
            const auto row = table.RowCodes(r);
            for (const std::size_t v : kept)
                codes[v] = row[v];
            rows.Add(codes, table.RowCount(r), table.RowFirst(r));
        }
        return rows;
    }
    // The kept codes fit one key of 16 bits each.
    for (const KeySum& sum : SumByKey(table, own->second, [&](std::size_t, std::size_t r) {
             const auto row = table.RowCodes(r);
             std::uint64_t key = 0;
             // Example: kept {1, 3, 4} gives key = row[1] << 32 | row[3] << 16 | row[4]; the loop
             // below unpacks from the last kept code backward, 16 bits at a time.
             for (const std::size_t v : kept)
                 key = key << 16 | row[v];
             return key;
         })) {
        std::uint64_t key = sum.key;
        for (std::size_t k = kept.size(); k-- > 0; key >>= 16)
            codes[kept[k]] = static_cast<std::uint16_t>(key & 0xffff);
        rows.AddDistinct(codes, sum.count, sum.first);
    }
    return rows;
}

} // namespace

CountTable::CountTable(std::vector<std::string> antecedentNames,
                       std::vector<std::string> succedentNames)
    : antecedents_(static_cast<int>(antecedentNames.size())), names_(std::move(antecedentNames))
{
    // Antecedent names come first, then succedent names; every row's codes follow this same order.
    names_.insert(names_.end(), succedentNames.begin(), succedentNames.end());
    labels_.resize(names_.size());
}

std::uint16_t CountTable::Code(int variable, std::string_view text)
{
    // A code is the label's index in its variable's list; a new text is appended and gets the next
    // code.
    std::vector<std::string>& labels = labels_.at(static_cast<std::size_t>(variable));
    const auto it = std::find(labels.begin(), labels.end(), text);
    if (it != labels.end())
        return static_cast<std::uint16_t>(it - labels.begin());
    // Codes stay below kAbsentLabel, so a real label can never be read as absent.
    if (labels.size() >= kAbsentLabel)
        throw CountTableError("too many labels of variable " +
                              names_[static_cast<std::size_t>(variable)]);
    labels.emplace_back(text);
    return static_cast<std::uint16_t>(labels.size() - 1);
}

std::size_t CountTable::Find(std::span<const std::uint16_t> codes, std::uint64_t hash) const
{
    // This returns the slot holding equal codes or the first free slot on the probe path; it
    // relies on a free slot existing, which Grow keeps by holding the load at most half.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0)
            return i;
        const auto row = RowCodes(slot - 1);
        if (std::equal(row.begin(), row.end(), codes.begin()))
            return i;
    }
}

void CountTable::Grow()
{
    // Example: after 100 AddDistinct calls the slots are empty, and 64 is doubled to 128 and then
    // 256, the first to reach 2 * 101 = 202. Every row is re-indexed, including those added
    // without an index.
    std::size_t capacity = std::max<std::size_t>(64, slots_.size() * 2);
    while (capacity < 2 * (counts_.size() + 1))
        capacity *= 2;
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t row = 0; row < counts_.size(); ++row) {
        std::size_t i = HashCodes(RowCodes(row)) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(row + 1);
    }
}

void CountTable::Add(std::span<const std::uint16_t> codes, std::int64_t count, std::int64_t first)
{
    if (codes.size() != names_.size())
        throw CountTableError("a count table row needs one code per variable");
    if (2 * (counts_.size() + 1) > slots_.size()) // full, or stale after AddDistinct
        Grow();
    const std::size_t slot = Find(codes, HashCodes(codes));
    if (slots_[slot] != 0) {
        const std::size_t row = slots_[slot] - 1;
        // An equal row absorbs the new one: the counts add and the earlier first record stays.
        counts_[row] += count;
        firsts_[row] = std::min(firsts_[row], first);
        return;
    }
    codes_.insert(codes_.end(), codes.begin(), codes.end());
    counts_.push_back(count);
    firsts_.push_back(first);
    // The new row's number plus one, which is counts_.size() after the push.
    slots_[slot] = static_cast<std::uint32_t>(counts_.size());
}

void CountTable::AddDistinct(std::span<const std::uint16_t> codes, std::int64_t count,
                             std::int64_t first)
{
    if (codes.size() != names_.size())
        throw CountTableError("a count table row needs one code per variable");
    codes_.insert(codes_.end(), codes.begin(), codes.end());
    counts_.push_back(count);
    firsts_.push_back(first);
    // The caller must pass codes not yet in the table; clearing the slots makes the next Add
    // rebuild the whole index.
    slots_.clear();
}

void CountTable::Reserve(std::size_t rows)
{
    codes_.reserve(rows * names_.size());
    counts_.reserve(rows);
    firsts_.reserve(rows);
}

void CountTable::Merge(const CountTable& other)
{
    if (names_ != other.names_ || antecedents_ != other.antecedents_)
        throw CountTableError("count tables of different variables");
    std::vector<std::vector<std::uint16_t>> mapped(names_.size());
    // Each label of the other table is mapped by text to this table's code, and unseen texts are
    // added, so equal labels share one code even when the two tables numbered them differently.
    for (std::size_t v = 0; v < names_.size(); ++v)
        for (const std::string& text : other.labels_[v])
            mapped[v].push_back(Code(static_cast<int>(v), text));
    std::vector<std::uint16_t> codes(names_.size());
    for (std::size_t r = 0; r < other.Rows(); ++r) {
        const auto row = other.RowCodes(r);
        for (std::size_t v = 0; v < codes.size(); ++v)
            codes[v] = row[v] == kAbsentLabel ? kAbsentLabel : mapped[v].at(row[v]);
        // Add merges rows whose mapped codes match rows already here, summing their counts.
        Add(codes, other.RowCount(r), other.RowFirst(r));
    }
    records += other.records;
}

std::string CountTable::Serialise() const
{
    std::string out(kMagic);
    Writer w(out);
    // Layout: magic, antecedent count, variable count, each variable's name, label count and
    // labels, record total, row count, then each row's codes at 2 bytes each, its count and its
    // first record. Deserialise reads them back in this order.
    w.U64(static_cast<std::uint64_t>(antecedents_));
    w.U64(names_.size());
    for (std::size_t v = 0; v < names_.size(); ++v) {
        w.Text(names_[v]);
        w.U64(labels_[v].size());
        for (const std::string& label : labels_[v])
            w.Text(label);
    }
    w.U64(static_cast<std::uint64_t>(records));
    w.U64(Rows());
    for (std::size_t r = 0; r < Rows(); ++r) {
        for (const std::uint16_t c : RowCodes(r))
            w.U16(c);
        w.U64(static_cast<std::uint64_t>(counts_[r]));
        w.U64(static_cast<std::uint64_t>(firsts_[r]));
    }
    return out;
}

CountTable CountTable::Deserialise(std::string_view bytes)
{
    if (bytes.substr(0, kMagic.size()) != kMagic)
        throw CountTableError("not a count table");
    Reader in(bytes.substr(kMagic.size()));
    const std::uint64_t antecedents = in.U64();
    const std::uint64_t width = in.U64();
    // Each variable takes at least 16 bytes, an 8-byte name length and an 8-byte label count, so a
    // larger width cannot fit in the bytes left.
    in.NeedItems(width, 16);
    if (antecedents > width)
        throw CountTableError("count table with more antecedents than variables");
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> labels(width);
    for (std::uint64_t v = 0; v < width; ++v) {
        names.push_back(in.Text());
        const std::uint64_t count = in.U64();
        // Each label takes at least its 8-byte length.
        in.NeedItems(count, 8);
        // This matches the limit in Code, keeping every label's code below kAbsentLabel.
        if (count >= kAbsentLabel)
            throw CountTableError("too many labels in a count table");
        for (std::uint64_t k = 0; k < count; ++k)
            labels[v].push_back(in.Text());
    }
    CountTable table(std::vector<std::string>(
                         names.begin(), names.begin() + static_cast<std::ptrdiff_t>(antecedents)),
                     std::vector<std::string>(
                         names.begin() + static_cast<std::ptrdiff_t>(antecedents), names.end()));
    table.labels_ = std::move(labels);
    table.records = static_cast<std::int64_t>(in.U64());
    const std::uint64_t rows = in.U64();
    // Each row takes 2 bytes per code plus 8 for its count and 8 for its first record.
    in.NeedItems(rows, 2 * width + 16);
    std::vector<std::uint16_t> codes(width);
    for (std::uint64_t r = 0; r < rows; ++r) {
        for (std::uint64_t v = 0; v < width; ++v) {
            codes[v] = in.U16();
            // A code must name a label read above, unless it is kAbsentLabel.
            if (codes[v] != kAbsentLabel && codes[v] >= table.labels_[v].size())
                throw CountTableError("count table row with an unknown label");
        }
        const auto count = static_cast<std::int64_t>(in.U64());
        const auto first = static_cast<std::int64_t>(in.U64());
        // Add rather than AddDistinct: repeated rows in the bytes merge, and the hash index is
        // built as rows arrive.
        table.Add(codes, count, first);
    }
    // Trailing bytes are rejected, as are bytes cut short.
    if (!in.AtEnd())
        throw CountTableError("count table bytes run on");
    return table;
}

bool CountTableFromRules(const CRuleBase& rules, CountTable& table, MiningHost* host)
{
    const int antecedents = rules.GetAntecedentCount();
    const int succedents = rules.GetSuccedentCount();
    std::vector<VariableIndex> variables;
    std::vector<std::string> antNames;
    std::vector<std::string> sucNames;
    for (int i = 0; i < antecedents; ++i) {
        // Antecedents take codes 0 to antecedents - 1, then the succedents follow, matching the
        // name order of the table.
        variables.push_back(i);
        antNames.push_back(rules.GetVariableName(i));
    }
    for (int i = 0; i < succedents; ++i) {
        variables.push_back(SuccedentIndex(i));
        sucNames.push_back(rules.GetVariableName(SuccedentIndex(i)));
    }
    table = CountTable(std::move(antNames), std::move(sucNames));
    // A label per class of the rule comparison: cells agree exactly when
    // their pool values share a class.
    std::vector<int> valueClass(rules.values.size(), -1);
    std::map<std::tuple<int, int, int, std::string>, int> classes;
    for (int p = 0; p < static_cast<int>(rules.values.size()); ++p) {
        const CValue* value = rules.values[p].get();
        CLingTerm term;
        if (value == nullptr || !rules.GetSettings(value->variable)->ParseTerm(value->text, term))
            continue;
        // Graded terms are classed by atomic, hedge and sign, whatever their text; other terms are
        // classed by their atomic and exact text. Pool values that are null or fail to parse keep
        // class -1.
        const bool graded = term.atomic >= kAtomicSmall && term.atomic <= kAtomicBig;
        const auto key = graded ? std::tuple(term.atomic, term.hedge, term.sign, std::string())
                                : std::tuple(term.atomic, -100, 0, value->text);
        // Classes are numbered densely in order of the first pool value that has them.
        valueClass[static_cast<std::size_t>(p)] =
            classes.try_emplace(key, static_cast<int>(classes.size())).first->second;
    }
    const std::size_t width = variables.size();
    // Per variable, the code of each class (-1 until its first cell).
    std::vector<std::vector<int>> codeOf(width, std::vector<int>(classes.size(), -1));
    std::vector<const IndexColumn*> columns;
    for (const VariableIndex v : variables)
        columns.push_back(&rules.GetVariable(v)->valueIndices);
    const int count = rules.GetRuleCount();
    std::vector<std::uint16_t> codes(width);
    StopPoll poll(host, count);
    for (int r = 0; r < count; ++r) {
        if (poll.At(r))
            return false;
        for (std::size_t v = 0; v < width; ++v) {
            const int c = valueClass[static_cast<std::size_t>((*columns[v])[r])];
            // A cell whose value has no class ends the build with false, leaving the rows added so
            // far in the table.
            if (c < 0)
                return false;
            int& code = codeOf[v][static_cast<std::size_t>(c)];
            // The first cell of a class names the label with its own text; later cells of that
            // class share the code even if their texts differ.
            if (code < 0)
                code = table.Code(static_cast<int>(v), rules.GetCellText(variables[v], r));
            codes[v] = static_cast<std::uint16_t>(code);
        }
        // One row per rule, with the rule's index as its first record; Add merges rules whose
        // codes are equal.
        table.Add(codes, 1, r);
    }
    table.records = count;
    return true;
}

bool CountColumns(CountTable& table, std::span<const double* const> columns, std::size_t records,
                  std::span<const VariableLabels* const> labels, std::int64_t firstRecord,
                  LeftOut& leftOut, const std::function<bool()>& halted)
{
    const std::size_t width = columns.size();
    if (width != static_cast<std::size_t>(table.Width()) || labels.size() != width)
        throw CountTableError("one column and one labelling per variable are needed");
    leftOut.missing.assign(width, 0);
    // Each distinct value is labelled once: a column takes few of them.
    std::vector<std::unordered_map<std::uint32_t, std::uint16_t>> codeOf(width);
    std::vector<std::uint16_t> codes(width);
    std::int64_t kept = 0;
    for (std::size_t r = 0; r < records; ++r) {
        // halted is polled once every kPollEvery records, and only when it is set.
        if (halted && r % static_cast<std::size_t>(kPollEvery) == 0 && halted())
            return false;
        bool complete = true;
        for (std::size_t v = 0; v < width; ++v) {
            const auto value = static_cast<float>(columns[v][r]);
            // Only NaN compares unequal to itself.
            if (value != value) {
                complete = false;
                ++leftOut.missing[v];
                continue;
            }
            // Distinct values are keyed by their float bits. So +0 and -0 are labelled separately,
            // but Code gives them one code if their texts agree.
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            const auto [it, added] = codeOf[v].try_emplace(bits, 0);
            if (added)
                it->second = table.Code(static_cast<int>(v), labels[v]->Text(value));
            codes[v] = it->second;
        }
        if (!complete) {
            // A record missing any value is left out whole. Each of its missing variables is still
            // counted: missing values in two variables add 1 to records and 1 to each of those
            // variables.
            ++leftOut.records;
            continue;
        }
        // First records number the kept records consecutively from firstRecord, so left-out
        // records take no number.
        table.Add(codes, 1, firstRecord + kept);
        ++kept;
    }
    table.records += kept;
    return true;
}

std::vector<CountedHypothesis> FullHypotheses(const CountTable& table, const TableFilter& keep,
                                              long long* counted)
{
    const int antecedents = table.Antecedents();
    const std::uint64_t full =
        antecedents >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << antecedents) - 1;
    std::vector<CountedHypothesis> out;
    std::size_t tables = 0;
    std::size_t fullRows = 0;
    for (std::size_t r = 0; r < table.Rows(); ++r)
        fullRows += PresentMask(table.RowCodes(r), antecedents) == full ? 1 : 0;
    // When every row is full the table is used as it is. Otherwise the full rows are copied; they
    // are already distinct, so AddDistinct suffices. The record total stays that of the whole
    // table, so d also counts records outside the full rows.
    if (fullRows == table.Rows()) {
        tables = TablesOfRows(table, table.records, keep, out);
    } else {
        CountTable rows(
            std::vector<std::string>(table.Names().begin(), table.Names().begin() + antecedents),
            std::vector<std::string>(table.Names().begin() + antecedents, table.Names().end()));
        rows.Reserve(fullRows);
        for (std::size_t r = 0; r < table.Rows(); ++r)
            if (PresentMask(table.RowCodes(r), antecedents) == full)
                rows.AddDistinct(table.RowCodes(r), table.RowCount(r), table.RowFirst(r));
        tables = TablesOfRows(rows, table.records, keep, out);
    }
    if (counted != nullptr)
        *counted = static_cast<long long>(tables);
    return out;
}

bool ConditionHypotheses(const CountTable& table, int maxLength, int minSupport,
                         std::vector<CountedHypothesis>& out, long long& hypotheses,
                         MiningHost* host, const TableFilter& keep)
{
    const int antecedents = table.Antecedents();
    // Presence masks are 64-bit words, one bit per antecedent.
    if (antecedents > 64)
        throw CountTableError("conditions over more than 64 antecedents");
    std::map<std::uint64_t, std::vector<std::size_t>> byMask;
    // Rows grouped by which antecedents carry a label, so SetRows finds a set's own rows with one
    // lookup.
    for (std::size_t r = 0; r < table.Rows(); ++r)
        byMask[PresentMask(table.RowCodes(r), antecedents)].push_back(r);
    const std::uint64_t full =
        antecedents >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << antecedents) - 1;
    const auto fullRows = byMask.find(full);
    // The full rows are packed once and shared by every set.
    const std::optional<FullRowWords> fullWords =
        fullRows == byMask.end() ? std::nullopt : PackFullRows(table, fullRows->second);
    StopPoll poll(host, 1);
    std::map<std::vector<int>, bool> supported; // sets one shorter that were counted
    for (int length = 1; length <= std::min(maxLength, antecedents); ++length) {
        std::map<std::vector<int>, bool> reached;
        // The candidates depend on the previous length's sets and on whether each reached the
        // support, as recorded in supported.
        for (const std::vector<int>& set : CandidateSets(antecedents, length, supported)) {
            if (poll.Now())
                return false;
            // This flag shadows the outer map; the lambda sets it when any table's condition, a +
            // b records, reaches minSupport, kept or not.
            bool supported = false;
            hypotheses += static_cast<long long>(TablesOfRows(
                SetRows(table, set, byMask, fullWords ? &*fullWords : nullptr), table.records, keep,
                out, [&supported, minSupport](const FourFoldTable& t) {
                    supported = supported || t.a + t.b >= minSupport;
                }));
            reached[set] = supported;
        }
        // No candidates at this length means none at any longer length, so the loop stops.
        if (reached.empty())
            break;
        supported = std::move(reached);
    }
    return true;
}

VariableLabels::VariableLabels(double low, double high, int rangeCode) : range_(rangeCode)
{
    const float lowEnd = static_cast<float>(low);
    const float highEnd = static_cast<float>(high);
    // Going through BuildContextUniverse makes a context below zero symmetric: low -1 and high 4
    // give [-4, 4]. It also rejects equal ends.
    const std::unique_ptr<CUniverse> context =
        BuildContextUniverse(std::span(&lowEnd, 1), std::span(&highEnd, 1), 1);
    if (!context)
        throw std::invalid_argument("a context needs two different ends");
    settings_ = std::make_unique<CLinguisticSettings>(context->intervals[0].low,
                                                      context->intervals[0].high);
}

VariableLabels::~VariableLabels() = default;

std::string VariableLabels::Text(double value) const
{
    const auto single = static_cast<float>(value);
    CLingTerm term;
    // NaN is described as the undefined term with no hedge; every other value is described against
    // the context with the range code given at construction.
    if (single != single) {
        term.atomic = kAtomicUndef;
        term.hedge = kHedgeNone;
    } else {
        settings_->DescribeValue(single, term, range_);
    }
    std::string text;
    term.PrintAbbreviated(text);
    return text;
}
