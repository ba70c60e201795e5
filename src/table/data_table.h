#pragma once

// The table of a data file in memory: its names, its values row by row and
// the column ranges.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/large_allocation.h"

// Longest column name, in bytes; a names line with a longer name is refused.
constexpr int kMaxDataNameLength = 99;

// The measured shape of a data file (the result of the scan).
struct DataShape {
    int columns = 0;              // number of names on the names line
    int records = 0;              // number of record lines
    int namesLineIndex = 0;       // 0-based line number of the names line
    int firstRecordLineIndex = 0; // 0-based line number of the first non-empty
                                  // line after the names line
};

// The values of all records in one block, row by row: rows[record][column].
// One allocation for the whole table keeps the memory at the size of the
// floats themselves, whatever the number of records.
class DataRows {
public:
    std::span<float> operator[](int record)
    {
        return {values_.data() + static_cast<std::size_t>(record) * columns_,
                static_cast<std::size_t>(columns_)};
    }
    std::span<const float> operator[](int record) const
    {
        return {values_.data() + static_cast<std::size_t>(record) * columns_,
                static_cast<std::size_t>(columns_)};
    }
    int size() const { return records_; } // number of records
    int columns() const { return columns_; }
    bool empty() const { return records_ == 0; }

    // Makes room for records x columns values, all 0.
    void Allocate(int records, int columns);
    // Makes room for records x columns values left unset, for a caller that
    // writes every one: a large table is then touched once, not twice.
    void AllocateForOverwrite(int records, int columns);
    // The same for a block that is read again and again: its memory is kept.
    void Reshape(int records, int columns);
    void Clear();
    // Keeps only the given columns (ascending indices), in place.
    void KeepColumns(std::span<const int> kept);
    // Keeps only the records whose flag is set, in order, in place.
    void KeepRecords(const std::vector<bool>& keep);

    float* data() { return values_.data(); }
    const float* data() const { return values_.data(); }

private:
    // Resizing leaves new values unset; assign still sets them.
    UnsetLargeVector<float> values_;
    int records_ = 0;
    int columns_ = 0;
};

// The table of one data file, owned by its caller.
struct DataTable {
    std::vector<std::string> names; // one per column
    DataRows rows;                  // one row of floats per record
    std::vector<float> low;         // context low end: the minimum, then the variable file's
    std::vector<float> high;        // context high end: the maximum, then the variable file's
    std::vector<float> minimum;     // column minimum over all records
    std::vector<float> maximum;     // column maximum over all records
    std::vector<int> defaultRoles;  // 0 for every column but the last, 1 for the last
};

// Sizes every array of `table` for `shape` (rows zero-filled).
void AllocDataTable(DataTable& table, const DataShape& shape);

// Fills minimum, maximum, low (= minimum), high (= maximum) and the default
// roles. With zero records the four ranges are 0.
void ComputeColumnRanges(DataTable& table, const DataShape& shape);

// Releases everything the table holds.
void FreeDataTable(DataTable& table, const DataShape& shape);

// The contexts start as the column ranges; the last column is the
// succedent. For the first `columns` columns, once minimum and maximum hold.
void SetContextsAndRoles(DataTable& table, int columns);

// Widens the ranges [minimum, maximum] of the records before a piece by the
// piece's own (`any`: whether any record came before it): in record order,
// as one walk over the rows meets the values (and with its rule for NaN,
// which a data file cannot hold).
void WidenRanges(const float* low, const float* high, std::size_t width, float* minimum,
                 float* maximum, bool any);
