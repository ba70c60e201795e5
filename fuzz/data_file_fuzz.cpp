// The data file scan and read over arbitrary bytes: no crash, and the read
// always agrees with what the scan accepted.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "table/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader works on a NUL-terminated text; a NUL inside ends it early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataShape shape;
    const int result = ScanDataFile(text.c_str(), shape);
    if (result != kDataOk && result != kDataBadNames && result != kDataBadRecord)
        std::abort();
    if (result != kDataOk)
        return 0;
    if (shape.columns < 1 || shape.records < 0 || shape.namesLineIndex < 0 ||
        shape.firstRecordLineIndex <= shape.namesLineIndex)
        std::abort();

    DataTable table;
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
    for (int column = 0; column < shape.columns; ++column)
        if (shape.records > 0 && !(table.minimum[column] <= table.maximum[column]))
            std::abort();
    FreeDataTable(table, shape);
    return 0;
}
