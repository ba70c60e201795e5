#pragma once

// The line syntax of the data format, shared by its scan and its readers:
// inline, as every byte of a data file passes through it.

#include <string>
#include <vector>

#include "table/data_table.h"
#include "table/decimal_parse.h"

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
inline constexpr CharClasses kClasses;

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

// Whether a number can be read at p (after the names line's leading
// whitespace): a sign, then a digit or '.' and a digit.
inline bool StartsWithNumber(const char* p)
{
    if (*p == '+' || *p == '-')
        ++p;
    return IsDigit(*p) || (*p == '.' && IsDigit(p[1]));
}

// Records in [p, last) (last nullptr: up to the text's NUL): every field one
// whole token that is a number; the rest of the line is ignored. Counts them
// into `records`; false at the first malformed one (or too many).
bool ScanRecords(const char* p, const char* last, int columns, int& records);

// The number of record lines in [p, last), which starts at a line start and
// holds no NUL: every line but the skipped ones, as ScanRecords counts them
// when all are well formed. Looks at the start of each line only.
long long CountRecordLines(const char* p, const char* last);

// Reads the records from p on (up to `last`, or the text's NUL when last is
// nullptr) into consecutive rows from `row` on, at most `room` of them, and
// checks each as ScanRecords does; moves p past them. Returns the number
// read; `whole` turns false at a malformed record, which ends the read. With
// Ranges, `low` and `high` get the column minima and maxima of the records
// read, the first one's values standing on ties (unset when none was read).
// Values read are never NaN, so plain comparisons give what
// ComputeColumnRanges gives.
template <bool Ranges>
inline int ReadRecordsInto(const char*& p, const char* last, float* row, int room, int columns,
                           float* low, float* high, bool& whole)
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
int ScanDataHead(const char* text, DataShape& shape, const char** recordsStart);

// Moves p from the start of the text to the start of line `index`.
void SkipLines(const char*& p, int index);

// Reads `columns` names from the names line at p; moves p past them.
bool ReadNames(const char*& p, std::vector<std::string>& names, int columns);
