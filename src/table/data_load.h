#pragma once

// What loading a data table gives and takes.

#include <functional>

#include "table/data_table.h"

// What LoadDataTable made of a file.
enum class DataLoad {
    Ok,
    Unreadable, // the file cannot be read (ReadWholeFile failed)
    BadData,    // the scan refused the text, or it holds no record though one is required
    Refused,    // the caller's check of the shape said no; the table is left empty
    NoMemory,   // the text or the table does not fit in memory
};

struct CsvReport;

struct DataLoadOptions {
    // The column ranges start from the first record: most callers refuse a
    // table without one.
    bool requireRecords = true;
    // Asked with the shape of a well-formed table, never of a malformed one
    // (e.g. whether it fits in memory); false ends the load with
    // DataLoad::Refused and frees the table. A data file's table may be read
    // before asking when it is small beside the machine's memory; a larger one
    // is not allocated before the answer.
    std::function<bool(const DataShape&)> acceptShape;
    // Tables named .csv or .tsv: the delimiter (0 detects it; a .tsv file is
    // tab-separated), and where the reader's notes and faults go.
    char delimiter = 0;
    CsvReport* csvReport = nullptr;
};
