#include "mining/set_tree_counting.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/parallel.h"

namespace {

// The records of one node of the tree, grouped by the node's condition: the
// rows of a group are contiguous and keep record order.
struct NodeView {
    std::size_t rows = 0;
    std::vector<const std::uint8_t*> columns; // by position; those after the node's members
    const std::uint8_t* succedent = nullptr;
    const std::uint32_t* record = nullptr; // the record of each row (null: the row itself)
    const std::uint32_t* starts = nullptr; // where each group begins, then `rows`
    std::size_t groups = 0;
};

// Storage of a node's rows.
struct NodeRows {
    std::vector<std::uint8_t> columns; // one after another
    std::vector<std::uint8_t> succedent;
    std::vector<std::uint32_t> record;
    std::vector<std::uint32_t> starts;
};

// Working room of one thread, kept from set to set.
struct Room {
    std::vector<NodeRows> depth;               // the nodes on the path from the root
    std::vector<std::uint32_t> count;          // per key; zero between groups
    std::vector<std::uint32_t> count2;         // the same
    std::vector<std::uint32_t> stamp;          // per key: the last small group that had it
    std::uint32_t tick = 0;                    // the small group being counted
    std::vector<std::uint32_t> conditionTotal; // per digit; zero between groups
    std::vector<std::uint32_t> histogram;      // per digit; zero between splits
    std::vector<std::uint32_t> tallies;        // kTallies per digit; zero between groups
    std::vector<std::uint32_t> touched;        // digits of a group's parts
    std::vector<std::uint32_t> slot;           // each row's row in a child, for a block
    std::vector<std::uint16_t> code;           // each row's key part of the last length
    std::vector<std::uint8_t> minor;           // per group: only hypotheses to count
    struct Seen {
        std::uint32_t key;
        std::uint32_t a;
        std::uint32_t row; // the first with the key
    };
    std::vector<Seen> seen;
    struct First {
        std::uint32_t key;
        std::uint32_t row;
    };
    std::vector<First> first; // keys of a group at their first sight
    std::size_t distinct = 0; // how many
};

// At least n elements, the new ones zero.
template <class T> T* Grown(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

// The keys of node + {c}: c's digit (the condition within a group) and the
// succedent class of each row.
struct Keys {
    const std::uint8_t* digits;
    const std::uint8_t* succedent;
    std::uint32_t radix; // conditions
    std::uint32_t sucRadix;

    std::uint32_t Condition(std::size_t r) const { return digits[r]; }
    std::uint32_t At(std::size_t r) const { return digits[r] * sucRadix + succedent[r]; }
};

// The keys of node + {c} when node + {c, e} are the last length: each key
// is also written down as the row's code, which the last length reads, so
// that the rows are not read a second time to make it.
struct CodingKeys {
    const std::uint8_t* digits;
    const std::uint8_t* succedent;
    std::uint16_t* code;
    std::uint32_t radix; // conditions
    std::uint32_t sucRadix;

    std::uint32_t At(std::size_t r) const
    {
        const std::uint32_t key = digits[r] * sucRadix + succedent[r];
        code[r] = static_cast<std::uint16_t>(key);
        return key;
    }
};

// The keys of node + {c, e}: the digits of c and e make the condition.
struct PairKeys {
    const std::uint8_t* digits;
    const std::uint8_t* second;
    const std::uint8_t* succedent;
    std::uint32_t secondRadix;
    std::uint32_t radix; // conditions
    std::uint32_t sucRadix;

    std::uint32_t Condition(std::size_t r) const { return digits[r] * secondRadix + second[r]; }
    std::uint32_t At(std::size_t r) const { return Condition(r) * sucRadix + succedent[r]; }
};

// The keys of node + {c, e} as the last length counts them: each row's
// digit of c and succedent class are one code, made once for every e, so
// that a key takes two loads. The conditions are numbered e first, which
// changes no table: a condition's keys stay sucRadix apart from its first.
struct CodedPairKeys {
    const std::uint16_t* code; // c's digit * sucRadix + the succedent class
    const std::uint8_t* second;
    std::uint32_t width; // radix(c) * sucRadix
    std::uint32_t radix; // conditions
    std::uint32_t sucRadix;

    std::uint32_t At(std::size_t r) const { return second[r] * width + code[r]; }
};

// The keys of node + {c, e, g}, counted without a split: the digits of c, e
// and g make the condition.
struct TripleKeys {
    const std::uint8_t* digits;
    const std::uint8_t* second;
    const std::uint8_t* third;
    const std::uint8_t* succedent;
    std::uint32_t secondRadix;
    std::uint32_t thirdRadix;
    std::uint32_t radix; // conditions
    std::uint32_t sucRadix;

    std::uint32_t Condition(std::size_t r) const
    {
        return (digits[r] * secondRadix + second[r]) * thirdRadix + third[r];
    }
    std::uint32_t At(std::size_t r) const { return Condition(r) * sucRadix + succedent[r]; }
};

// The digit of one column, or of two columns together, for a split.
struct ColumnDigit {
    const std::uint8_t* digits;
    std::uint32_t operator()(std::size_t r) const { return digits[r]; }
};
struct PairDigit {
    const std::uint8_t* digits;
    const std::uint8_t* second;
    std::uint32_t secondRadix;
    std::uint32_t operator()(std::size_t r) const { return digits[r] * secondRadix + second[r]; }
};

// The condition of a key (the key divided by the number of succedent
// classes) by a multiplication and a shift instead of a division, which
// costs several times more and is done for every distinct key of a group:
// with l the least such that 2^l >= d and m = 2^(24+l) / d + 1,
// (n * m) >> (24 + l) equals n / d for every n below 2^24, and keys stay
// below 2^20.
class ConditionOfKey {
public:
    explicit ConditionOfKey(std::uint32_t classes)
    {
        unsigned l = 0;
        while ((std::uint64_t{1} << l) < classes)
            ++l;
        shift_ = 24 + l;
        multiplier_ = (std::uint64_t{1} << shift_) / classes + 1;
    }
    std::uint32_t operator()(std::uint32_t key) const
    {
        return static_cast<std::uint32_t>((key * multiplier_) >> shift_);
    }

private:
    std::uint64_t multiplier_ = 1;
    unsigned shift_ = 0;
};

// Arrays a large group's digits are tallied in, in turn.
constexpr std::size_t kTallies = 4;

// Rows a split moves at a time.
constexpr std::size_t kSplitBlock = std::size_t{1} << 14;

// Most keys of a pair counted without splitting the records first.
constexpr std::size_t kPairKeys = std::size_t{1} << 16;

// Most keys counted into two arrays in turn; more keys go to one.
constexpr std::size_t kAlternateBelow = std::size_t{1} << 16;

// Most keys of a set of three counted on all the records at once, when
// three is the last length: those sets then need no split, whose copy of the
// records would cost each thread over ten bytes a record. The counts of up
// to 40 labels on each of the three with 16 succedent classes fit.
constexpr std::size_t kTripleKeys = std::size_t{1} << 20;

class SetTree {
public:
    explicit SetTree(const SetTreeJob& job)
        : job_(job), condition_(static_cast<std::uint32_t>(std::max(job.succedent.radix, 1)))
    {
        const std::size_t n = job.records;
        succedentTotal_.assign(static_cast<std::size_t>(job.succedent.radix), 0);
        for (std::size_t r = 0; r < n; ++r)
            ++succedentTotal_[job.succedent.digits[r]];
        // A group smaller than both the support and the least kept table can
        // neither reach nor hold a kept table: only its hypotheses count.
        smallBelow_ =
            job.keep == nullptr
                ? 0
                : static_cast<std::size_t>(std::max(0, std::min(job.minSupport, job.keepFrom)));
        root_.rows = n;
        for (const ByteDigits& column : job.antecedents)
            root_.columns.push_back(column.digits);
        root_.succedent = job.succedent.digits;
        rootStarts_[1] = static_cast<std::uint32_t>(n);
        root_.starts = rootStarts_;
        root_.groups = 1;
    }

    using Found = std::vector<std::pair<std::vector<int>, SetOutcome>>;

    // The set {first}, counted on all the records; true when it reaches.
    bool Single(int first, Room& room, Found& found) const
    {
        SetOutcome outcome;
        Count(root_, SingleKeys(root_, first), room, outcome);
        const bool reaches = outcome.reaches;
        found.emplace_back(std::vector<int>{first}, std::move(outcome));
        return reaches;
    }

    // The set {first, second} and every set that begins with it. It is
    // counted on all the records when its keys are few; so are the sets of
    // three when they end there; longer sets go down from a split of the
    // records by both members at once.
    void Pair(int first, int second, Room& room, Found& found, const HaltCheck& halted)
    {
        room.depth.resize(static_cast<std::size_t>(job_.maxLength));
        std::vector<int> members{first};
        const auto pairs = static_cast<std::size_t>(Radix(first)) * Radix(second);
        if (pairs * static_cast<std::size_t>(job_.succedent.radix) > kPairKeys) {
            NodeView child;
            Split(root_, ColumnDigit{root_.columns[Column(first)]}, Radix(first), first, room,
                  room.depth[0], child);
            Children(child, second, second + 1, members, room, found, halted);
            return;
        }
        if (halted())
            return;
        members.push_back(second);
        SetOutcome outcome;
        Count(root_, PairOf(root_, first, second), room, outcome);
        const bool deeper = outcome.reaches && job_.maxLength > 2 && second + 1 < Antecedents();
        found.emplace_back(members, std::move(outcome));
        if (!deeper)
            return;
        if (job_.maxLength == 3 && TriplesFit(pairs, second)) {
            for (int third = second + 1; third < Antecedents(); ++third) {
                if (halted())
                    return;
                const auto thirdRadix = static_cast<std::uint32_t>(Radix(third));
                const TripleKeys keys{root_.columns[Column(first)],
                                      root_.columns[Column(second)],
                                      root_.columns[Column(third)],
                                      root_.succedent,
                                      static_cast<std::uint32_t>(Radix(second)),
                                      thirdRadix,
                                      static_cast<std::uint32_t>(pairs) * thirdRadix,
                                      static_cast<std::uint32_t>(job_.succedent.radix)};
                members.push_back(third);
                SetOutcome triple;
                Count(root_, keys, room, triple);
                found.emplace_back(members, std::move(triple));
                members.pop_back();
            }
            return;
        }
        NodeView child;
        Split(root_,
              PairDigit{root_.columns[Column(first)], root_.columns[Column(second)],
                        static_cast<std::uint32_t>(Radix(second))},
              pairs, second, room, room.depth[1], child);
        Children(child, second + 1, Antecedents(), members, room, found, halted);
    }

    // The work below {first, second}, to hand out the largest first.
    std::size_t PairWeight(int second) const
    {
        // Sets of the last length below the pair dominate.
        std::size_t weight = 1;
        const int rest = Antecedents() - second - 1;
        for (int k = 0; k < std::min(job_.maxLength - 2, rest); ++k)
            weight = weight * static_cast<std::size_t>(rest - k) / static_cast<std::size_t>(k + 1);
        return weight;
    }

private:
    int Antecedents() const { return static_cast<int>(job_.antecedents.size()); }
    static std::size_t Column(int position) { return static_cast<std::size_t>(position); }

    Keys SingleKeys(const NodeView& node, int c) const
    {
        return Keys{node.columns[Column(c)], node.succedent, static_cast<std::uint32_t>(Radix(c)),
                    static_cast<std::uint32_t>(job_.succedent.radix)};
    }

    PairKeys PairOf(const NodeView& node, int c, int e) const
    {
        const auto second = static_cast<std::uint32_t>(Radix(e));
        return PairKeys{node.columns[Column(c)],
                        node.columns[Column(e)],
                        node.succedent,
                        second,
                        static_cast<std::uint32_t>(Radix(c)) * second,
                        static_cast<std::uint32_t>(job_.succedent.radix)};
    }

    // Whether every set of three that begins with a pair of `pairs`
    // combinations ending in `second` fits kTripleKeys.
    bool TriplesFit(std::size_t pairs, int second) const
    {
        for (int third = second + 1; third < Antecedents(); ++third) {
            if (pairs * Radix(third) * static_cast<std::size_t>(job_.succedent.radix) > kTripleKeys)
                return false;
        }
        return true;
    }

    // Counts node + {c} for c in [from, to), each followed by its subtree.
    void Children(const NodeView& node, int from, int to, std::vector<int>& members, Room& room,
                  Found& found, const HaltCheck& halted)
    {
        for (int c = from; c < to; ++c) {
            if (halted())
                return;
            members.push_back(c);
            SetOutcome outcome;
            const bool lastBelow =
                static_cast<int>(members.size()) + 1 == job_.maxLength && c + 1 < Antecedents();
            if (lastBelow) {
                // The counting makes the codes and marks of the last length.
                const Keys keys = SingleKeys(node, c);
                Count(node,
                      CodingKeys{keys.digits, keys.succedent, Grown(room.code, node.rows),
                                 keys.radix, keys.sucRadix},
                      room, outcome, nullptr, Grown(room.minor, node.groups));
            } else {
                Count(node, SingleKeys(node, c), room, outcome);
            }
            const bool deeper = outcome.reaches &&
                                static_cast<int>(members.size()) < job_.maxLength &&
                                c + 1 < Antecedents();
            found.emplace_back(members, std::move(outcome));
            if (deeper && lastBelow) {
                Leaves(node, c, members, room, found, halted);
            } else if (deeper) {
                NodeView child;
                Split(node, ColumnDigit{node.columns[Column(c)]}, Radix(c), c, room,
                      room.depth[members.size() - 1], child);
                Children(child, c + 1, Antecedents(), members, room, found, halted);
            }
            members.pop_back();
        }
    }

    // The sets node + {c, e} for every e after c, the last length: counted on
    // node's groups with c's and e's digits together as the condition, so
    // that node + {c} needs no split of its own; a split when the pairs'
    // keys are too many. The counting of node + {c} left each row's code
    // and each group's mark in `room`.
    void Leaves(const NodeView& node, int c, std::vector<int>& members, Room& room, Found& found,
                const HaltCheck& halted)
    {
        const auto radix = static_cast<std::uint32_t>(Radix(c));
        const auto sucRadix = static_cast<std::uint32_t>(job_.succedent.radix);
        const std::uint16_t* code = room.code.data();
        const std::uint8_t* minor = room.minor.data();
        for (int e = c + 1; e < Antecedents(); ++e) {
            if (static_cast<std::size_t>(radix) * Radix(e) * sucRadix > kPairKeys) {
                NodeView child;
                Split(node, ColumnDigit{node.columns[Column(c)]}, radix, c, room,
                      room.depth[members.size() - 1], child);
                Children(child, e, Antecedents(), members, room, found, halted);
                return;
            }
            if (halted())
                return;
            members.push_back(e);
            SetOutcome outcome;
            const auto second = static_cast<std::uint32_t>(Radix(e));
            Count(node,
                  CodedPairKeys{code, node.columns[Column(e)], radix * sucRadix, radix * second,
                                sucRadix},
                  room, outcome, minor);
            found.emplace_back(members, std::move(outcome));
            members.pop_back();
        }
    }

    std::size_t Radix(int position) const
    {
        return static_cast<std::size_t>(job_.antecedents[static_cast<std::size_t>(position)].radix);
    }

    // The tables of node + {c}: per group, each combination of c's digit and
    // the succedent class is one key below radix(c) * radix(succedent).
    // With `marks`, each group's mark says whether no condition of it holds
    // smallBelow_ rows: then no longer condition of that group does either.
    template <class K>
    void Count(const NodeView& node, const K& keys, Room& room, SetOutcome& out,
               const std::uint8_t* minor = nullptr, std::uint8_t* marks = nullptr) const
    {
        const std::size_t span = static_cast<std::size_t>(keys.radix) * keys.sucRadix;
        Grown(room.count, span);
        Grown(room.count2, span);
        Grown(room.stamp, span);
        Grown(room.conditionTotal, keys.radix);
        long long hypotheses = 0;
        for (std::size_t g = 0; g < node.groups; ++g) {
            const std::size_t begin = node.starts[g];
            const std::size_t end = node.starts[g + 1];
            if (end - begin < smallBelow_ || (minor != nullptr && minor[g] != 0)) {
                hypotheses += CountSmall(keys, begin, end, room);
                if (marks != nullptr)
                    marks[g] = 1;
                continue;
            }
            room.seen.clear();
            const bool wide = end - begin >= 2 * span;
            hypotheses += wide ? CountWide(keys, begin, end, room, out)
                               : CountLarge(keys, begin, end, room, out);
            Tables(node, keys, room, out);
            std::uint32_t* conditionTotal = room.conditionTotal.data();
            std::uint32_t most = 0; // rows of the group's largest condition
            if (wide || room.distinct > keys.radix) {
                if (marks != nullptr)
                    most = *std::max_element(conditionTotal, conditionTotal + keys.radix);
                std::fill(conditionTotal, conditionTotal + keys.radix, 0);
            } else {
                for (std::size_t i = 0; i < room.distinct; ++i) {
                    std::uint32_t& total = conditionTotal[condition_(room.first[i].key)];
                    most = std::max(most, total);
                    total = 0;
                }
            }
            if (marks != nullptr)
                marks[g] = most < smallBelow_ ? 1 : 0;
        }
        out.hypotheses = static_cast<int>(hypotheses);
        std::sort(out.tables.begin(), out.tables.end(),
                  [](const FourFoldTable& x, const FourFoldTable& y) {
                      return x.representative < y.representative;
                  });
        out.tables.shrink_to_fit();
    }

    // A group that can hold neither a kept table nor a condition that
    // reaches: its distinct keys, marked by the group's own stamp.
    template <class K>
    static long long CountSmall(const K& groupKeys, std::size_t begin, std::size_t end, Room& room)
    {
        const K keys = groupKeys;
        const std::uint32_t tick = NextTick(room);
        std::uint32_t* stamp = room.stamp.data();
        long long distinct = 0;
        for (std::size_t r = begin; r < end; ++r) {
            const std::uint32_t key = keys.At(r);
            distinct += stamp[key] != tick;
            stamp[key] = tick;
        }
        return distinct;
    }

    // A group with fewer records than keys, counted in one pass without
    // branches on the data: each key's count and, at its first sight, the
    // key and its row, written one after another. The condition totals and
    // the keys that may be kept then come from the keys seen, not the rows.
    template <class K>
    long long CountLarge(const K& groupKeys, std::size_t begin, std::size_t end, Room& room,
                         SetOutcome& out) const
    {
        const K keys = groupKeys; // in registers: the loop stores through pointers
        std::uint32_t* count = room.count.data();
        Room::First* first = Grown(room.first, end - begin);
        std::size_t distinct = 0;
        for (std::size_t r = begin; r < end; ++r) {
            const std::uint32_t key = keys.At(r);
            const std::uint32_t had = count[key];
            count[key] = had + 1;
            first[distinct] = Room::First{key, static_cast<std::uint32_t>(r)};
            distinct += had == 0;
        }
        std::uint32_t* conditionTotal = room.conditionTotal.data();
        for (std::size_t i = 0; i < distinct; ++i)
            conditionTotal[condition_(first[i].key)] += count[first[i].key];
        const std::uint32_t keepFrom = KeepFrom();
        const auto minSupport = static_cast<std::uint32_t>(std::max(job_.minSupport, 1));
        bool reaches = false;
        for (std::size_t i = 0; i < distinct; ++i) {
            const std::uint32_t key = first[i].key;
            const std::uint32_t a = count[key];
            count[key] = 0;
            reaches = reaches || conditionTotal[condition_(key)] >= minSupport;
            if (a >= keepFrom)
                room.seen.push_back(Room::Seen{key, a, first[i].row});
        }
        out.reaches = out.reaches || reaches;
        room.distinct = distinct;
        return static_cast<long long>(distinct);
    }

    // A new stamp for a group; every stamp is older.
    static std::uint32_t NextTick(Room& room)
    {
        if (++room.tick == 0) {
            std::fill(room.stamp.begin(), room.stamp.end(), 0);
            room.tick = 1;
        }
        return room.tick;
    }

    // The least a of a table the caller may keep (1: every table).
    std::uint32_t KeepFrom() const
    {
        return static_cast<std::uint32_t>(job_.keep == nullptr ? 1 : std::max(job_.keepFrom, 1));
    }

    // A group with many records a key: counted into two arrays in turn (a
    // run of one key does not wait on its own increments), the totals read
    // off the keys, and only keys that may be kept look for their first row.
    template <class K>
    long long CountWide(const K& groupKeys, std::size_t begin, std::size_t end, Room& room,
                        SetOutcome& out) const
    {
        const K keys = groupKeys;
        std::uint32_t* count = room.count.data();
        std::uint32_t* count2 = room.count2.data();
        std::uint32_t* conditionTotal = room.conditionTotal.data();
        std::size_t r = begin;
        if (static_cast<std::size_t>(keys.radix) * keys.sucRadix > kAlternateBelow) {
            // Keys this many seldom follow themselves: one array keeps the
            // counts in half the cache.
            for (; r < end; ++r)
                ++count[keys.At(r)];
        }
        for (; r + 1 < end; r += 2) {
            ++count[keys.At(r)];
            ++count2[keys.At(r + 1)];
        }
        if (r < end)
            ++count[keys.At(r)];
        const std::uint32_t keepFrom = KeepFrom();
        long long distinct = 0;
        for (std::uint32_t digit = 0; digit < keys.radix; ++digit) {
            std::uint32_t total = 0;
            for (std::uint32_t key = digit * keys.sucRadix; key < (digit + 1) * keys.sucRadix;
                 ++key) {
                const std::uint32_t a = count[key] + count2[key];
                count[key] = 0;
                count2[key] = 0;
                distinct += a != 0;
                total += a;
                if (a >= keepFrom) {
                    room.seen.push_back(Room::Seen{key, a, 0});
                    count2[key] = static_cast<std::uint32_t>(room.seen.size()); // its place + 1
                }
            }
            conditionTotal[digit] = total;
            out.reaches =
                out.reaches || (total != 0 && static_cast<long long>(total) >=
                                                  static_cast<long long>(job_.minSupport));
        }
        std::size_t left = room.seen.size();
        for (r = begin; r < end && left != 0; ++r) {
            const std::uint32_t key = keys.At(r);
            if (count2[key] != 0) {
                room.seen[count2[key] - 1].row = static_cast<std::uint32_t>(r);
                count2[key] = 0;
                --left;
            }
        }
        return distinct;
    }

    // The tables of a group's seen keys, kept as the caller asks.
    template <class K>
    void Tables(const NodeView& node, const K& keys, Room& room, SetOutcome& out) const
    {
        const int records = static_cast<int>(job_.records);
        const std::uint32_t* conditionTotal = room.conditionTotal.data();
        for (const Room::Seen& s : room.seen) {
            const std::uint32_t digit = condition_(s.key);
            const std::uint32_t sucClass = s.key - digit * keys.sucRadix;
            FourFoldTable t;
            t.representative =
                static_cast<int>(node.record != nullptr ? node.record[s.row] : s.row);
            t.a = static_cast<int>(s.a);
            t.b = static_cast<int>(conditionTotal[digit] - s.a);
            t.c = succedentTotal_[sucClass] - t.a;
            t.d = records - t.a - t.b - t.c;
            out.reaches = out.reaches || t.a + t.b >= job_.minSupport;
            if (job_.keep == nullptr || (t.a >= job_.keepFrom && (*job_.keep)(t)))
                out.tables.push_back(t);
        }
    }

    // The node with each group split by `digitOf` (below `radix`), the parts
    // in order of first use, rows in record order within each; the columns
    // after position `last` go along. The rows move a block at a time: the
    // place of each row in the child is held for one block only, not for
    // every row of the node.
    template <class D>
    void Split(const NodeView& node, const D& digitOf, std::size_t radix, int last, Room& room,
               NodeRows& rows, NodeView& child) const
    {
        const std::size_t n = node.rows;
        const int c = last;
        std::uint32_t* slot = Grown(room.slot, std::min(n, kSplitBlock));
        std::uint32_t* place = Grown(room.histogram, radix);     // the next row of each part
        std::uint32_t* touched = Grown(room.touched, radix + 1); // one past the last digit
        std::uint32_t* record = Grown(rows.record, n);
        rows.starts.clear();

        const auto after = static_cast<std::size_t>(Antecedents() - c - 1);
        std::uint8_t* columns = Grown(rows.columns, after * n);
        std::uint8_t* succedent = Grown(rows.succedent, n);
        child.columns.assign(static_cast<std::size_t>(Antecedents()), nullptr);
        std::vector<std::pair<const std::uint8_t*, std::uint8_t*>> moves;
        for (std::size_t k = 0; k < after; ++k) {
            const std::size_t position = static_cast<std::size_t>(c) + 1 + k;
            moves.emplace_back(node.columns[position], columns + k * n);
            child.columns[position] = columns + k * n;
        }
        moves.emplace_back(node.succedent, succedent);

        std::uint32_t* tallies = Grown(room.tallies, kTallies * radix);
        std::size_t used = 0;     // parts of the open group
        std::size_t group = 0;    // the next group to open
        bool withRecords = false; // the open group may hold kept tables
        for (std::size_t blockBegin = 0; blockBegin < n; blockBegin += kSplitBlock) {
            const std::size_t blockEnd = std::min(n, blockBegin + kSplitBlock);
            std::uint32_t* rowSlot = slot - blockBegin; // by the node's row
            for (std::size_t r = blockBegin; r < blockEnd;) {
                if (r == node.starts[group]) {
                    for (std::size_t k = 0; k < used; ++k)
                        place[touched[k]] = 0;
                    const std::size_t begin = r;
                    const std::size_t end = node.starts[group + 1];
                    used =
                        OpenParts(digitOf, begin, end, radix, place, tallies, touched, rows.starts);
                    withRecords = end - begin >= smallBelow_;
                    ++group;
                }
                const std::size_t stretchEnd = std::min<std::size_t>(blockEnd, node.starts[group]);
                Place(digitOf, r, stretchEnd, place, rowSlot);
                // Only groups that may hold kept tables need their records.
                if (withRecords && node.record != nullptr) {
                    for (; r < stretchEnd; ++r)
                        record[rowSlot[r]] = node.record[r];
                } else if (withRecords) {
                    for (; r < stretchEnd; ++r)
                        record[rowSlot[r]] = static_cast<std::uint32_t>(r);
                }
                r = stretchEnd;
            }
            MoveRows(moves, slot, blockBegin, blockEnd);
        }
        for (std::size_t k = 0; k < used; ++k)
            place[touched[k]] = 0;
        rows.starts.push_back(static_cast<std::uint32_t>(n));

        child.rows = n;
        child.succedent = succedent;
        child.record = record;
        child.starts = rows.starts.data();
        child.groups = rows.starts.size() - 1;
    }

    // The place in the child of each row of [begin, end), one group's: the
    // next row of its part. Two rows a step, both places read before either
    // is written, so that a run of one digit waits on one increment for two
    // rows, not for each.
    template <class D>
    static void Place(const D& digitOf, std::size_t begin, std::size_t end, std::uint32_t* place,
                      std::uint32_t* slot)
    {
        std::size_t r = begin;
        for (; r + 1 < end; r += 2) {
            const std::uint32_t d0 = digitOf(r);
            const std::uint32_t d1 = digitOf(r + 1);
            const std::uint32_t at0 = place[d0];
            const std::uint32_t at1 = place[d1];
            const std::uint32_t same = d0 == d1 ? 1 : 0; // then at1 == at0
            slot[r] = at0;
            slot[r + 1] = at1 + same;
            place[d0] = at0 + 1;
            place[d1] = at1 + 1 + same;
        }
        if (r < end)
            slot[r] = place[digitOf(r)]++;
    }

    // The parts of the group [begin, end) by digit (below `radix`): each
    // part's first row goes to `starts` and to place[digit]; returns how many
    // parts there are, their digits in `touched`. A group of many rows a
    // digit is tallied in kTallies arrays in turn (a run of one digit does
    // not wait on its own increments), its parts in digit order; a smaller
    // one in order of first use, without a look at every digit. The order of
    // the parts changes no count.
    template <class D>
    static std::size_t OpenParts(const D& digitOf, std::size_t begin, std::size_t end,
                                 std::size_t radix, std::uint32_t* place, std::uint32_t* tallies,
                                 std::uint32_t* touched, std::vector<std::uint32_t>& starts)
    {
        std::size_t used = 0;
        if (end - begin >= kTallies * radix) {
            std::size_t r = begin;
            for (; r + kTallies <= end; r += kTallies) {
                for (std::size_t k = 0; k < kTallies; ++k)
                    ++tallies[k * radix + digitOf(r + k)];
            }
            for (; r < end; ++r)
                ++tallies[digitOf(r)];
            for (std::size_t digit = 0; digit < radix; ++digit) {
                std::uint32_t size = 0;
                for (std::size_t k = 0; k < kTallies; ++k) {
                    size += tallies[k * radix + digit];
                    tallies[k * radix + digit] = 0;
                }
                place[digit] = size;
                touched[used] = static_cast<std::uint32_t>(digit);
                used += size != 0;
            }
        } else {
            for (std::size_t r = begin; r < end; ++r) {
                const std::uint32_t digit = digitOf(r);
                touched[used] = digit;
                used += place[digit]++ == 0;
            }
        }
        auto next = static_cast<std::uint32_t>(begin);
        for (std::size_t k = 0; k < used; ++k) {
            starts.push_back(next);
            const std::uint32_t size = place[touched[k]];
            place[touched[k]] = next;
            next += size;
        }
        return used;
    }

    // Rows [begin, end) of the node's columns to their places in the child;
    // two columns a pass: each row's place is read once for both, and the
    // lines being written (two for each part) stay in the first-level cache
    // even when a split by two members makes hundreds of parts.
    static void MoveRows(const std::vector<std::pair<const std::uint8_t*, std::uint8_t*>>& moves,
                         const std::uint32_t* slot, std::size_t begin, std::size_t end)
    {
        std::size_t k = 0;
        for (; k + 2 <= moves.size(); k += 2) {
            const auto [from0, to0] = moves[k];
            const auto [from1, to1] = moves[k + 1];
            for (std::size_t r = begin; r < end; ++r) {
                const std::uint32_t to = slot[r - begin];
                to0[to] = from0[r];
                to1[to] = from1[r];
            }
        }
        for (; k < moves.size(); ++k) {
            const auto [from, to] = moves[k];
            for (std::size_t r = begin; r < end; ++r)
                to[slot[r - begin]] = from[r];
        }
    }

    const SetTreeJob& job_;
    ConditionOfKey condition_;
    std::vector<int> succedentTotal_;
    std::size_t smallBelow_ = 0;
    NodeView root_;
    std::uint32_t rootStarts_[2] = {0, 0};
};

} // namespace

bool CountSetTree(const SetTreeJob& job, std::map<std::vector<int>, SetOutcome>& sets,
                  const std::function<bool()>& stop)
{
    sets.clear();
    SetTree tree(job);
    const int antecedents = static_cast<int>(job.antecedents.size());
    RoomPool<Room> pool;
    // Each item writes its own list: what the sets give does not depend on
    // which thread counted them.
    std::vector<SetTree::Found> singles(static_cast<std::size_t>(antecedents));
    std::vector<char> reaches(static_cast<std::size_t>(antecedents), 0);
    bool done = ParallelFor(
        antecedents,
        [&](int first, const HaltCheck&) {
            std::unique_ptr<Room> room = pool.Take();
            const auto at = static_cast<std::size_t>(first);
            reaches[at] = tree.Single(first, *room, singles[at]) ? 1 : 0;
            pool.Give(std::move(room));
        },
        stop);
    if (!done)
        return false;

    // One item per pair of leading members whose first reaches, the largest
    // subtrees first, so that the threads end together.
    std::vector<std::pair<int, int>> pairs;
    if (job.maxLength >= 2) {
        for (int first = 0; first < antecedents; ++first) {
            for (int second = first + 1;
                 reaches[static_cast<std::size_t>(first)] != 0 && second < antecedents; ++second)
                pairs.emplace_back(first, second);
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& x, const auto& y) {
        return tree.PairWeight(x.second) > tree.PairWeight(y.second);
    });
    std::vector<SetTree::Found> below(pairs.size());
    done = ParallelFor(
        static_cast<int>(pairs.size()),
        [&](int item, const HaltCheck& halted) {
            std::unique_ptr<Room> room = pool.Take();
            const auto at = static_cast<std::size_t>(item);
            tree.Pair(pairs[at].first, pairs[at].second, *room, below[at], halted);
            pool.Give(std::move(room));
        },
        stop);
    if (!done)
        return false;
    for (std::vector<SetTree::Found>* parts : {&singles, &below}) {
        for (SetTree::Found& part : *parts) {
            for (auto& [members, outcome] : part)
                sets.emplace(std::move(members), std::move(outcome));
        }
    }
    return true;
}
