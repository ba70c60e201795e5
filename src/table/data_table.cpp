/*
 * Keeps a data file's table in memory. DataRows holds every record's floats in one row-major
 * block, which can be sized zeroed, sized unset, reshaped, or compacted in place by column or by
 * record. The free functions size, fill and release the DataTable's per-column arrays to match
 * that block. AllocDataTable comes before the rows are filled and ComputeColumnRanges after; the
 * latter ends by calling SetContextsAndRoles.
 */
#include "table/data_table.h"

#include <algorithm>
#include <utility>

void DataRows::Allocate(int records, int columns)
{
    // A negative count becomes 0, so a bad shape gives an empty block instead of a huge unsigned
    // product.
    records_ = records < 0 ? 0 : records;
    columns_ = columns < 0 ? 0 : columns;
    values_.assign(static_cast<std::size_t>(records_) * static_cast<std::size_t>(columns_), 0.0f);
}

void DataRows::AllocateForOverwrite(int records, int columns)
{
    records_ = records < 0 ? 0 : records;
    columns_ = columns < 0 ? 0 : columns;
    // Swapping with an empty vector drops the old block first, so the resize below starts from
    // nothing and does not carry old values into a new allocation.
    decltype(values_)().swap(values_); // no copy of the old values on growth
    values_.resize(static_cast<std::size_t>(records_) * static_cast<std::size_t>(columns_));
}

void DataRows::Reshape(int records, int columns)
{
    records_ = records < 0 ? 0 : records;
    columns_ = columns < 0 ? 0 : columns;
    // Unlike the two above, the existing values and capacity are kept; shrinking frees nothing.
    values_.resize(static_cast<std::size_t>(records_) * static_cast<std::size_t>(columns_));
}

void DataRows::KeepColumns(std::span<const int> kept)
{
    // Rows only shrink, so every value moves to a place at or before its own.
    const auto width = static_cast<std::size_t>(columns_);
    // Example: 2 records of 4 columns, kept {1,3}: record 0 moves values 1,3 to 0,1; record 1
    // moves 5,7 to 2,3. Since kept is ascending, kept[k] >= k, so no source is overwritten before
    // it is read.
    const std::size_t keptWidth = kept.size();
    for (std::size_t record = 0; record < static_cast<std::size_t>(records_); ++record)
        for (std::size_t k = 0; k < keptWidth; ++k)
            values_[record * keptWidth + k] =
                values_[record * width + static_cast<std::size_t>(kept[k])];
    // Drops the tail left behind by the compaction.
    values_.resize(static_cast<std::size_t>(records_) * keptWidth);
    columns_ = static_cast<int>(keptWidth);
}

void DataRows::KeepRecords(const std::vector<bool>& keep)
{
    const auto width = static_cast<std::size_t>(columns_);
    std::size_t kept = 0;
    for (std::size_t record = 0; record < static_cast<std::size_t>(records_); ++record) {
        // Records beyond the end of the flag vector count as not kept.
        if (record >= keep.size() || !keep[record])
            continue;
        // kept never exceeds record, so a copy only moves a row earlier. Flags {false,true,true}
        // with width 3 move record 1 to slots 0..2 and record 2 to 3..5, leaving 6 values.
        if (kept != record)
            std::copy_n(values_.begin() + static_cast<std::ptrdiff_t>(record * width), width,
                        values_.begin() + static_cast<std::ptrdiff_t>(kept * width));
        ++kept;
    }
    values_.resize(kept * width);
    records_ = static_cast<int>(kept);
}

void DataRows::Clear()
{
    // Swapping, unlike clear, also gives the capacity back.
    decltype(values_)().swap(values_);
    records_ = 0;
    columns_ = 0;
}

void AllocDataTable(DataTable& table, const DataShape& shape)
{
    // Clamped as Allocate clamps, so the per-column arrays match rows.columns().
    const auto columns = static_cast<std::size_t>(shape.columns < 0 ? 0 : shape.columns);
    table.names.assign(columns, std::string());
    table.rows.Allocate(shape.records, shape.columns);
    table.low.assign(columns, 0.0f);
    table.high.assign(columns, 0.0f);
    table.minimum.assign(columns, 0.0f);
    table.maximum.assign(columns, 0.0f);
    table.defaultRoles.assign(columns, 0);
}

void SetContextsAndRoles(DataTable& table, int columns)
{
    for (int column = 0; column < columns; ++column) {
        table.low[column] = table.minimum[column];
        table.high[column] = table.maximum[column];
        // With columns 0 the loop does not run and no role is set.
        table.defaultRoles[column] = column == columns - 1 ? 1 : 0;
    }
}

void ComputeColumnRanges(DataTable& table, const DataShape& shape)
{
    // Stay inside what the table holds, whatever the shape says.
    int columns = std::min(shape.columns, table.rows.columns());
    for (const auto* array : {&table.low, &table.high, &table.minimum, &table.maximum})
        columns = std::min(columns, static_cast<int>(array->size()));
    columns = std::min(columns, static_cast<int>(table.defaultRoles.size()));
    // Records are also bounded by the rows actually held.
    const int records = std::min(shape.records, table.rows.size());
    for (int column = 0; column < columns; ++column) {
        // Zeroed first so that with no records the ranges stay 0.
        table.minimum[column] = 0.0f;
        table.maximum[column] = 0.0f;
    }
    if (records > 0) {
        // std::as_const selects the const operator[], which returns a read-only span.
        const std::span<const float> first = std::as_const(table.rows)[0];
        for (int column = 0; column < columns; ++column) {
            table.minimum[column] = first[column];
            table.maximum[column] = first[column];
        }
        for (int record = 1; record < records; ++record) {
            const std::span<const float> row = std::as_const(table.rows)[record];
            for (int column = 0; column < columns; ++column) {
                const float value = row[column];
                // A missing value (NaN, CSV tables only) compares false both
                // ways; one that stands first gives way to the first value.
                const float low = table.minimum[column];
                // low != low holds only for NaN. Column values NaN, 3, 1: the minimum starts NaN,
                // 3 replaces it through that test, then 1 < 3 gives 1. A later NaN compares false
                // and is skipped.
                if (value < low || low != low)
                    table.minimum[column] = value;
                const float high = table.maximum[column];
                if (value > high || high != high)
                    table.maximum[column] = value;
            }
        }
    }
    // Passes the clamped count, so the contexts never index past the shortest array.
    SetContextsAndRoles(table, columns);
}

void FreeDataTable(DataTable& table, const DataShape& /*shape*/)
{
    // Swapping with empty containers releases their memory; the shape is not used.
    std::vector<std::string>().swap(table.names);
    table.rows.Clear();
    std::vector<float>().swap(table.low);
    std::vector<float>().swap(table.high);
    std::vector<float>().swap(table.minimum);
    std::vector<float>().swap(table.maximum);
    std::vector<int>().swap(table.defaultRoles);
}

void WidenRanges(const float* low, const float* high, std::size_t width, float* minimum,
                 float* maximum, bool any)
{
    for (std::size_t column = 0; column < width; ++column) {
        // With any false the piece's own low and high are taken as they are. Otherwise the smaller
        // is kept, e.g. minimum 2 and low 1 give 1, and a NaN minimum is always replaced.
        if (!any || low[column] < minimum[column] || minimum[column] != minimum[column])
            minimum[column] = low[column];
        if (!any || high[column] > maximum[column] || maximum[column] != maximum[column])
            maximum[column] = high[column];
    }
}

// Whether the text and a table of `values` floats take at most half of the
