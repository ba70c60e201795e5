#pragma once

// Comma-, semicolon- and tab-separated tables (RFC 4180 and its usual
// variants) read into the same DataTable as the data format.
//
//   - the first line that is not blank holds the column names; a UTF-8 byte
//     order mark and lines that begin with "#" (a source or licence note)
//     before it are skipped; lines end with LF, CR LF or CR;
//   - the delimiter is given, or detected from the first lines: the one of
//     comma, semicolon and tab that splits the names line and the records
//     alike into the most fields;
//   - a field may be quoted: delimiters and line breaks inside the quotes
//     belong to it, and "" stands for one quote;
//   - a field that is empty, NA, NaN, null or ? (any letter case) is a
//     missing value: it is stored as a quiet NaN, never as a number;
//   - with the semicolon as delimiter a number may use a decimal comma
//     (1,5), as spreadsheets in many locales write it;
//   - a column holding any other text is left out of the table, as is a
//     column without a single value; the report names both kinds;
//   - in a name, every run of blanks or control characters becomes one "_"
//     (leading and trailing ones are dropped): the variable file and the rule
//     base files take a name as one word;
//   - unbalanced quotes, a record with more or fewer fields than the names
//     line and a number beyond the float range are faults: nothing is read
//     and the report says what and on which line.

#include <string>
#include <string_view>
#include <vector>

#include "table/data_table.h"

struct CsvOptions {
    char delimiter = 0; // ',', ';' or '\t'; 0 detects it
};

// A column left out of the table.
struct CsvDroppedColumn {
    std::string name;
    int line = 0;      // the first line with text in it (0 for a column without values)
    std::string value; // that text, cut to 40 bytes
};

struct CsvReport {
    char delimiter = ',';                       // the delimiter used
    bool decimalComma = false;                  // some number had a decimal comma
    std::vector<CsvDroppedColumn> textColumns;  // left out: they hold text
    std::vector<CsvDroppedColumn> emptyColumns; // left out: no value at all
    long long missingValues = 0;                // missing values kept in the table (NaN)
    int errorLine = 0;                          // 1-based line of a fault; 0 when none
    std::string error;                          // the fault, without its line
};

// Whether a stored value marks a missing one.
inline bool IsMissingValue(float value)
{
    return value != value;
}

// Reads `text` (any bytes; it need not end in NUL) into `table`: the names
// and the rows of the kept columns, in file order; the ranges and roles are
// left to ComputeColumnRanges. Returns false on a fault (report.error and
// report.errorLine say which; the table is then left empty).
bool ReadCsvTable(std::string_view text, const CsvOptions& options, DataTable& table,
                  CsvReport& report);

// Whether `head`, the start of a table (the whole of it when `whole`),
// already shows the fault that ReadCsvTable would report for the whole
// text: a column name longer than the limit, which the rest cannot mend. A
// name of hundreds of megabytes is then refused without reading it whole.
// Fills the report as ReadCsvTable would. The head may be condensed.
bool CsvHeadRefused(std::string_view head, bool whole, const CsvOptions& options,
                    CsvReport& report);

// `text` with every run of bytes that only lengthen a name or a value cut to
// a little over twice the longest name: lines, fields, quotes and the
// delimiter detection read alike, and a name too long stays too long. `run`
// carries the length of the run from one piece of a text to the next (0 at
// its start).
std::string CondensedText(std::string_view text, std::size_t& run);

// The one-line form of a fault: "line 7: 3 fields where the names line has 4".
std::string CsvErrorText(const CsvReport& report);

// Whether a path names a table of this kind (.csv or .tsv, any letter case);
// .tsv files are tab-separated unless a delimiter is given.
bool IsCsvPath(std::string_view path);
bool IsTsvPath(std::string_view path);
