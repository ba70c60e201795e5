#pragma once

// Reading the records of a data text into a table on several threads, in
// pieces cut at line starts.

#include <cstddef>

#include "table/data_load.h"
#include "table/data_table.h"

// Reads a data text of `length` bytes (a NUL after them) into `table` with
// its column ranges, the pieces of its records on several threads. A first
// pass only counts the record lines of every piece; then each piece parses and
// checks its records straight into its rows. The first malformed record in
// record order decides, and the shape is then that of a scan on one thread.
//
// The caller's check of the shape (acceptShape) only ever sees a well-formed
// table, as when every record was checked before asking: it is asked after
// the read. A table it may refuse for its size is not read first, though:
// when the text and the table are a large share of the memory, or the table
// cannot be allocated, every record is checked and the caller asked before
// the table is allocated.
DataLoad FillDataTable(const char* text, std::size_t length, DataTable& table, DataShape& shape,
                       const DataLoadOptions& options);

// Reads the record lines of [first, last) (whole lines, a NUL at `last`) into
// `rows`, sized here for its columns, on several threads, every record checked
// as LoadDataTable checks it, and widens the column ranges `minimum` and
// `maximum` by them in record order (`any`: whether they hold a record's
// values already; it turns true with the first). False at a malformed record
// or a NUL byte.
bool ReadRecordLines(const char* first, const char* last, DataRows& rows, float* minimum,
                     float* maximum, bool& any);
