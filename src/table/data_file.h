#pragma once

// Loading a data table from a file: a .dat text (dat_format.h) or a CSV or TSV
// table (csv_reader.h), by the file's extension.
// Callers report an unreadable file as "Error opening file with data." and a
// refused text as "Error reading data".

#include <cstddef>
#include <string>

#include "table/data_load.h"
#include "table/data_table.h"

// Reads, scans and fills `table` from the data file at `path`, with its column
// ranges (a CSV or TSV table by its extension, see csv_reader.h). The text is released before
// returning. On any result but Ok the table is left empty; `shape` holds what the scan measured.
DataLoad LoadDataTable(const std::string& path, DataTable& table, DataShape& shape,
                       const DataLoadOptions& options = {});

// LoadDataTable's work on a data text already in memory: `length` bytes
// without a NUL, followed by one (as ReadWholeFile gives them). The CSV
// options are not used.
DataLoad LoadDataText(const char* text, std::size_t length, DataTable& table, DataShape& shape,
                      const DataLoadOptions& options = {});

// Why the data file at `path` was refused (DataLoad::Unreadable or BadData),
// in words for the person who has to mend it: the system's reason when it
// cannot be read (also "it is UTF-16 text"), the line, the column and the
// fault of a malformed table. Empty when no fault is found.
std::string DescribeDataFault(const std::string& path, char delimiter = 0);
