#pragma once

// Records counted under packed label codes: each record's label numbers (a
// column's ColumnLabelling numbers its labels alike wherever it is applied)
// packed into 64-bit words, one row per distinct key in ascending key order
// with its number of records and its first record. Parts counted apart (the
// partitions of a cluster) travel as three plain arrays, merge as sorted
// runs, and become a CountTable for the quantifiers at the end.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mining/count_table.h"

struct ColumnLabelling;

// Where each column's label number lies in a key: the bits its label count
// needs, no column split over two words.
class CodePacking {
public:
    explicit CodePacking(std::span<const std::size_t> labelCounts);

    int Words() const { return words_; }
    // The word and the lowest bit of column c's code.
    int Word(std::size_t c) const { return word_[c]; }
    int Shift(std::size_t c) const { return shift_[c]; }
    void Pack(std::span<const std::uint16_t> codes, std::uint64_t* key) const;
    void Unpack(const std::uint64_t* key, std::span<std::uint16_t> codes) const;

private:
    int words_ = 0;
    std::vector<int> word_;
    std::vector<int> shift_;
    std::vector<std::uint64_t> mask_;
};

struct PackedCounts {
    int words = 1;
    std::vector<std::uint64_t> keys; // `words` per row
    std::vector<std::int64_t> counts;
    std::vector<std::int64_t> firsts;
};

// Packed counts held elsewhere (arrays handed in by a caller).
struct PackedView {
    int words = 1;
    std::span<const std::uint64_t> keys;
    std::span<const std::int64_t> counts;
    std::span<const std::int64_t> firsts;

    std::size_t Rows() const { return counts.size(); }
};

// Counts the records given as columns (`records` values each), each column
// labelled by its labelling. Record k's first index is firstRecord plus the
// records kept before it; a record with a missing value (NaN) is left out
// and counted in `leftOut`. False when `halted`, polled now and then, says so.
bool CountPacked(std::span<const double* const> columns, std::size_t records,
                 std::span<const ColumnLabelling* const> labellings, std::int64_t firstRecord,
                 PackedCounts& out, LeftOut& leftOut, const std::function<bool()>& halted = {});

// Sorted parts merged into one: counts add, first records take the smaller.
PackedCounts MergePacked(std::span<const PackedView> parts);

// The count table of packed counts: antecedents then succedents, as the
// labels' columns; a variable's codes are its label numbers.
CountTable UnpackCounts(const PackedView& counts, const std::vector<std::string>& antecedents,
                        const std::vector<std::string>& succedents,
                        const std::vector<std::vector<std::string>>& labels, std::int64_t records);
