/*
 * Checks and reads the data format's text where it lies in memory. ScanDataHead finds the names
 * line and counts its columns, ScanRecords checks and counts the records, and ReadDataTable walks
 * the same lines again to fill a table allocated to that shape. The line rules come from
 * dat_lines.h, so every function here skips the same comment and empty lines and refuses the same
 * tokens. DataHeadRefused and ReadDataHead serve readers that hold only the start of a text, and
 * DescribeDataText applies the scan's rules again to name the line and column of a fault.
 */
#include "table/dat_format.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "table/dat_lines.h"

namespace {

void FillShape(DataShape& shape, int columns, int records, int namesLine, int firstRecordLine)
{
    shape.columns = columns;
    shape.records = records;
    shape.namesLineIndex = namesLine;
    shape.firstRecordLineIndex = firstRecordLine;
}

// First line end (CR or LF) in [p, last), or last. Eight bytes at a time:
// the whole file passes through here once.
inline const char* FindLineEnd(const char* p, const char* last)
{
    // Only on little-endian machines does the lowest set bit belong to the first byte in memory,
    // so other byte orders take the byte loop below.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighs = 0x8080808080808080u;
        while (last - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // XOR turns each LF byte into zero; for such a byte, 0x00 minus 0x01 borrows to 0xFF,
            // and with ~lf its high bit stays set, marking it.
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
    // Covers the tail of fewer than eight bytes, and the whole range on big-endian machines.
    while (p != last && !IsLineEnd(*p))
        ++p;
    return p;
}

std::string Shown(const char* first, const char* last)
{
    // Cuts the text to 40 bytes; when it was longer, "..." goes inside the closing quote.
    constexpr std::ptrdiff_t kShown = 40;
    return "\"" + std::string(first, std::min(last, first + kShown)) +
           (last - first > kShown ? "...\"" : "\"");
}

} // namespace

const char* SkipByteOrderMark(const char* text)
{
    // strncmp stops at a NUL, so a text shorter than three bytes is read no further than its end.
    return std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
}

bool ScanRecords(const char* p, const char* last, int columns, int& records)
{
    records = 0;
    // With last nullptr, p never equals last, so only the NUL ends the loop.
    while (p != last && *p != '\0') {
        if (IsSkippedLine(p)) {
            NextLine(p);
            continue;
        }
        SkipBlanks(p);
        for (int column = 0; column < columns; ++column) {
            float value;
            // The value is thrown away, but the token must end at a blank, a line end or the NUL,
            // so "1.5x" is refused.
            const char* end = ParseDecimal<false, false>(p, nullptr, value);
            if (end == nullptr || IsTokenChar(*end))
                return false;
            p = end;
            SkipBlanks(p);
        }
        // Checked before the increment so that the count cannot overflow.
        if (records == INT_MAX)
            return false;
        ++records;
        NextLine(p);
    }
    return true;
}

// Looks only at each line's start and never parses it, then jumps to the next line end; CR LF is
// one end, as in NextLine.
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

int ScanDataHead(const char* text, DataShape& shape, const char** recordsStart)
{
    const char* p = SkipByteOrderMark(text);
    int line = 0;

    // Comment and empty lines before the names line.
    while (*p != '\0' && IsSkippedLine(p)) {
        // A count that reaches INT_MAX stops here and is reported as a bad names line.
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
    // A names line that begins with a number would be a record, so it is refused.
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
    // Skipping starts again from the line start p; q has already reached the line end or the NUL.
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

void SkipLines(const char*& p, int index)
{
    for (int line = 0; line < index && *p != '\0'; ++line)
        NextLine(p);
}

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

int ScanDataFile(const char* text, DataShape& shape)
{
    const char* p = nullptr;
    if (const int result = ScanDataHead(text, shape, &p); result != kDataOk)
        return result;
    // On failure shape.records still holds the records counted before the malformed one.
    const bool whole = ScanRecords(p, nullptr, shape.columns, shape.records);
    return whole ? kDataOk : kDataBadRecord;
}

int ReadDataTable(const char* text, DataTable& table, int columns, int records, int namesLineIndex,
                  int firstRecordLineIndex)
{
    // The allocation must match the figures before anything is written into it.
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
    // The room of `records` rows stops the read there, so a record beyond the figures is not
    // written.
    const int read = ReadRecordsInto<false>(p, nullptr, table.rows.data(), records, columns,
                                            nullptr, nullptr, whole);
    return whole && read == records ? kDataOk : kDataBadRecord;
}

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
        // A token that runs to the NUL of a cut head is refused once it passes the limit, because
        // more text could only lengthen it.
        if (p - start > kMaxDataNameLength)
            return true;
        SkipBlanks(p);
    }
    return false;
}

int ReadDataHead(const char* text, std::vector<std::string>& names, const char** recordsStart)
{
    DataShape shape;
    // The scan checks the names line first; the names are then read in a second pass from the
    // text's start.
    if (const int result = ScanDataHead(text, shape, recordsStart); result != kDataOk)
        return result;
    const char* p = SkipByteOrderMark(text);
    SkipLines(p, shape.namesLineIndex);
    names.assign(static_cast<std::size_t>(shape.columns), std::string());
    return ReadNames(p, names, shape.columns) ? kDataOk : kDataBadNames;
}

std::string DescribeDataText(const char* text)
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
        // Counted before the length check, so the column named in the message is 1-based.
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
            // A field that is no token means the line ran out of values, so column - 1 values were
            // found.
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
    // Empty only when every record parses and there is at least one.
    return records == 0 ? "the file holds no record" : std::string();
}
