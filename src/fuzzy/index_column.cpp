/*
 * Stores one variable's pool index per rule, as a byte code per cell plus a code-to-index table
 * while at most 256 distinct indices appear, and as a plain int per cell after Widen. push_back
 * and Set code each index through CodeOf and widen the column the first time a code cannot be had.
 * AppendNumbers and MapNumbers form a pair: cells from numbersFrom_ on hold a fill's own numbers,
 * stored raw rather than as table codes, until MapNumbers turns them into pool indices and clears
 * numbersFrom_. Widen has to keep those raw cells raw, so it reads numbersFrom_ to know where
 * table decoding stops.
 */
#include "fuzzy/index_column.h"

#include <algorithm>
#include <utility>

namespace {

// The largest pool index a narrow column finds through a flat table: a
// column of labels in a huge pool (a base read from a file) goes wide rather
// than hold a table of megabytes.
constexpr int kMaxTabledIndex = 1 << 20;
// A code is one byte, so the table holds at most this many distinct indices.
constexpr std::size_t kCodes = 256;

} // namespace

int IndexColumn::CodeOf(int index)
{
    // Fast path: the index already has a code.
    if (index >= 0 && static_cast<std::size_t>(index) < indexCode_.size() &&
        indexCode_[static_cast<std::size_t>(index)] >= 0)
        return indexCode_[static_cast<std::size_t>(index)];
    // A full table, a negative index or one past the flat-table limit gets no code, and the caller
    // widens the column.
    if (codeIndex_.size() >= kCodes || index < 0 || index > kMaxTabledIndex)
        return -1;
    // New slots are filled with -1, meaning the index has no code yet.
    if (static_cast<std::size_t>(index) >= indexCode_.size())
        indexCode_.resize(static_cast<std::size_t>(index) + 1, -1);
    // Codes are handed out densely in order of first use, so each one fits a byte. For example,
    // indices 7 then 3 get codes 0 then 1.
    const auto code = static_cast<std::int16_t>(codeIndex_.size());
    indexCode_[static_cast<std::size_t>(index)] = code;
    codeIndex_.push_back(index);
    return code;
}

void IndexColumn::Widen()
{
    const std::size_t count = codes_.size();
    ints_.resize(count);
    // With no pending numbers numbersFrom_ is the largest size_t, so every cell is decoded through
    // the table.
    const std::size_t mapped = std::min(count, numbersFrom_);
    for (std::size_t r = 0; r < mapped; ++r) {
        // An unset cell may hold any code.
        const std::size_t code = codes_[r];
        // An out-of-table code decodes to 0 instead of reading past the table.
        ints_[r] = code < codeIndex_.size() ? codeIndex_[code] : 0;
    }
    // Pending fill numbers were stored raw, not as codes, so they are copied unchanged for
    // MapNumbers to map later.
    for (std::size_t r = mapped; r < count; ++r)
        ints_[r] = codes_[r];
    // Swapping with empty vectors releases their memory, which clear would keep.
    decltype(codes_)().swap(codes_);
    std::vector<int>().swap(codeIndex_);
    std::vector<std::int16_t>().swap(indexCode_);
    wide_ = true;
}

void IndexColumn::push_back(int index)
{
    if (!wide_) {
        const int code = CodeOf(index);
        if (code >= 0) {
            codes_.push_back(static_cast<std::uint8_t>(code));
            return;
        }
        // After widening, the index is appended below as a plain int.
        Widen();
    }
    ints_.push_back(index);
}

void IndexColumn::Set(std::size_t rule, int index)
{
    if (!wide_) {
        const int code = CodeOf(index);
        if (code >= 0) {
            // rule must be below size(); nothing is bounds-checked here.
            codes_[rule] = static_cast<std::uint8_t>(code);
            return;
        }
        Widen();
    }
    ints_[rule] = index;
}

void IndexColumn::resize(std::size_t count)
{
    // Shrinking to or below the first numbered cell drops every pending number, so no mapping is
    // left to do.
    if (count <= numbersFrom_)
        numbersFrom_ = kNoNumbers;
    if (wide_)
        ints_.resize(count);
    else
        codes_.resize(count);
}

void IndexColumn::reserve(std::size_t count)
{
    if (wide_)
        ints_.reserve(count);
    else
        codes_.reserve(count);
}

void IndexColumn::swap(IndexColumn& other) noexcept
{
    // Every field moves, including the pending-number marker, so a swap in the middle of a fill
    // keeps both columns consistent.
    std::swap(wide_, other.wide_);
    codes_.swap(other.codes_);
    ints_.swap(other.ints_);
    codeIndex_.swap(other.codeIndex_);
    indexCode_.swap(other.indexCode_);
    std::swap(numbersFrom_, other.numbersFrom_);
}

void IndexColumn::AppendNumbers(const int* numbers, std::size_t count)
{
    // Only the first append after a mapping sets the start, so later appends extend the same run
    // of numbered cells.
    if (numbersFrom_ == kNoNumbers)
        numbersFrom_ = size();
    if (!wide_) {
        const std::size_t first = codes_.size();
        // Mostly every number is a byte: one pass finds out, one copies (both
        // without a branch per cell).
        unsigned most = 0;
        // The cast to unsigned turns a negative number into a huge value, so this single maximum
        // catches negative numbers as well as those of 256 and above.
        for (std::size_t k = 0; k < count; ++k)
            most = std::max(most, static_cast<unsigned>(numbers[k]));
        if (most < kCodes) {
            codes_.resize(first + count);
            std::uint8_t* codes = codes_.data() + first;
            for (std::size_t k = 0; k < count; ++k)
                codes[k] = static_cast<std::uint8_t>(numbers[k]);
            return;
        }
        // Some number is not a byte, so the leading run that is a byte is stored first. For {3,
        // 300, 5}, only 3 is stored before widening.
        codes_.resize(first + count);
        std::size_t k = 0;
        for (; k < count && numbers[k] >= 0 && static_cast<std::size_t>(numbers[k]) < kCodes; ++k)
            codes_[first + k] = static_cast<std::uint8_t>(numbers[k]);
        if (k == count)
            return;
        // Trims the cells that were not filled, so Widen copies only real numbers. Those numbers
        // lie past numbersFrom_ and stay raw.
        codes_.resize(first + k);
        Widen();
        numbers += k;
        count -= k;
    }
    ints_.insert(ints_.end(), numbers, numbers + count);
}

void IndexColumn::MapNumbers(const std::vector<int>& poolOf)
{
    if (numbersFrom_ == kNoNumbers)
        return;
    const std::size_t first = numbersFrom_;
    const std::size_t count = size();
    if (!wide_) {
        // The numbers' codes, unless the table would overflow.
        std::vector<std::uint8_t> codeOfNumber(poolOf.size());
        // Counts the pool indices that still need a code. A repeated index is counted each time,
        // so this estimate can only overstate.
        std::size_t fresh = 0;
        for (const int index : poolOf)
            fresh += index < 0 || static_cast<std::size_t>(index) >= indexCode_.size() ||
                     indexCode_[static_cast<std::size_t>(index)] < 0;
        // When the estimate overflows, CodeOf is never called, so the table gains no entries that
        // would be thrown away.
        bool fits = codeIndex_.size() + fresh <= kCodes;
        bool same = true;
        for (std::size_t n = 0; n < poolOf.size() && fits; ++n) {
            const int code = CodeOf(poolOf[n]);
            fits = code >= 0;
            codeOfNumber[n] = static_cast<std::uint8_t>(code);
            // When every number n already codes to n, the stored numbers are already the right
            // codes and the rewrite pass can be skipped.
            same = same && static_cast<std::size_t>(code) == n;
        }
        if (fits) {
            // A fresh column numbers its values as it codes them.
            if (!same)
                for (std::size_t r = first; r < count; ++r)
                    codes_[r] = codeOfNumber[codes_[r]];
            numbersFrom_ = kNoNumbers;
            return;
        }
        // Widen keeps the numbered cells raw, so the loop below can look each one up in poolOf.
        Widen();
    }
    for (std::size_t r = first; r < count; ++r)
        ints_[r] = poolOf[static_cast<std::size_t>(ints_[r])];
    numbersFrom_ = kNoNumbers;
}
