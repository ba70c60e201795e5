/*
 * Explains why a data file cannot be used as a table. It first tries to open the file for the
 * system's error text, then lets the CSV loader report CSV faults itself. For other files it reads
 * the whole text, runs ScanDataFile, and then splits the text again into lines with the same line
 * ends. Skipping comment and blank lines the same way, it counts records up to the one the scan
 * stopped at and names that line and the reason.
 */
#include "app/file_checks.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string_view>
#include <unistd.h>

#include "platform/whole_file.h"
#include "table/csv_reader.h"
#include "table/data_file.h"

namespace {

// The lines of a text with the data file's line ends (CR, LF, CR LF, LF CR).
std::vector<std::string_view> SplitLines(std::string_view text)
{
    // A pair of two different line-end characters counts as one end: "a\r\n\nb" gives "a", "" and
    // "b". A final line end adds no empty line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i + 1] != c && (text[i + 1] == '\r' || text[i + 1] == '\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string_view> Tokens(std::string_view line)
{
    // Tokens are separated by runs of spaces and tabs; leading and trailing blanks give no empty
    // tokens.
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool Skipped(std::string_view line)
{
    // Comment lines start with '#' in the very first column; a line of only blanks is skipped too.
    return (!line.empty() && line[0] == '#') || Tokens(line).empty();
}

bool IsNumber(std::string_view token)
{
    // from_chars rejects a leading '+', so it is stripped first.
    if (!token.empty() && token[0] == '+')
        token.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must parse: "1e3" is a number, "1.5x" is not.
    return ec == std::errc() && end == token.data() + token.size();
}

std::string Quoted(std::string_view text)
{
    // Text over 40 characters is cut and ends in an ellipsis inside the quotes.
    return "\"" + std::string(text.substr(0, 40)) + (text.size() > 40 ? "...\"" : "\"");
}

// The reason the reader refused a record line with `columns` names above it.
std::string RecordFault(std::string_view line, int columns)
{
    // Only the first `columns` tokens are checked; with 3 columns, "1 x 2" gives "\"x\" in column
    // 2 is no number".
    const std::vector<std::string_view> tokens = Tokens(line);
    for (std::size_t k = 0; k < tokens.size() && k < std::size_t(columns); ++k)
        if (!IsNumber(tokens[k]))
            return Quoted(tokens[k]) + " in column " + std::to_string(k + 1) + " is no number";
    if (tokens.size() < std::size_t(columns))
        return std::to_string(tokens.size()) + " values where the names line has " +
               std::to_string(columns) + " columns";
    return "the record cannot be read";
}

} // namespace

std::string DescribeDataFileFault(const std::string& path)
{
    // The system's reason first: the reader's own message does not carry it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "cannot open the file: " + std::string(std::strerror(errno));
    ::close(fd);
    if (IsCsvPath(path)) {
        // The CSV reader knows the line and the reason itself.
        DataTable table;
        DataShape shape;
        CsvReport report;
        DataLoadOptions load;
        load.csvReport = &report;
        const DataLoad result = LoadDataTable(path, table, shape, load);
        if (result == DataLoad::Ok) {
            // A CSV that loads has no fault; the table is freed at once.
            FreeDataTable(table, shape);
            return std::string();
        }
        if (!report.error.empty())
            return CsvErrorText(report);
        return result == DataLoad::NoMemory ? "the file does not fit in memory"
                                            : "the file holds no records";
    }
    LargeBuffer text;
    std::size_t size = 0;
    try {
        size = ReadWholeFile(text, path);
    } catch (const EFileRead& e) {
        return e.message;
    } catch (const std::bad_alloc&) {
        return "the file does not fit in memory";
    }
    DataShape shape;
    const int scanned = ScanDataFile(text.get(), shape);
    const std::vector<std::string_view> lines = SplitLines(std::string_view(text.get(), size));
    // The names line is the first line that is not skipped, so that line is the one reported.
    if (scanned == kDataBadNames) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!Skipped(lines[i]))
                return "line " + std::to_string(i + 1) +
                       ": the names line begins with a number: " + Quoted(lines[i]);
        return "no line of column names";
    }
    if (scanned == kDataOk)
        return shape.records == 0 ? "the file holds no records" : std::string();
    // The scan stopped at record number `shape.records` (from 0).
    int record = -1;
    // The counter starts at -1 so the first record after the names line is record 0; with
    // namesLineIndex 2 and records 1, the second non-skipped line after the third line is
    // reported.
    for (std::size_t i = std::size_t(shape.namesLineIndex) + 1; i < lines.size(); ++i) {
        if (Skipped(lines[i]))
            continue;
        if (++record == shape.records)
            return "line " + std::to_string(i + 1) + ": " + RecordFault(lines[i], shape.columns);
    }
    return "the table cannot be read";
}
