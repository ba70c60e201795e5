#include "table/csv_reader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>

#include "table/dat_lines.h"
#include "table/decimal_parse.h"
#include "table/decimal_text.h"

namespace {

constexpr int kSniffLines = 20; // lines looked at to detect the delimiter
constexpr std::size_t kShownText = 40;

inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const char* first, const char* last, std::string_view word)
{
    if (static_cast<std::size_t>(last - first) != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(first[i]) != word[i])
            return false;
    return true;
}

bool IsMissingMarker(const char* first, const char* last)
{
    return EqualsNoCase(first, last, "na") || EqualsNoCase(first, last, "nan") ||
           EqualsNoCase(first, last, "null") || EqualsNoCase(first, last, "?");
}

// The grammar of a data value: optional sign, digits with an optional '.'
// (or `point`) and fraction, at least one digit, optional exponent with at
// least one digit. Tells a number that does not fit a float from text.
bool IsNumberSyntax(const char* p, const char* last, char point)
{
    if (p < last && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    while (p < last && IsDigit(*p))
        ++p, ++digits;
    if (p < last && *p == point) {
        ++p;
        while (p < last && IsDigit(*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < last && (*p == '+' || *p == '-'))
            ++p;
        if (p == last || !IsDigit(*p))
            return false;
        while (p < last && IsDigit(*p))
            ++p;
    }
    return p == last;
}

// One field as it stands in the text: the bytes between the quotes for a
// quoted field ("" not yet undone).
struct Field {
    const char* first = nullptr;
    const char* last = nullptr;
    bool quoted = false;
    bool escaped = false; // holds "" pairs
    int line = 0;         // where it starts
};

enum class Stop { Delimiter, LineEnd, End, Unclosed, AfterQuote };

// Walks the text record by record and field by field.
class Tokenizer {
public:
    Tokenizer(std::string_view text, char delimiter)
        : p_(text.data()), end_(text.data() + text.size()), delimiter_(delimiter)
    {
        static constexpr char kBom[] = "\xEF\xBB\xBF";
        if (text.size() >= 3 && std::memcmp(p_, kBom, 3) == 0)
            p_ += 3;
        std::memset(stops_, 0, sizeof stops_);
        stops_[static_cast<unsigned char>(delimiter)] = 1;
        stops_[static_cast<unsigned char>('\r')] = 1;
        stops_[static_cast<unsigned char>('\n')] = 1;
        std::memcpy(specials_, stops_, sizeof stops_);
        specials_[static_cast<unsigned char>('"')] = 1;
    }

    int line() const { return line_; }
    // Bytes of the text taken so far.
    std::size_t Taken(std::string_view text) const
    {
        return static_cast<std::size_t>(p_ - text.data());
    }

    // Steps over blank lines (nothing but blanks that are not the
    // delimiter), and with `comments` also over lines that begin with "#";
    // false at the end of the text. Then the line is a record.
    bool NextRecord(bool comments = false)
    {
        for (;;) {
            if (comments && p_ < end_ && *p_ == '#') {
                while (p_ < end_ && *p_ != '\r' && *p_ != '\n')
                    ++p_;
                if (p_ == end_)
                    return false;
                SkipLineEnd();
                continue;
            }
            const char* q = p_;
            while (q < end_ && (*q == ' ' || (*q == '\t' && delimiter_ != '\t')))
                ++q;
            if (q == end_) {
                p_ = q;
                return false;
            }
            if (*q != '\r' && *q != '\n')
                return true;
            p_ = q;
            SkipLineEnd();
        }
    }

    // Reads the next field of the record.
    [[gnu::always_inline]] Stop NextField(Field& field)
    {
        field.line = line_;
        field.quoted = false;
        field.escaped = false;
        const char* p = p_;
        if (p < end_ && (*p == '"' || *p == ' ')) {
            const char* q = p;
            while (q < end_ && *q == ' ')
                ++q;
            if (q < end_ && *q == '"')
                return QuotedField(field, q + 1);
        }
        while (p < end_ && !stops_[static_cast<unsigned char>(*p)])
            ++p;
        field.first = p_;
        field.last = p;
        p_ = p;
        return AfterField();
    }

    // Steps over one record, counting its fields. Records without quotes
    // take a plain byte loop; the others go field by field.
    Stop CountFields(int& fields, Field& field)
    {
        const char* p = p_;
        int count = 1;
        for (;;) {
            while (p < end_ && !specials_[static_cast<unsigned char>(*p)])
                ++p;
            if (p < end_ && *p == delimiter_) {
                ++count;
                ++p;
                continue;
            }
            break;
        }
        if (p == end_ || *p != '"') {
            fields = count;
            p_ = p;
            return AfterField();
        }
        count = 0;
        Stop stop;
        do {
            stop = NextField(field);
            ++count;
        } while (stop == Stop::Delimiter);
        fields = count;
        return stop;
    }

private:
    Stop QuotedField(Field& field, const char* q)
    {
        field.quoted = true;
        field.first = q;
        for (;;) {
            const void* found = std::memchr(q, '"', static_cast<std::size_t>(end_ - q));
            if (found == nullptr) {
                CountLines(field.first, end_);
                p_ = end_;
                return Stop::Unclosed;
            }
            q = static_cast<const char*>(found);
            if (q + 1 < end_ && q[1] == '"') {
                field.escaped = true;
                q += 2;
                continue;
            }
            break;
        }
        field.last = q;
        CountLines(field.first, field.last);
        p_ = q + 1;
        while (p_ < end_ && IsBlank(*p_) && *p_ != delimiter_)
            ++p_;
        if (p_ < end_ && !stops_[static_cast<unsigned char>(*p_)])
            return Stop::AfterQuote;
        return AfterField();
    }

    [[gnu::always_inline]] Stop AfterField()
    {
        if (p_ == end_)
            return Stop::End;
        if (*p_ == delimiter_) {
            ++p_;
            return Stop::Delimiter;
        }
        SkipLineEnd();
        return p_ == end_ ? Stop::End : Stop::LineEnd;
    }

    // One line end: LF, CR LF or CR.
    void SkipLineEnd()
    {
        if (p_ < end_ && *p_ == '\r')
            ++p_;
        else if (p_ < end_ && *p_ == '\n') {
            ++p_;
            ++line_;
            return;
        }
        if (p_ < end_ && *p_ == '\n')
            ++p_;
        ++line_;
    }

    // Line ends inside a quoted field, counted alike.
    void CountLines(const char* p, const char* last)
    {
        for (; p < last; ++p) {
            if (*p == '\n')
                ++line_;
            else if (*p == '\r' && (p + 1 == last || p[1] != '\n'))
                ++line_;
        }
    }

    const char* p_;
    const char* end_;
    char delimiter_;
    int line_ = 1;
    unsigned char stops_[256];    // end an unquoted field
    unsigned char specials_[256]; // the same and the quote
};

// The field's text: quotes undone.
std::string FieldText(const Field& field)
{
    std::string text(field.first, field.last);
    if (field.escaped) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            out += text[i];
            if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
                ++i;
        }
        text.swap(out);
    }
    return text;
}

inline bool IsSpaceOrControl(unsigned char c)
{
    return c <= 32 || c == 127;
}

// A name as one word: runs of blanks and control characters become one "_",
// leading and trailing ones go. Built straight from the field, and no further
// than one byte past the longest name: a name of megabytes is refused for its
// length, not held in memory twice first.
std::string MakeName(const Field& field, int column)
{
    std::string name;
    bool gap = false;
    const auto room = static_cast<std::size_t>(kMaxDataNameLength);
    for (const char* p = field.first; p < field.last && name.size() <= room; ++p) {
        const char c = *p;
        // Inside quotes, "" stands for one quote.
        if (field.escaped && c == '"' && p + 1 < field.last && p[1] == '"')
            ++p;
        if (IsSpaceOrControl(static_cast<unsigned char>(c))) {
            gap = true;
            continue;
        }
        if (gap && !name.empty())
            name += '_';
        gap = false;
        name += c;
    }
    if (name.empty())
        name = "column" + std::to_string(column + 1);
    return name;
}

std::string LongNameFault(int column)
{
    return "the name of column " + std::to_string(column + 1) + " is longer than " +
           std::to_string(kMaxDataNameLength) + " bytes";
}

// Text shown in a note: one line, at most kShownText bytes.
std::string ShownText(const Field& field)
{
    std::string text = FieldText(field);
    if (text.size() > kShownText)
        text.resize(kShownText);
    for (char& c : text)
        if (IsSpaceOrControl(static_cast<unsigned char>(c)) && c != ' ')
            c = ' ';
    return text;
}

bool Fail(CsvReport& report, int line, std::string message)
{
    report.errorLine = line;
    report.error = std::move(message);
    return false;
}

std::string Plural(long long count, const char* one, const char* many)
{
    return std::to_string(count) + (count == 1 ? one : many);
}

// Fields per line of the first kSniffLines lines under one delimiter: the
// names line's count, and whether every record has the same.
struct Sniff {
    int fields = 0;
    bool consistent = true;
};

// `decided` tells whether a text that goes on beyond `text` would be sniffed
// alike: the lines looked at end inside it.
Sniff SniffDelimiter(std::string_view text, char delimiter, bool* decided = nullptr)
{
    Sniff sniff;
    Tokenizer tokens(text, delimiter);
    bool inside = false;
    for (int line = 0; line < kSniffLines && tokens.NextRecord(line == 0); ++line) {
        int fields = 0;
        Field field;
        Stop stop;
        do {
            stop = tokens.NextField(field);
            ++fields;
        } while (stop == Stop::Delimiter);
        if (stop == Stop::Unclosed || stop == Stop::AfterQuote) {
            inside = stop == Stop::AfterQuote;
            break; // another delimiter may read it whole
        }
        if (line == 0)
            sniff.fields = fields;
        else if (fields != sniff.fields)
            sniff.consistent = false;
        if (stop == Stop::End)
            break;
        inside = line + 1 == kSniffLines;
    }
    if (decided != nullptr)
        *decided = inside;
    return sniff;
}

// The delimiter of a text; with `decided`, also whether a text that goes on
// beyond `text` would get the same.
char DetectDelimiter(std::string_view text, bool* decided = nullptr)
{
    char best = ',';
    Sniff bestSniff;
    if (decided != nullptr)
        *decided = true;
    for (const char candidate : {',', ';', '\t'}) {
        bool inside = true;
        const Sniff sniff = SniffDelimiter(text, candidate, decided != nullptr ? &inside : nullptr);
        if (decided != nullptr)
            *decided = *decided && inside;
        if (sniff.fields < 2)
            continue;
        const bool better =
            bestSniff.fields < 2 || (sniff.consistent && !bestSniff.consistent) ||
            (sniff.consistent == bestSniff.consistent && sniff.fields > bestSniff.fields);
        if (better) {
            best = candidate;
            bestSniff = sniff;
        }
    }
    return best;
}

bool StopError(CsvReport& report, Stop stop, const Field& field, const Tokenizer& tokens)
{
    if (stop == Stop::Unclosed)
        return Fail(report, field.line, "a quoted field is not closed");
    if (stop == Stop::AfterQuote)
        return Fail(report, tokens.line(), "text after the closing quote of a field");
    return true;
}

enum class Kind { Value, Missing, Text, OutOfRange };

// The value of one field.
[[gnu::always_inline]] inline Kind ConvertField(const Field& field, bool decimalComma, float& value,
                                                bool& usedComma)
{
    const char* first = field.first;
    const char* last = field.last;
    while (first < last && IsBlank(*first))
        ++first;
    while (last > first && IsBlank(last[-1]))
        --last;
    if (first == last)
        return Kind::Missing;
    if (field.escaped)
        return Kind::Text; // a number holds no quote
    const char c = *first;
    if (IsDigit(c) || c == '-' || c == '+' || c == '.' || (decimalComma && c == ',')) {
        if (ParseDataValue(first, last, value))
            return Kind::Value;
        if (IsNumberSyntax(first, last, '.'))
            return Kind::OutOfRange;
        if (decimalComma && IsNumberSyntax(first, last, ',')) {
            const auto length = static_cast<std::size_t>(last - first);
            std::string copy(first, last);
            std::replace(copy.begin(), copy.end(), ',', '.');
            if (!ParseDataValue(copy.data(), copy.data() + length, value))
                return Kind::OutOfRange;
            usedComma = true;
            return Kind::Value;
        }
    }
    return IsMissingMarker(first, last) ? Kind::Missing : Kind::Text;
}

// What the record pass learns about each column.
struct ColumnState {
    bool text = false;
    bool hasValue = false;
    long long missing = 0;
    CsvDroppedColumn dropped;
};

} // namespace

bool ReadCsvTable(std::string_view text, const CsvOptions& options, DataTable& table,
                  CsvReport& report)
{
    report = CsvReport();
    table = DataTable();
    const char delimiter = options.delimiter != 0 ? options.delimiter : DetectDelimiter(text);
    report.delimiter = delimiter;
    const bool decimalComma = delimiter == ';';

    // First pass: the names, the number of records and the shape of every
    // record, so that the table is allocated once at its final size.
    Tokenizer tokens(text, delimiter);
    if (!tokens.NextRecord(true))
        return Fail(report, 0, "no line of column names");
    std::vector<std::string> names;
    int headerLine = tokens.line();
    bool allNumbers = true;
    for (;;) {
        Field field;
        const Stop stop = tokens.NextField(field);
        if (!StopError(report, stop, field, tokens))
            return false;
        const int column = static_cast<int>(names.size());
        names.push_back(MakeName(field, column));
        if (names.back().size() > static_cast<std::size_t>(kMaxDataNameLength))
            return Fail(report, headerLine, LongNameFault(column));
        float ignored;
        bool comma = false;
        if (ConvertField(field, decimalComma, ignored, comma) != Kind::Value)
            allNumbers = false;
        if (stop != Stop::Delimiter)
            break;
    }
    if (allNumbers)
        return Fail(report, headerLine, "the first line holds numbers, not column names");
    const int columns = static_cast<int>(names.size());

    long long records = 0;
    while (tokens.NextRecord()) {
        const int line = tokens.line();
        int fields = 0;
        Field field;
        const Stop stop = tokens.CountFields(fields, field);
        if (!StopError(report, stop, field, tokens))
            return false;
        if (fields != columns)
            return Fail(report, line,
                        Plural(fields, " field", " fields") + " where the names line has " +
                            std::to_string(columns));
        if (++records > INT_MAX)
            return Fail(report, line, "too many records");
    }

    // Second pass: the values.
    DataShape shape;
    shape.columns = columns;
    shape.records = static_cast<int>(records);
    AllocDataTable(table, shape);
    std::vector<ColumnState> state(static_cast<std::size_t>(columns));
    Tokenizer values(text, delimiter);
    values.NextRecord(true);
    {
        Field field;
        while (values.NextField(field) == Stop::Delimiter) {
        }
    }
    constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();
    for (int record = 0; record < shape.records; ++record) {
        values.NextRecord();
        const std::span<float> row = table.rows[record];
        for (int column = 0; column < columns; ++column) {
            Field field;
            values.NextField(field);
            ColumnState& s = state[static_cast<std::size_t>(column)];
            float value = 0.0f;
            switch (ConvertField(field, decimalComma, value, report.decimalComma)) {
            case Kind::Value:
                row[column] = value;
                s.hasValue = true;
                break;
            case Kind::Missing:
                row[column] = kMissing;
                ++s.missing;
                break;
            case Kind::Text:
                row[column] = kMissing;
                if (!s.text) {
                    s.text = true;
                    s.dropped.line = field.line;
                    s.dropped.value = ShownText(field);
                }
                break;
            case Kind::OutOfRange:
                table = DataTable();
                return Fail(report, field.line,
                            "the number in column " + names[static_cast<std::size_t>(column)] +
                                " is out of range");
            }
        }
    }

    // Columns of text and columns without values leave the table. A table
    // without records keeps its columns: the caller refuses it as it is.
    std::vector<int> kept;
    for (int column = 0; column < columns; ++column) {
        ColumnState& s = state[static_cast<std::size_t>(column)];
        s.dropped.name = names[static_cast<std::size_t>(column)];
        if (s.text)
            report.textColumns.push_back(s.dropped);
        else if (!s.hasValue && records > 0)
            report.emptyColumns.push_back(s.dropped);
        else {
            kept.push_back(column);
            report.missingValues += s.missing;
        }
    }
    if (kept.empty()) {
        table = DataTable();
        return Fail(report, 0, "no column holds numbers");
    }
    if (static_cast<int>(kept.size()) != columns) {
        table.rows.KeepColumns(kept);
        std::vector<std::string> keptNames;
        for (int column : kept)
            keptNames.push_back(std::move(names[static_cast<std::size_t>(column)]));
        names.swap(keptNames);
        shape.columns = static_cast<int>(kept.size());
        DataRows rows = std::move(table.rows);
        AllocDataTable(table, DataShape{shape.columns, 0, 0, 0});
        table.rows = std::move(rows);
    }
    table.names = std::move(names);
    return true;
}

namespace {

// The names line's fault that the start of a text already proves under
// `delimiter`, as ReadCsvTable would report it first: a name longer than the
// limit, every field before it whole inside `head` (or `head` the whole
// text). Empty when the start does not decide.
std::string HeadNameFault(std::string_view head, bool whole, char delimiter, int& line)
{
    Tokenizer tokens(head, delimiter);
    if (!tokens.NextRecord(true))
        return {};
    line = tokens.line();
    for (int column = 0;; ++column) {
        Field field;
        const Stop stop = tokens.NextField(field);
        // A quote closed at the very end may still be followed by text.
        const bool inside = whole || stop == Stop::Delimiter || stop == Stop::LineEnd ||
                            (stop == Stop::End && tokens.Taken(head) < head.size());
        if (stop == Stop::Unclosed || stop == Stop::AfterQuote || (field.quoted && !inside))
            return {};
        // An unquoted name cut by the end of the head is a prefix of the
        // whole one: too long already, longer still.
        if (MakeName(field, column).size() > static_cast<std::size_t>(kMaxDataNameLength))
            return LongNameFault(column);
        if (stop != Stop::Delimiter)
            return {};
    }
}

} // namespace

bool CsvHeadRefused(std::string_view head, bool whole, const CsvOptions& options, CsvReport& report)
{
    bool decided = true;
    const char delimiter = options.delimiter != 0
                               ? options.delimiter
                               : DetectDelimiter(head, whole ? nullptr : &decided);
    if (!decided)
        return false;
    int line = 0;
    std::string fault = HeadNameFault(head, whole, delimiter, line);
    if (fault.empty())
        return false;
    report = CsvReport();
    report.delimiter = delimiter;
    Fail(report, line, std::move(fault));
    return true;
}

std::string CondensedText(std::string_view text, std::size_t& run)
{
    // Bytes that only lengthen a name or a value; everything that shapes
    // lines, fields and names (delimiters, quotes, blanks, controls) stays.
    constexpr std::size_t kKeptRun = 2 * kMaxDataNameLength + 2;
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte > 32 && byte != 127 && c != ',' && c != ';' && c != '"';
        run = plain ? run + 1 : 0;
        if (run <= kKeptRun)
            out += c;
    }
    return out;
}

std::string CsvErrorText(const CsvReport& report)
{
    if (report.errorLine <= 0)
        return report.error;
    return "line " + std::to_string(report.errorLine) + ": " + report.error;
}

namespace {

bool HasExtension(std::string_view path, std::string_view extension)
{
    if (path.size() < extension.size())
        return false;
    return EqualsNoCase(path.data() + path.size() - extension.size(), path.data() + path.size(),
                        extension);
}

} // namespace

bool IsCsvPath(std::string_view path)
{
    return HasExtension(path, ".csv") || HasExtension(path, ".tsv");
}

bool IsTsvPath(std::string_view path)
{
    return HasExtension(path, ".tsv");
}
