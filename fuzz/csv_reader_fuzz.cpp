// The CSV reader over arbitrary bytes, under each delimiter and with
// detection: no crash, no read outside the text, and a table that holds what
// the reader promises.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "table/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy: any read past the end is caught.
    const auto bytes = std::make_unique<char[]>(size == 0 ? 1 : size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(data[i]);
    const std::string_view text(bytes.get(), size);
    for (const char delimiter : {'\0', ',', ';', '\t'}) {
        DataTable table;
        CsvReport report;
        if (!ReadCsvTable(text, CsvOptions{delimiter}, table, report)) {
            if (report.error.empty() || !table.names.empty() || table.rows.size() != 0)
                std::abort();
            continue;
        }
        const auto columns = table.names.size();
        if (columns == 0 || table.rows.columns() != static_cast<int>(columns) ||
            table.low.size() != columns)
            std::abort();
        for (const std::string& name : table.names)
            if (name.empty() || name.size() > static_cast<std::size_t>(kMaxDataNameLength) ||
                name.find_first_of(" \t\r\n") != std::string::npos)
                std::abort();
        long long missing = 0;
        for (int record = 0; record < table.rows.size(); ++record)
            for (const float value : table.rows[record]) {
                if (IsMissingValue(value))
                    ++missing;
                else if (!std::isfinite(value))
                    std::abort();
            }
        if (missing != report.missingValues)
            std::abort();
        if (delimiter != '\0' && report.delimiter != delimiter)
            std::abort();
    }
    return 0;
}
