#pragma once

// A Linguistic run's records taken straight from a data file whose contexts
// the variable file gives: the file is read a block at a time and every
// block is labelled as it arrives, so neither the text nor the values are
// ever held whole; only the records' base grows. Anything this route cannot
// take exactly as the whole read would (a CSV table, a fault, a variable
// file that does not give every context) is left to the whole read, which
// then says what it says today.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mining/mining_host.h"
#include "table/data_file.h"

class CRuleBase;

struct StreamedRecords {
    DataTable table; // names, ranges, contexts and default roles; no rows
    DataShape shape;
    std::unique_ptr<CRuleBase> base; // the records, as FillDataRuleBase fills them
};

enum class StreamedRead {
    Filled,   // `records` holds the run's records
    Stopped,  // the host asked to stop; nothing is left behind
    Declined, // read the file whole instead
};

// Reads and labels the records of `dataPath` over the contexts of `varPath`
// (rangeCode as FillDataRuleBase takes it). Declined as well when the run
// would end at a check before its records are used: a longest condition
// beyond the antecedents, a context with equal ends, no record.
StreamedRead StreamRecords(MiningHost& host, const std::string& dataPath,
                           const std::string& varPath, int rangeCode, int maxLength,
                           StreamedRecords& records);

// Columns of doubles held in memory (a DataFrame's, say), each read through
// its stride; their values become floats as a data file's do.
struct ValueColumns {
    std::vector<std::string> names;
    std::vector<const double*> data;
    std::vector<std::ptrdiff_t> strides; // in values
    std::size_t records = 0;
};

// StreamRecords for columns in memory: converted and labelled a block at a
// time, so that no table of every value is made. Declined as well when a
// value is missing (the whole table leaves its record out).
StreamedRead LabelValueColumns(MiningHost& host, const ValueColumns& columns,
                               const std::string& varPath, int rangeCode, int maxLength,
                               StreamedRecords& records);

// The whole table of the columns, with its ranges, as LoadDataTable fills a
// data file's.
void FillTableFromColumns(const ValueColumns& columns, DataTable& table);
