// The data file scan and read over arbitrary bytes: no crash, the read always
// agrees with what the scan accepted, and the load (which counts the record
// lines and checks every record as it reads it) ends as the steps one by one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "table/dat_format.h"
#include "table/data_file.h"

namespace {

// Two shapes match when the columns, records and both line indices are all equal.
bool SameShape(const DataShape& a, const DataShape& b)
{
    return a.columns == b.columns && a.records == b.records &&
           a.namesLineIndex == b.namesLineIndex && a.firstRecordLineIndex == b.firstRecordLineIndex;
}

bool SameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    // The sizes are compared first so memcmp stays within both vectors. Comparing bytes is
    // stricter than ==: it also separates +0 from -0 and different NaN patterns.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader works on a NUL-terminated text; a NUL inside ends it early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataShape shape;
    // The scan may only report success, bad names or a bad record. Any other code fails the run.
    const int result = ScanDataFile(text.c_str(), shape);
    if (result != kDataOk && result != kDataBadNames && result != kDataBadRecord)
        std::abort();

    DataTable loaded;
    DataShape loadedShape;
    // The length is taken with strlen, so the load sees the same text as the scan, ending at the
    // first NUL.
    const DataLoad load =
        LoadDataText(text.c_str(), std::strlen(text.c_str()), loaded, loadedShape);
    // The load must report the scan's shape whether or not it succeeds.
    if (!SameShape(shape, loadedShape))
        std::abort();
    // Loading succeeds exactly when the scan accepted the text and found at least one record. A
    // text with a names line but no records scans as kDataOk and still loads as BadData.
    if (load != (result == kDataOk && shape.records > 0 ? DataLoad::Ok : DataLoad::BadData))
        std::abort();
    // A failed load must leave the table without names or rows.
    if (load != DataLoad::Ok && (!loaded.names.empty() || !loaded.rows.empty()))
        std::abort();
    if (result != kDataOk)
        return 0;
    // An accepted scan has at least one column, a names line, and its first record after that
    // line.
    if (shape.columns < 1 || shape.records < 0 || shape.namesLineIndex < 0 ||
        shape.firstRecordLineIndex <= shape.namesLineIndex)
        std::abort();

    DataTable table;
    // The stepwise path must run in this order: allocate, read, compute ranges, then free with the
    // same shape.
    AllocDataTable(table, shape);
    if (ReadDataTable(text.c_str(), table, shape.columns, shape.records, shape.namesLineIndex,
                      shape.firstRecordLineIndex) != kDataOk)
        std::abort();
    ComputeColumnRanges(table, shape);
    for (const std::string& name : table.names)
        if (name.empty() || name.size() > static_cast<std::size_t>(kMaxDataNameLength))
            std::abort();
    for (int record = 0; record < table.rows.size(); ++record)
        for (float value : table.rows[record])
            if (!std::isfinite(value))
                std::abort();
    // The test is written as !(min <= max) so a NaN range fails as well.
    for (int column = 0; column < shape.columns; ++column)
        if (shape.records > 0 && !(table.minimum[column] <= table.maximum[column]))
            std::abort();
    if (load == DataLoad::Ok) {
        // The count is widened before multiplying, so many records times many columns cannot
        // overflow an int.
        const std::size_t values = static_cast<std::size_t>(shape.records) * shape.columns;
        if (loaded.names != table.names || loaded.rows.size() != table.rows.size() ||
            std::memcmp(loaded.rows.data(), table.rows.data(), values * sizeof(float)) != 0 ||
            !SameFloats(loaded.minimum, table.minimum) ||
            !SameFloats(loaded.maximum, table.maximum) || !SameFloats(loaded.low, table.low) ||
            !SameFloats(loaded.high, table.high) || loaded.defaultRoles != table.defaultRoles)
            std::abort();
    }
    FreeDataTable(table, shape);
    return 0;
}
