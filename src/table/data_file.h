#pragma once

// The data file: a names line followed by one record per line, read into
// memory in one piece and parsed in place.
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
// Usual calling order: LoadDataTable, which reads the file (ReadWholeFile),
// counts its record lines, and fills a table with its column ranges while it
// checks every record; it reads a large file's records in pieces cut at line
// starts, on several threads. The steps one by one: ScanDataFile (validates
// and measures), AllocDataTable, ReadDataTable, ComputeColumnRanges.
// Callers report an unreadable file as "Error opening file with data." and a
// refused text as "Error reading data".

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/large_allocation.h"

// Longest column name, in bytes; a names line with a longer name is refused.
constexpr int kMaxDataNameLength = 99;

// Scan results.
constexpr int kDataOk = 0;
constexpr int kDataBadNames = 1;  // no names line, or it begins with a number
constexpr int kDataBadRecord = 2; // a record is malformed (or the table is too large)

// The measured shape of a data file (the result of the scan).
struct DataShape {
    int columns = 0;              // number of names on the names line
    int records = 0;              // number of record lines
    int namesLineIndex = 0;       // 0-based line number of the names line
    int firstRecordLineIndex = 0; // 0-based line number of the first non-empty
                                  // line after the names line
};

// The values of all records in one block, row by row: rows[record][column].
// One allocation for the whole table keeps the memory at the size of the
// floats themselves, whatever the number of records.
class DataRows {
public:
    std::span<float> operator[](int record)
    {
        return {values_.data() + static_cast<std::size_t>(record) * columns_,
                static_cast<std::size_t>(columns_)};
    }
    std::span<const float> operator[](int record) const
    {
        return {values_.data() + static_cast<std::size_t>(record) * columns_,
                static_cast<std::size_t>(columns_)};
    }
    int size() const { return records_; } // number of records
    int columns() const { return columns_; }
    bool empty() const { return records_ == 0; }

    // Makes room for records x columns values, all 0.
    void Allocate(int records, int columns);
    // Makes room for records x columns values left unset, for a caller that
    // writes every one: a large table is then touched once, not twice.
    void AllocateForOverwrite(int records, int columns);
    // The same for a block that is read again and again: its memory is kept.
    void Reshape(int records, int columns);
    void Clear();
    // Keeps only the given columns (ascending indices), in place.
    void KeepColumns(std::span<const int> kept);
    // Keeps only the records whose flag is set, in order, in place.
    void KeepRecords(const std::vector<bool>& keep);

    float* data() { return values_.data(); }
    const float* data() const { return values_.data(); }

private:
    // Resizing leaves new values unset; assign still sets them.
    UnsetLargeVector<float> values_;
    int records_ = 0;
    int columns_ = 0;
};

// The table of one data file, owned by its caller.
struct DataTable {
    std::vector<std::string> names; // one per column
    DataRows rows;                  // one row of floats per record
    std::vector<float> low;         // context low end: the minimum, then the variable file's
    std::vector<float> high;        // context high end: the maximum, then the variable file's
    std::vector<float> minimum;     // column minimum over all records
    std::vector<float> maximum;     // column maximum over all records
    std::vector<int> defaultRoles;  // 0 for every column but the last, 1 for the last
};

// The text after a UTF-8 byte order mark at its start (editors on some
// systems write one); `text` itself when it has none.
const char* SkipByteOrderMark(const char* text);

// Validates and measures the NUL-terminated `text` (a byte order mark at its
// start is skipped). Returns kDataOk (0),
// kDataBadNames (1) or kDataBadRecord (2). The shape is filled after 0 and
// after 2 (then describing the part scanned so far). A names line without
// records is valid with zero records; the column ranges need at least one.
int ScanDataFile(const char* text, DataShape& shape);

// Sizes every array of `table` for `shape` (rows zero-filled).
void AllocDataTable(DataTable& table, const DataShape& shape);

// Fills the names and the rows of an allocated table from a text that
// ScanDataFile accepted with these figures. Returns 0; returns 2 (and leaves
// the table partly filled) only if the text does not hold what the figures
// say, which cannot happen for the text the scan measured.
int ReadDataTable(const char* text, DataTable& table, int columns, int records, int namesLineIndex,
                  int firstRecordLineIndex);

// Fills minimum, maximum, low (= minimum), high (= maximum) and the default
// roles. With zero records the four ranges are 0.
void ComputeColumnRanges(DataTable& table, const DataShape& shape);

// Releases everything the table holds.
void FreeDataTable(DataTable& table, const DataShape& shape);

// Reads one value of the data format: optional sign, digits with an optional
// '.' and fraction (at least one digit in all), optional exponent. The number
// must fill the range [first, last) exactly and fit a float. Exposed for the
// readers that share the format.
bool ParseDataValue(const char* first, const char* last, float& value);

// Reads the longest decimal number of the data format at the start of the
// NUL-terminated `text` (no whitespace is skipped). Returns the end of the
// number, or nullptr when none starts there or it does not fit a float.
const char* ReadDataNumber(const char* text, float& value);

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

// For readers that take a data text a block at a time (data_stream.h).
// The names of a text's names line, and where its records start: kDataOk, or
// the scan's kDataBadNames. `text` is NUL-terminated and holds the names line
// whole.
int ReadDataHead(const char* text, std::vector<std::string>& names, const char** recordsStart);

// Whether the start of a data text (NUL-terminated) already shows its names
// line refused: a name too long, a number first. False also when the start
// holds no names line yet.
bool DataHeadRefused(const char* text);

// Reads the record lines of [first, last) (whole lines, a NUL at `last`) into
// `rows`, sized here for its columns, on several threads, every record checked
// as LoadDataTable checks it, and widens the column ranges `minimum` and
// `maximum` by them in record order (`any`: whether they hold a record's
// values already; it turns true with the first). False at a malformed record
// or a NUL byte.
bool ReadRecordLines(const char* first, const char* last, DataRows& rows, float* minimum,
                     float* maximum, bool& any);

// Why the data file at `path` was refused (DataLoad::Unreadable or BadData),
// in words for the person who has to mend it: the system's reason when it
// cannot be read (also "it is UTF-16 text"), the line, the column and the
// fault of a malformed table. Empty when no fault is found.
std::string DescribeDataFault(const std::string& path, char delimiter = 0);
