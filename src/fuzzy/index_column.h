#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/large_allocation.h"

// A variable's value-pool index of every rule. A column of a base made from
// data holds a few labels over millions of records, so while a column has at
// most 256 distinct indices it keeps a byte code per rule and a table from
// codes to indices; past that it keeps an int per rule. Growing it leaves the
// new cells unset (push_back still sets them): a filled column is written
// once. Reading one column from several threads is safe; writing is not.
class IndexColumn {
public:
    std::size_t size() const { return wide_ ? ints_.size() : codes_.size(); }
    bool empty() const { return size() == 0; }
    int operator[](std::size_t rule) const
    {
        return wide_ ? ints_[rule] : codeIndex_[codes_[rule]];
    }

    void push_back(int index);
    void Set(std::size_t rule, int index);
    // Cells beyond the old size are unset until Set.
    void resize(std::size_t count);
    void reserve(std::size_t count);
    void swap(IndexColumn& other) noexcept;

    // Byte codes and their table while Narrow(), an int a cell otherwise.
    bool Narrow() const { return !wide_; }
    const std::uint8_t* Codes() const { return codes_.data(); }
    const std::vector<int>& CodeIndices() const { return codeIndex_; }
    const int* Indices() const { return ints_.data(); }

    // For a fill that numbers a column's values itself before they join the
    // pool: appends cells holding those numbers, which MapNumbers then turns
    // into pool indices (poolOf[number]) all at once. Nothing reads the
    // column in between.
    void AppendNumbers(const int* numbers, std::size_t count);
    void MapNumbers(const std::vector<int>& poolOf);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = int;
        const_iterator() = default;
        const_iterator(const IndexColumn* column, std::size_t at) : column_(column), at_(at) {}
        int operator*() const { return (*column_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const IndexColumn* column_ = nullptr;
        std::size_t at_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    static constexpr std::size_t kNoNumbers = static_cast<std::size_t>(-1);

    // The code of `index`, added to the table when new; -1 when the table is
    // full (the caller widens the column).
    int CodeOf(int index);
    // An int a cell from now on; cells from numbersFrom_ on keep their own
    // numbers.
    void Widen();

    bool wide_ = false;
    UnsetLargeVector<std::uint8_t> codes_;
    UnsetLargeVector<int> ints_;
    std::vector<int> codeIndex_;           // pool index of each code
    std::vector<std::int16_t> indexCode_;  // code of each pool index, -1 none
    std::size_t numbersFrom_ = kNoNumbers; // first cell still holding a fill's number
};
