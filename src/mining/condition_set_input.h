#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mining/part_keys.h"

class CRuleBase;

// One variable's cells as digits: its classes numbered densely in order of
// first use. A byte a cell while every cell is a term and the radix is at
// most 256 (the usual case: a variable takes a few labels), otherwise an int
// a cell with -1 for a text that is no term. Where the rule base's own byte
// codes already are those digits, the column reads them in place (`view`)
// instead of holding a copy.
struct DigitColumn {
    int radix = 1; // digits used, at least 1
    bool narrow = true;
    bool complete = true; // every cell a term
    const std::uint8_t* view = nullptr;
    std::vector<std::uint8_t> bytes;
    std::vector<int> ints;

    const std::uint8_t* Bytes() const { return view != nullptr ? view : bytes.data(); }
    int At(std::size_t r) const { return narrow ? Bytes()[r] : ints[r]; }
};

// Calls f with the column's digits, as bytes or as ints.
template <class F> void WithDigits(const DigitColumn& column, F f)
{
    if (column.narrow)
        f(column.Bytes());
    else
        f(column.ints.data());
}

// What the counting of condition sets works on.
struct SetInput {
    std::size_t records = 0;
    std::vector<DigitColumn> antecedents;
    DigitColumn succedent; // the class of each record's succedent part

    // The succedent classes as part keys, for the general path; made once,
    // on first use.
    const PartKeys& SuccedentKeys() const;

private:
    mutable std::once_flag keysMade_;
    mutable PartKeys keys_;
};

// The digits of the antecedents' cells and the classes of the succedent
// parts, as the rule comparison has them.
void PrepareSets(const CRuleBase& rules, SetInput& in);

// Largest number of combinations counted in a flat array.
inline constexpr std::uint64_t kDenseLimit = std::uint64_t{1} << 22;

// The number of combinations of the succedent classes with the labels of
// `members` when the flat counting takes them (every cell a term, few
// combinations); 0 when it does not.
std::uint64_t DenseSpan(const SetInput& in, const int* members, std::size_t length);

// At least n elements, the new ones zero.
template <class T> T* Room(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
    return v.data();
}
