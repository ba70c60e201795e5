#pragma once

// The data format (.dat): a names line followed by one record per line, read
// into memory in one piece and parsed in place.
//
// Format summary:
//   - line ends are CR, LF, CR LF or LF CR; CR CR and LF LF are two line ends;
//   - a line whose first character is '#' is a comment, skipped anywhere;
//   - an empty line, or one holding only blanks and tabs, is skipped anywhere;
//   - the first other line holds the column names (whitespace-delimited tokens
//     of at most 99 bytes); it must not begin with a number;
//   - every later line is a record: one decimal number per column, each a whole
//     whitespace-delimited token; values beyond the column count are ignored.
//
// Usual calling order: LoadDataTable (data_file.h), which reads the file,
// counts its record lines, and fills a table with its column ranges while it
// checks every record; it reads a large file's records in pieces cut at line
// starts, on several threads (dat_reading.h). The steps one by one here:
// ScanDataFile (validates and measures), AllocDataTable, ReadDataTable,
// ComputeColumnRanges.

#include <string>
#include <vector>

#include "table/data_table.h"

// Scan results.
constexpr int kDataOk = 0;
constexpr int kDataBadNames = 1;  // no names line, or it begins with a number
constexpr int kDataBadRecord = 2; // a record is malformed (or the table is too large)

// The text after a UTF-8 byte order mark at its start (editors on some
// systems write one); `text` itself when it has none.
const char* SkipByteOrderMark(const char* text);

// Validates and measures the NUL-terminated `text` (a byte order mark at its
// start is skipped). Returns kDataOk (0),
// kDataBadNames (1) or kDataBadRecord (2). The shape is filled after 0 and
// after 2 (then describing the part scanned so far). A names line without
// records is valid with zero records; the column ranges need at least one.
int ScanDataFile(const char* text, DataShape& shape);

// Fills the names and the rows of an allocated table from a text that
// ScanDataFile accepted with these figures. Returns 0; returns 2 (and leaves
// the table partly filled) only if the text does not hold what the figures
// say, which cannot happen for the text the scan measured.
int ReadDataTable(const char* text, DataTable& table, int columns, int records, int namesLineIndex,
                  int firstRecordLineIndex);

// For readers that take a data text a block at a time (data_stream.h).
// The names of a text's names line, and where its records start: kDataOk, or
// the scan's kDataBadNames. `text` is NUL-terminated and holds the names line
// whole.
int ReadDataHead(const char* text, std::vector<std::string>& names, const char** recordsStart);

// Whether the start of a data text (NUL-terminated) already shows its names
// line refused: a name too long, a number first. False also when the start
// holds no names line yet.
bool DataHeadRefused(const char* text);

// The fault of a NUL-terminated data text the scan refused, walked line by
// line with the scan's own rules: the line, the column and what is wrong.
// Empty when no fault is found.
std::string DescribeDataText(const char* text);
