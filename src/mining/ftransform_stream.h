#pragma once

// An F-transform run's records taken straight from a data file whose
// contexts are known (the variable file gives those of the selected columns,
// or a first pass finds the column ranges they are read over): the file is
// read a block at a time and every record is learned as it arrives, so the
// text is never held whole. The cells' quality sums need the records twice
// more, in the same order: the selected columns' values are kept while they
// take at most 1.5 bytes a cell of the file and a fixed allowance, otherwise
// the file is read again. Anything this route cannot take exactly as the whole read would (a
// CSV table, a pipe, a fault, a check that ends the run, a file that changes
// between its readings) is left to the whole read, which then says what it
// says today.

#include <string>
#include <vector>

#include "mining/ftransform_work.h"
#include "mining/mining_host.h"
#include "mining/params.h"
#include "mining/streamed_records.h"
#include "table/data_table.h"

struct StreamedFTransform {
    StreamedFTransform() : work(table) {}
    StreamedFTransform(const StreamedFTransform&) = delete;
    StreamedFTransform& operator=(const StreamedFTransform&) = delete;

    // Bytes the records may take beyond 1.5 a cell of the file (the kept
    // values, the held approximations): a small table keeps its values
    // however few its columns.
    long long allowance = 64LL << 20;

    DataTable table; // names, ranges and contexts; no rows
    DataShape shape;
    std::vector<int> roles; // as the variable file gives them
    FTransformWork work;    // learned, with the cells' quality sums
};

// Reads and learns the records of `dataPath` with the roles and contexts of
// `varPath`. Filled: `run` is ready for FinishFTransform.
StreamedRead StreamFTransform(MiningHost& host, const std::string& dataPath,
                              const std::string& varPath, const CheckedParams& params,
                              StreamedFTransform& run);
