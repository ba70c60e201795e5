#include "table/data_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include <fast_float/fast_float.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/parallel.h"
#include "platform/whole_file.h"
#include "table/csv_reader.h"

namespace {

// Byte classes of the format. Everything that is not a separator belongs to a
// token (names may hold any byte above 32, including bytes of 128 and above).
enum : unsigned char { kToken = 0, kBlank = 1, kLineEnd = 2, kEnd = 3 };

struct CharClasses {
    unsigned char of[256];
    constexpr CharClasses() : of{}
    {
        of[0] = kEnd;
        of[static_cast<unsigned char>(' ')] = kBlank;
        of[static_cast<unsigned char>('\t')] = kBlank;
        of[static_cast<unsigned char>('\r')] = kLineEnd;
        of[static_cast<unsigned char>('\n')] = kLineEnd;
    }
};
constexpr CharClasses kClasses;

inline unsigned char ClassOf(char c)
{
    return kClasses.of[static_cast<unsigned char>(c)];
}
inline bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline bool IsTokenChar(char c)
{
    return ClassOf(c) == kToken;
}
inline bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// CR LF and LF CR are one line end; CR CR and LF LF are two.
inline void SkipLineEnd(const char*& p)
{
    if (IsLineEnd(*p)) {
        const char first = *p++;
        if (IsLineEnd(*p) && *p != first)
            ++p;
    }
}

inline void NextLine(const char*& p)
{
    while (ClassOf(*p) < kLineEnd)
        ++p;
    SkipLineEnd(p);
}

inline void SkipBlanks(const char*& p)
{
    while (IsBlank(*p))
        ++p;
}

inline void SkipToken(const char*& p)
{
    while (IsTokenChar(*p))
        ++p;
}

// A line of nothing but blanks and tabs counts as empty: editors leave such
// lines behind, most often at the end of a file.
inline bool IsEmptyLine(const char* p)
{
    SkipBlanks(p);
    return IsLineEnd(*p) || *p == '\0';
}

inline bool IsSkippedLine(const char* p)
{
    return *p == '#' || IsEmptyLine(p);
}

// Converts a matched number: read as a double, then narrowed to float. Refuses
// values beyond the float range, which would otherwise become infinities.
bool ConvertDecimal(const char* first, const char* end, float& value)
{
    if (*first == '+')
        ++first;
    double number = 0.0;
    const auto result = fast_float::from_chars(first, end, number);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    // Halfway between the largest float and the next power of two: everything
    // below rounds to a finite float.
    if (!(std::fabs(number) < 0x1.ffffffp127))
        return false;
    value = static_cast<float>(number);
    return true;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the longest decimal number at p: optional sign, digits with an
// optional '.' and fraction (at least one digit in all), optional exponent.
// Returns its end, or nullptr when no number starts there or it does not fit
// a float. With NeedValue false only the syntax and the range are checked.
//
// Values are the correctly rounded double narrowed to float. Short numbers,
// the usual case, take the exact path: a mantissa of at most 2^53 scaled by
// at most 10^22 is exact in both factors, so one multiplication or division
// rounds correctly. Everything else goes to the general conversion.
template <bool Bounded, bool NeedValue>
const char* ParseDecimal(const char* p, const char* last, float& value)
{
    auto inside = [last](const char* q) { return !Bounded || q < last; };
    const char* const start = p;
    bool negative = false;
    if (inside(p) && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0; // wraps for more than 19 digits; then unused
    const char* digits = p;
    while (inside(p) && IsDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    const auto integerDigits = p - digits;
    decltype(p - digits) fractionDigits = 0;
    if (inside(p) && *p == '.') {
        const char* fraction = ++p;
        while (inside(p) && IsDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        fractionDigits = p - fraction;
    }
    if (integerDigits + fractionDigits == 0)
        return nullptr;

    bool hasExponent = false;
    int exponent = 0;
    if (inside(p) && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (inside(q) && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (inside(q) && IsDigit(*q)) {
            while (inside(q) && IsDigit(*q)) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (negativeExponent)
                exponent = -exponent;
            hasExponent = true;
            p = q;
        }
    }

    if (!NeedValue) {
        // Without an exponent, 38 integer digits stay below the float maximum.
        if (!hasExponent && integerDigits <= 38)
            return p;
        float ignored;
        return ConvertDecimal(start, p, ignored) ? p : nullptr;
    }
    if (integerDigits + fractionDigits <= 19 && mantissa <= (std::uint64_t{1} << 53)) {
        const auto scale = static_cast<long long>(exponent) - fractionDigits;
        if (scale >= -22 && scale <= 22) {
            double number = static_cast<double>(mantissa);
            if (scale < 0)
                number = number / kPowersOfTen[-scale];
            else
                number = number * kPowersOfTen[scale];
            // At most 2^53 * 10^22, far below the float maximum.
            value = static_cast<float>(negative ? -number : number);
            return p;
        }
    }
    return ConvertDecimal(start, p, value) ? p : nullptr;
}

// Whether a number can be read at p (after the names line's leading
// whitespace): a sign, then a digit or '.' and a digit.
bool StartsWithNumber(const char* p)
{
    if (*p == '+' || *p == '-')
        ++p;
    return IsDigit(*p) || (*p == '.' && IsDigit(p[1]));
}

void FillShape(DataShape& shape, int columns, int records, int namesLine, int firstRecordLine)
{
    shape.columns = columns;
    shape.records = records;
    shape.namesLineIndex = namesLine;
    shape.firstRecordLineIndex = firstRecordLine;
}

} // namespace

void DataRows::Allocate(int records, int columns)
{
    records_ = records < 0 ? 0 : records;
    columns_ = columns < 0 ? 0 : columns;
    values_.assign(static_cast<std::size_t>(records_) * static_cast<std::size_t>(columns_), 0.0f);
}

void DataRows::AllocateForOverwrite(int records, int columns)
{
    records_ = records < 0 ? 0 : records;
    columns_ = columns < 0 ? 0 : columns;
    decltype(values_)().swap(values_); // no copy of the old values on growth
    values_.resize(static_cast<std::size_t>(records_) * static_cast<std::size_t>(columns_));
}

void DataRows::Reshape(int records, int columns)
{
    records_ = records < 0 ? 0 : records;
    columns_ = columns < 0 ? 0 : columns;
    values_.resize(static_cast<std::size_t>(records_) * static_cast<std::size_t>(columns_));
}

void DataRows::KeepColumns(std::span<const int> kept)
{
    // Rows only shrink, so every value moves to a place at or before its own.
    const auto width = static_cast<std::size_t>(columns_);
    const std::size_t keptWidth = kept.size();
    for (std::size_t record = 0; record < static_cast<std::size_t>(records_); ++record)
        for (std::size_t k = 0; k < keptWidth; ++k)
            values_[record * keptWidth + k] =
                values_[record * width + static_cast<std::size_t>(kept[k])];
    values_.resize(static_cast<std::size_t>(records_) * keptWidth);
    columns_ = static_cast<int>(keptWidth);
}

void DataRows::KeepRecords(const std::vector<bool>& keep)
{
    const auto width = static_cast<std::size_t>(columns_);
    std::size_t kept = 0;
    for (std::size_t record = 0; record < static_cast<std::size_t>(records_); ++record) {
        if (record >= keep.size() || !keep[record])
            continue;
        if (kept != record)
            std::copy_n(values_.begin() + static_cast<std::ptrdiff_t>(record * width), width,
                        values_.begin() + static_cast<std::ptrdiff_t>(kept * width));
        ++kept;
    }
    values_.resize(kept * width);
    records_ = static_cast<int>(kept);
}

void DataRows::Clear()
{
    decltype(values_)().swap(values_);
    records_ = 0;
    columns_ = 0;
}

const char* SkipByteOrderMark(const char* text)
{
    return std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
}

namespace {

// Records in [p, last) (last nullptr: up to the text's NUL): every field one
// whole token that is a number; the rest of the line is ignored. Counts them
// into `records`; false at the first malformed one (or too many).
bool ScanRecords(const char* p, const char* last, int columns, int& records)
{
    records = 0;
    while (p != last && *p != '\0') {
        if (IsSkippedLine(p)) {
            NextLine(p);
            continue;
        }
        SkipBlanks(p);
        for (int column = 0; column < columns; ++column) {
            float value;
            const char* end = ParseDecimal<false, false>(p, nullptr, value);
            if (end == nullptr || IsTokenChar(*end))
                return false;
            p = end;
            SkipBlanks(p);
        }
        if (records == INT_MAX)
            return false;
        ++records;
        NextLine(p);
    }
    return true;
}

// First line end (CR or LF) in [p, last), or last. Eight bytes at a time:
// the whole file passes through here once.
inline const char* FindLineEnd(const char* p, const char* last)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighs = 0x8080808080808080u;
        while (last - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t lf = word ^ (kOnes * '\n');
            const std::uint64_t cr = word ^ (kOnes * '\r');
            // Marks the zero bytes; a mark above the lowest may be false,
            // the lowest never is.
            const std::uint64_t ends =
                ((lf - kOnes) & ~lf & kHighs) | ((cr - kOnes) & ~cr & kHighs);
            if (ends != 0)
                return p + (std::countr_zero(ends) >> 3);
            p += 8;
        }
    }
    while (p != last && !IsLineEnd(*p))
        ++p;
    return p;
}

// The number of record lines in [p, last), which starts at a line start and
// holds no NUL: every line but the skipped ones, as ScanRecords counts them
// when all are well formed. Looks at the start of each line only.
long long CountRecordLines(const char* p, const char* last)
{
    long long lines = 0;
    while (p != last) {
        if (!IsSkippedLine(p))
            ++lines;
        p = FindLineEnd(p, last);
        SkipLineEnd(p);
    }
    return lines;
}

// Reads the records from p on (up to `last`, or the text's NUL when last is
// nullptr) into consecutive rows from `row` on, at most `room` of them, and
// checks each as ScanRecords does; moves p past them. Returns the number
// read; `whole` turns false at a malformed record, which ends the read. With
// Ranges, `low` and `high` get the column minima and maxima of the records
// read, the first one's values standing on ties (unset when none was read).
// Values read are never NaN, so plain comparisons give what
// ComputeColumnRanges gives.
template <bool Ranges>
int ReadRecordsInto(const char*& p, const char* last, float* row, int room, int columns, float* low,
                    float* high, bool& whole)
{
    whole = true;
    int read = 0;
    while (p != last && *p != '\0') {
        if (IsSkippedLine(p)) {
            NextLine(p);
            continue;
        }
        if (read == room)
            break;
        SkipBlanks(p);
        for (int column = 0; column < columns; ++column) {
            const char* end = ParseDecimal<false, true>(p, nullptr, row[column]);
            if (end == nullptr || IsTokenChar(*end)) {
                whole = false;
                return read;
            }
            p = end;
            SkipBlanks(p);
        }
        if constexpr (Ranges) {
            if (read == 0) {
                std::copy_n(row, columns, low);
                std::copy_n(row, columns, high);
            } else {
                for (int column = 0; column < columns; ++column) {
                    const float value = row[column];
                    low[column] = value < low[column] ? value : low[column];
                    high[column] = value > high[column] ? value : high[column];
                }
            }
        }
        ++read;
        row += columns;
        NextLine(p);
    }
    return read;
}

// The names line and what leads up to the first record line: the shape with
// zero records, and where the records start.
int ScanDataHead(const char* text, DataShape& shape, const char** recordsStart)
{
    const char* p = SkipByteOrderMark(text);
    int line = 0;

    // Comment and empty lines before the names line.
    while (*p != '\0' && IsSkippedLine(p)) {
        if (line == INT_MAX)
            break;
        NextLine(p);
        ++line;
    }
    if (*p == '\0' || line == INT_MAX) {
        FillShape(shape, 0, 0, line, line);
        return kDataBadNames;
    }
    const int namesLine = line;

    // The names line: count its tokens, each at most kMaxDataNameLength bytes.
    const char* q = p;
    SkipBlanks(q);
    if (StartsWithNumber(q)) {
        FillShape(shape, 0, 0, namesLine, namesLine);
        return kDataBadNames;
    }
    int columns = 0;
    while (IsTokenChar(*q)) {
        const char* start = q;
        SkipToken(q);
        if (q - start > kMaxDataNameLength || columns == INT_MAX) {
            FillShape(shape, columns, 0, namesLine, namesLine);
            return kDataBadNames;
        }
        ++columns;
        SkipBlanks(q);
    }
    NextLine(p);
    ++line;

    // Empty lines after the names line lead up to the first record line.
    while (*p != '\0' && IsEmptyLine(p) && line < INT_MAX) {
        NextLine(p);
        ++line;
    }
    FillShape(shape, columns, 0, namesLine, line);
    if (recordsStart != nullptr)
        *recordsStart = p;
    return kDataOk;
}

// Moves p from the start of the text to the start of line `index`.
void SkipLines(const char*& p, int index)
{
    for (int line = 0; line < index && *p != '\0'; ++line)
        NextLine(p);
}

// Reads `columns` names from the names line at p; moves p past them.
bool ReadNames(const char*& p, std::vector<std::string>& names, int columns)
{
    SkipBlanks(p);
    for (int column = 0; column < columns; ++column) {
        const char* start = p;
        SkipToken(p);
        if (p == start)
            return false;
        names[static_cast<std::size_t>(column)].assign(start, p);
        SkipBlanks(p);
    }
    return true;
}

} // namespace

int ScanDataFile(const char* text, DataShape& shape)
{
    const char* p = nullptr;
    if (const int result = ScanDataHead(text, shape, &p); result != kDataOk)
        return result;
    const bool whole = ScanRecords(p, nullptr, shape.columns, shape.records);
    return whole ? kDataOk : kDataBadRecord;
}

void AllocDataTable(DataTable& table, const DataShape& shape)
{
    const auto columns = static_cast<std::size_t>(shape.columns < 0 ? 0 : shape.columns);
    table.names.assign(columns, std::string());
    table.rows.Allocate(shape.records, shape.columns);
    table.low.assign(columns, 0.0f);
    table.high.assign(columns, 0.0f);
    table.minimum.assign(columns, 0.0f);
    table.maximum.assign(columns, 0.0f);
    table.defaultRoles.assign(columns, 0);
}

int ReadDataTable(const char* text, DataTable& table, int columns, int records, int namesLineIndex,
                  int firstRecordLineIndex)
{
    if (columns < 0 || records < 0 || table.names.size() < static_cast<std::size_t>(columns) ||
        table.rows.size() != records || table.rows.columns() != columns)
        return kDataBadRecord;

    const char* p = SkipByteOrderMark(text);
    SkipLines(p, namesLineIndex);
    if (!ReadNames(p, table.names, columns))
        return kDataBadRecord;

    for (int line = namesLineIndex; line < firstRecordLineIndex && *p != '\0'; ++line)
        NextLine(p);

    bool whole = true;
    const int read = ReadRecordsInto<false>(p, nullptr, table.rows.data(), records, columns,
                                            nullptr, nullptr, whole);
    return whole && read == records ? kDataOk : kDataBadRecord;
}

namespace {

// The contexts start as the column ranges; the last column is the succedent.
void SetContextsAndRoles(DataTable& table, int columns)
{
    for (int column = 0; column < columns; ++column) {
        table.low[column] = table.minimum[column];
        table.high[column] = table.maximum[column];
        table.defaultRoles[column] = column == columns - 1 ? 1 : 0;
    }
}

} // namespace

void ComputeColumnRanges(DataTable& table, const DataShape& shape)
{
    // Stay inside what the table holds, whatever the shape says.
    int columns = std::min(shape.columns, table.rows.columns());
    for (const auto* array : {&table.low, &table.high, &table.minimum, &table.maximum})
        columns = std::min(columns, static_cast<int>(array->size()));
    columns = std::min(columns, static_cast<int>(table.defaultRoles.size()));
    const int records = std::min(shape.records, table.rows.size());
    for (int column = 0; column < columns; ++column) {
        table.minimum[column] = 0.0f;
        table.maximum[column] = 0.0f;
    }
    if (records > 0) {
        const std::span<const float> first = std::as_const(table.rows)[0];
        for (int column = 0; column < columns; ++column) {
            table.minimum[column] = first[column];
            table.maximum[column] = first[column];
        }
        for (int record = 1; record < records; ++record) {
            const std::span<const float> row = std::as_const(table.rows)[record];
            for (int column = 0; column < columns; ++column) {
                const float value = row[column];
                // A missing value (NaN, CSV tables only) compares false both
                // ways; one that stands first gives way to the first value.
                const float low = table.minimum[column];
                if (value < low || low != low)
                    table.minimum[column] = value;
                const float high = table.maximum[column];
                if (value > high || high != high)
                    table.maximum[column] = value;
            }
        }
    }
    SetContextsAndRoles(table, columns);
}

void FreeDataTable(DataTable& table, const DataShape& /*shape*/)
{
    std::vector<std::string>().swap(table.names);
    table.rows.Clear();
    std::vector<float>().swap(table.low);
    std::vector<float>().swap(table.high);
    std::vector<float>().swap(table.minimum);
    std::vector<float>().swap(table.maximum);
    std::vector<int>().swap(table.defaultRoles);
}

bool ParseDataValue(const char* first, const char* last, float& value)
{
    if (first >= last)
        return false;
    float parsed = 0.0f;
    if (ParseDecimal<true, true>(first, last, parsed) != last)
        return false;
    value = parsed;
    return true;
}

const char* ReadDataNumber(const char* text, float& value)
{
    return ParseDecimal<false, true>(text, nullptr, value);
}

namespace {

DataLoad ReadDataText(LargeBuffer& text, const std::string& path, std::size_t* length = nullptr)
{
    switch (ReadWholeFileQuietly(text, path, length)) {
    case WholeFileRead::Ok:
        return DataLoad::Ok;
    case WholeFileRead::Unreadable:
        return DataLoad::Unreadable;
    case WholeFileRead::NoMemory:
        break;
    }
    return DataLoad::NoMemory;
}

// Record texts of fewer bytes are read on one thread. Larger ones are cut
// into pieces of at least this size, a few per thread, so that a thread held
// up by a busy core delays the read by a small share only.
constexpr std::size_t kMinPieceBytes = std::size_t{64} << 10;

struct RecordPiece {
    const char* first = nullptr;
    const char* last = nullptr;
    long long lines = 0; // its record lines
    int firstRecord = 0; // index of its first record in the table
    int records = 0;     // well-formed records up to the first malformed one
    bool whole = true;   // all its records are well formed
};

// Cuts the records part [first, last) into pieces of about equal size, each
// of whole lines: a cut goes only right after a whole run of line end
// characters, where a line starts however its CR and LF pair up.
std::vector<RecordPiece> CutAtLineStarts(const char* first, const char* last)
{
    const auto bytes = static_cast<std::size_t>(last - first);
    const auto threads = static_cast<std::size_t>(WorkerThreads());
    const std::size_t wanted = threads <= 1 ? 1 : std::min(threads * 4, bytes / kMinPieceBytes);
    std::vector<RecordPiece> pieces;
    const char* start = first;
    for (std::size_t i = 1; i < wanted; ++i) {
        // At least kMinPieceBytes past `first`: cut[-1] is inside the text.
        const char* cut = std::max(start, first + bytes / wanted * i);
        while (cut < last && !(IsLineEnd(cut[-1]) && !IsLineEnd(*cut)))
            ++cut;
        if (cut >= last)
            break;
        if (cut > start) {
            pieces.push_back(RecordPiece{start, cut});
            start = cut;
        }
    }
    pieces.push_back(RecordPiece{start, last});
    return pieces;
}

// Widens the ranges [minimum, maximum] of the records before a piece by the
// piece's own (`any`: whether any record came before it): in record order,
// as one walk over the rows meets the values (and with its rule for NaN,
// which a data file cannot hold).
void WidenRanges(const float* low, const float* high, std::size_t width, float* minimum,
                 float* maximum, bool any)
{
    for (std::size_t column = 0; column < width; ++column) {
        if (!any || low[column] < minimum[column] || minimum[column] != minimum[column])
            minimum[column] = low[column];
        if (!any || high[column] > maximum[column] || maximum[column] != maximum[column])
            maximum[column] = high[column];
    }
}

// Whether the text and a table of `values` floats take at most half of the
// machine's memory (true when its size is unknown).
bool SmallBesideMemory(std::size_t textBytes, long long values)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return true;
    const double bytes =
        static_cast<double>(textBytes) + static_cast<double>(values) * sizeof(float);
    return 2.0 * bytes <= static_cast<double>(pages) * static_cast<double>(pageSize);
}

// Reads a data text of `length` bytes into `table` with its column ranges,
// the pieces of its records on several threads. A first pass only counts the
// record lines of every piece; then each piece parses and checks its records
// straight into its rows. The first malformed record in record order decides,
// and the shape is then that of a scan on one thread.
//
// The caller's check of the shape (acceptShape) only ever sees a well-formed
// table, as when every record was checked before asking: it is asked after
// the read. A table it may refuse for its size is not read first, though:
// when the text and the table are a large share of the memory, or the table
// cannot be allocated, every record is checked and the caller asked before
// the table is allocated.
DataLoad FillFromText(const char* text, std::size_t length, DataTable& table, DataShape& shape,
                      const DataLoadOptions& options)
{
    const char* recordsStart = nullptr;
    if (ScanDataHead(text, shape, &recordsStart) != kDataOk)
        return DataLoad::BadData;
    std::vector<RecordPiece> pieces = CutAtLineStarts(recordsStart, text + length);
    const int count = static_cast<int>(pieces.size());
    const int columns = shape.columns;
    ParallelFor(count, [&](int i, const HaltCheck&) {
        RecordPiece& piece = pieces[static_cast<std::size_t>(i)];
        piece.lines = CountRecordLines(piece.first, piece.last);
    });
    long long lines = 0;
    for (RecordPiece& piece : pieces) {
        piece.firstRecord = static_cast<int>(std::min<long long>(lines, INT_MAX));
        lines += piece.lines;
    }
    if (options.requireRecords && lines == 0)
        return DataLoad::BadData;

    bool asked = false;
    auto checkThenAsk = [&]() {
        ParallelFor(count, [&](int i, const HaltCheck&) {
            RecordPiece& piece = pieces[static_cast<std::size_t>(i)];
            piece.whole = ScanRecords(piece.first, piece.last, columns, piece.records);
        });
        long long records = 0;
        bool whole = true;
        for (const RecordPiece& piece : pieces) {
            records += piece.records;
            if (!piece.whole) {
                whole = false;
                break;
            }
        }
        shape.records = static_cast<int>(std::min<long long>(records, INT_MAX));
        if (!whole || records > INT_MAX)
            return DataLoad::BadData;
        asked = true;
        return !options.acceptShape || options.acceptShape(shape) ? DataLoad::Ok
                                                                  : DataLoad::Refused;
    };
    if (lines > INT_MAX || (options.acceptShape &&
                            !SmallBesideMemory(length, lines * static_cast<long long>(columns))))
        if (const DataLoad verdict = checkThenAsk(); verdict != DataLoad::Ok)
            return verdict;

    // The read writes every value: the rows need no zeros first.
    const int records = static_cast<int>(lines);
    auto allocate = [&] {
        AllocDataTable(table, DataShape{columns, 0, 0, 0});
        table.rows.AllocateForOverwrite(records, columns);
    };
    try {
        allocate();
    } catch (const std::bad_alloc&) {
        FreeDataTable(table, shape);
        if (asked || !options.acceptShape)
            throw;
        if (const DataLoad verdict = checkThenAsk(); verdict != DataLoad::Ok)
            return verdict;
        allocate();
    }
    const char* p = SkipByteOrderMark(text);
    SkipLines(p, shape.namesLineIndex);
    const bool named = ReadNames(p, table.names, columns);

    // The column ranges come with the read: piece 0 keeps them in the table,
    // every other piece in two rows of its own, merged below. A very wide
    // table of few records walks its rows once more instead.
    const auto width = static_cast<std::size_t>(columns);
    const auto others = static_cast<std::size_t>(count - 1);
    const bool rangesInRead =
        others * 2 * width <= 16384 || 16 * others <= static_cast<std::size_t>(records);
    std::vector<float> otherRanges(rangesInRead ? others * 2 * width : 0);
    auto lowOf = [&](std::size_t i) {
        return i == 0 ? table.minimum.data() : otherRanges.data() + (i - 1) * 2 * width;
    };
    auto highOf = [&](std::size_t i) {
        return i == 0 ? table.maximum.data() : otherRanges.data() + (i - 1) * 2 * width + width;
    };
    ParallelFor(count, [&](int i, const HaltCheck&) {
        const auto index = static_cast<std::size_t>(i);
        RecordPiece& piece = pieces[index];
        const char* q = piece.first;
        float* row = table.rows.data() + static_cast<std::size_t>(piece.firstRecord) * width;
        const int room = static_cast<int>(piece.lines);
        bool whole = true;
        piece.records = rangesInRead ? ReadRecordsInto<true>(q, piece.last, row, room, columns,
                                                             lowOf(index), highOf(index), whole)
                                     : ReadRecordsInto<false>(q, piece.last, row, room, columns,
                                                              nullptr, nullptr, whole);
        // Every counted line read, and nothing left over.
        piece.whole = whole && piece.records == room && q == piece.last;
    });
    long long read = 0;
    bool whole = named;
    for (const RecordPiece& piece : pieces) {
        read += piece.records;
        if (!piece.whole) {
            whole = false;
            break;
        }
    }
    shape.records = static_cast<int>(std::min<long long>(read, INT_MAX));
    if (!whole) {
        FreeDataTable(table, shape);
        return DataLoad::BadData;
    }
    if (!asked && options.acceptShape && !options.acceptShape(shape)) {
        FreeDataTable(table, shape);
        return DataLoad::Refused;
    }

    if (!rangesInRead) {
        ComputeColumnRanges(table, shape);
        return DataLoad::Ok;
    }
    bool any = pieces[0].records > 0;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].records == 0)
            continue;
        WidenRanges(lowOf(i), highOf(i), width, table.minimum.data(), table.maximum.data(), any);
        any = true;
    }
    SetContextsAndRoles(table, columns);
    return DataLoad::Ok;
}

constexpr std::size_t kHeadBytes = std::size_t{1} << 20;

// The first bytes of a file, NUL-terminated; empty when none can be read.
std::string ReadHead(const std::string& path)
{
    std::string head(kHeadBytes, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    ssize_t got = 0;
    do
        got = ::pread(fd, head.data(), head.size(), 0);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    // A NUL is the whole read's to report.
    return head.find('\0') == std::string::npos ? head : std::string();
}

// Whether the start of a .dat text already shows its names line refused (a
// name too long, a number first): a name of hundreds of megabytes is then
// refused before the whole file is read into memory.
bool HeadRefused(const std::string& head)
{
    return DataHeadRefused(head.c_str());
}

// Whether a CSV table's names line holds a name too long, found from a
// condensed start of the file in a few megabytes, where ReadWholeFile would
// take the file (a regular file below 2 GiB without a NUL byte): a name of
// hundreds of megabytes is refused without holding it. False leaves the
// verdict to the whole read.
bool CsvNamesRefused(const std::string& path, const CsvOptions& csv, CsvReport& report)
{
    constexpr std::size_t kCondensedBytes = std::size_t{4} << 20;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool fine = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_size<INT_MAX&& static_cast<std::size_t>(info.st_size)> kHeadBytes;
    std::vector<char> block(kHeadBytes);
    std::string head;
    std::size_t run = 0;
    bool whole = false;
    bool asked = false;
    while (fine) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            fine = got == 0;
            whole = true;
        }
        const auto bytes = static_cast<std::size_t>(got > 0 ? got : 0);
        if (std::memchr(block.data(), '\0', bytes) != nullptr)
            fine = false;
        else if (!asked)
            head += CondensedText({block.data(), bytes}, run);
        // The rest is read only for a NUL byte, which the whole read refuses.
        if (fine && !asked && (whole || head.size() >= kCondensedBytes)) {
            asked = true;
            fine = CsvHeadRefused(head, whole, csv, report);
            std::string().swap(head);
        }
        if (whole)
            break;
    }
    ::close(fd);
    if (!fine)
        report = CsvReport();
    return fine && asked;
}

DataLoad LoadCsvTable(const std::string& path, DataTable& table, DataShape& shape,
                      const DataLoadOptions& options)
{
    CsvReport ownReport;
    CsvReport& report = options.csvReport != nullptr ? *options.csvReport : ownReport;
    report = CsvReport();
    try {
        CsvOptions csv;
        csv.delimiter = options.delimiter != 0 ? options.delimiter : IsTsvPath(path) ? '\t' : 0;
        if (CsvNamesRefused(path, csv, report))
            return DataLoad::BadData;
        LargeBuffer text;
        std::size_t length = 0;
        if (const DataLoad failed = ReadDataText(text, path, &length); failed != DataLoad::Ok)
            return failed;
        if (!ReadCsvTable({text.get(), length}, csv, table, report))
            return DataLoad::BadData;
        text.reset();
        shape.columns = table.rows.columns();
        shape.records = table.rows.size();
        if (options.requireRecords && shape.records == 0) {
            report.error = "no record";
            FreeDataTable(table, shape);
            return DataLoad::BadData;
        }
        // The reader sizes the table from the text: the check comes after.
        if (options.acceptShape && !options.acceptShape(shape)) {
            FreeDataTable(table, shape);
            return DataLoad::Refused;
        }
        ComputeColumnRanges(table, shape);
    } catch (const std::bad_alloc&) {
        FreeDataTable(table, shape);
        return DataLoad::NoMemory;
    }
    return DataLoad::Ok;
}

} // namespace

bool DataHeadRefused(const char* text)
{
    const char* p = SkipByteOrderMark(text);
    while (*p != '\0' && IsSkippedLine(p))
        NextLine(p);
    SkipBlanks(p);
    if (*p == '\0')
        return false;
    if (StartsWithNumber(p))
        return true;
    while (IsTokenChar(*p)) {
        const char* start = p;
        SkipToken(p);
        if (p - start > kMaxDataNameLength)
            return true;
        SkipBlanks(p);
    }
    return false;
}

int ReadDataHead(const char* text, std::vector<std::string>& names, const char** recordsStart)
{
    DataShape shape;
    if (const int result = ScanDataHead(text, shape, recordsStart); result != kDataOk)
        return result;
    const char* p = SkipByteOrderMark(text);
    SkipLines(p, shape.namesLineIndex);
    names.assign(static_cast<std::size_t>(shape.columns), std::string());
    return ReadNames(p, names, shape.columns) ? kDataOk : kDataBadNames;
}

bool ReadRecordLines(const char* first, const char* last, DataRows& rows, float* minimum,
                     float* maximum, bool& any)
{
    if (std::memchr(first, '\0', static_cast<std::size_t>(last - first)) != nullptr)
        return false;
    const int columns = rows.columns();
    std::vector<RecordPiece> pieces = CutAtLineStarts(first, last);
    const int count = static_cast<int>(pieces.size());
    ParallelFor(count, [&](int i, const HaltCheck&) {
        RecordPiece& piece = pieces[static_cast<std::size_t>(i)];
        piece.lines = CountRecordLines(piece.first, piece.last);
    });
    long long lines = 0;
    for (RecordPiece& piece : pieces) {
        piece.firstRecord = static_cast<int>(std::min<long long>(lines, INT_MAX));
        lines += piece.lines;
    }
    if (lines > INT_MAX)
        return false;
    rows.Reshape(static_cast<int>(lines), columns);
    const auto width = static_cast<std::size_t>(columns);
    std::vector<float> ranges(pieces.size() * 2 * width);
    ParallelFor(count, [&](int i, const HaltCheck&) {
        const auto index = static_cast<std::size_t>(i);
        RecordPiece& piece = pieces[index];
        const char* q = piece.first;
        float* row = rows.data() + static_cast<std::size_t>(piece.firstRecord) * width;
        const int room = static_cast<int>(piece.lines);
        float* low = ranges.data() + index * 2 * width;
        bool whole = true;
        piece.records =
            ReadRecordsInto<true>(q, piece.last, row, room, columns, low, low + width, whole);
        piece.whole = whole && piece.records == room && q == piece.last;
    });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].whole)
            return false;
        if (pieces[i].records == 0)
            continue;
        const float* low = ranges.data() + i * 2 * width;
        WidenRanges(low, low + width, width, minimum, maximum, any);
        any = true;
    }
    return true;
}

DataLoad LoadDataText(const char* text, std::size_t length, DataTable& table, DataShape& shape,
                      const DataLoadOptions& options)
{
    FreeDataTable(table, shape);
    shape = DataShape();
    try {
        return FillFromText(text, length, table, shape, options);
    } catch (const std::bad_alloc&) {
        FreeDataTable(table, shape);
        return DataLoad::NoMemory;
    }
}

DataLoad LoadDataTable(const std::string& path, DataTable& table, DataShape& shape,
                       const DataLoadOptions& options)
{
    FreeDataTable(table, shape);
    shape = DataShape();
    if (IsCsvPath(path))
        return LoadCsvTable(path, table, shape, options);
    try {
        if (HeadRefused(ReadHead(path)))
            return DataLoad::BadData;
        LargeBuffer text;
        std::size_t length = 0;
        if (const DataLoad failed = ReadDataText(text, path, &length); failed != DataLoad::Ok)
            return failed;
        if (const DataLoad loaded = FillFromText(text.get(), length, table, shape, options);
            loaded != DataLoad::Ok)
            return loaded;
        text.reset(); // the table holds everything from here on
    } catch (const std::bad_alloc&) {
        FreeDataTable(table, shape);
        return DataLoad::NoMemory;
    }
    return DataLoad::Ok;
}

namespace {

std::string Shown(const char* first, const char* last)
{
    constexpr std::ptrdiff_t kShown = 40;
    return "\"" + std::string(first, std::min(last, first + kShown)) +
           (last - first > kShown ? "...\"" : "\"");
}

// The fault of a .dat text the scan refused, walked line by line with the
// scan's own rules.
std::string DescribeTextFault(const char* text)
{
    const char* p = SkipByteOrderMark(text);
    long long line = 1;
    while (*p != '\0' && IsSkippedLine(p)) {
        NextLine(p);
        ++line;
    }
    const std::string at = "line " + std::to_string(line) + ": ";
    if (*p == '\0')
        return "no line of column names (the file holds only comments or empty lines)";
    const char* q = p;
    SkipBlanks(q);
    if (StartsWithNumber(q))
        return at + "the names line begins with a number";
    int columns = 0;
    while (IsTokenChar(*q)) {
        const char* start = q;
        SkipToken(q);
        ++columns;
        if (q - start > kMaxDataNameLength)
            return at + "the name of column " + std::to_string(columns) + " is longer than " +
                   std::to_string(kMaxDataNameLength) + " bytes";
        SkipBlanks(q);
    }
    NextLine(p);
    ++line;
    long long records = 0;
    for (; *p != '\0'; NextLine(p), ++line) {
        if (IsSkippedLine(p))
            continue;
        const char* r = p;
        SkipBlanks(r);
        for (int column = 1; column <= columns; ++column) {
            float value = 0.0f;
            const char* end = ParseDecimal<false, false>(r, nullptr, value);
            if (end != nullptr && !IsTokenChar(*end)) {
                r = end;
                SkipBlanks(r);
                continue;
            }
            const std::string here = "line " + std::to_string(line) + ": ";
            if (!IsTokenChar(*r))
                return here + std::to_string(column - 1) + " values where the names line has " +
                       std::to_string(columns) + " columns";
            const char* start = r;
            SkipToken(r);
            return here + "the value " + Shown(start, r) + " in column " + std::to_string(column) +
                   " is no decimal number of the single-precision range";
        }
        ++records;
    }
    return records == 0 ? "the file holds no record" : std::string();
}

} // namespace

std::string DescribeDataFault(const std::string& path, char delimiter)
{
    if (std::string unreadable = DescribeUnreadableFile(path); !unreadable.empty())
        return unreadable;
    try {
        if (IsCsvPath(path)) {
            DataTable table;
            DataShape shape;
            CsvReport report;
            DataLoadOptions options;
            options.delimiter = delimiter;
            options.csvReport = &report;
            LoadDataTable(path, table, shape, options);
            return report.error.empty() ? std::string() : CsvErrorText(report);
        }
        if (const std::string head = ReadHead(path); HeadRefused(head))
            return DescribeTextFault(head.c_str());
        LargeBuffer text;
        if (ReadWholeFileQuietly(text, path) != WholeFileRead::Ok)
            return "it cannot be read";
        return DescribeTextFault(text.get());
    } catch (const std::bad_alloc&) {
        return "it does not fit in memory";
    }
}
