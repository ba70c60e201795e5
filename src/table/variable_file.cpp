/*
 * Reads and writes variable files, one "name: role: [low, high]" entry line per data column.
 * ReadEntries is the one parser behind the text readers, the file readers and the fault describer.
 * It walks the entries with the token helpers, stores roles into the caller's vector and contexts
 * into the table's low and high arrays, and records the first fault in an EntryFault.
 * DescribeVariableFault runs that parse again on a fresh table to turn a result code into a
 * sentence. Writing goes through WriteVariableEntries inside WriteFileSafely, and
 * WriteDefaultVariableFile first gets each column's range from the data file.
 */
#include "table/variable_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <new>
#include <string_view>

#include "platform/safe_file_writer.h"
#include "platform/whole_file.h"
#include "table/csv_reader.h"
#include "table/dat_format.h"
#include "table/dat_lines.h"
#include "table/data_file.h"
#include "table/data_stream.h"
#include "table/decimal_text.h"

namespace {

// The role: a decimal integer that fits an int, ended by the role's colon or
// by whitespace. Returns the end of its digits, or nullptr.
const char* ReadRole(const char* p, int& role)
{
    // from_chars takes no leading '+', so start skips it, while a '-' stays in the text it
    // converts: for "-1:" start is at '-', p ends on ':' and role becomes -1.
    const char* start = p;
    if (*p == '+')
        ++start, ++p;
    else if (*p == '-')
        ++p;
    if (!IsDigit(*p))
        return nullptr;
    while (IsDigit(*p))
        ++p;
    // A digit run followed by a token character other than ':' (as in "12a") is no role.
    if (*p != ':' && IsTokenChar(*p))
        return nullptr;
    // Digits beyond the range of int, such as "99999999999", fail here with result_out_of_range.
    const auto result = std::from_chars(start, p, role);
    if (result.ec != std::errc() || result.ptr != p)
        return nullptr;
    return p;
}

// The context "[low, high]". Returns false when not even the low end can be
// read; when only the low end can be read, the high end keeps its value.
bool ReadContext(const char* p, float& low, float& high)
{
    if (*p != '[')
        return false;
    ++p;
    SkipBlanks(p);
    float value = 0.0f;
    const char* end = ReadDataNumber(p, value);
    if (end == nullptr)
        return false;
    low = value;
    p = end;
    SkipBlanks(p);
    // "[2]" with no comma sets low and leaves high as it was, and still counts as read.
    if (*p != ',')
        return true;
    ++p;
    SkipBlanks(p);
    // An unreadable high, as in "[2, zz]", keeps the old high and the context still counts as
    // read.
    if (ReadDataNumber(p, value) != nullptr)
        high = value;
    return true;
}

// Where a reading stopped: the entry (from 0) and whether the text had
// ended there.
struct EntryFault {
    // -1 means no fault was recorded.
    int entry = -1;
    bool atEnd = false;
    int result = kVarOk; // what was wrong there
};

int ReadEntries(std::vector<int>& roles, const char* text, DataTable& table, int columns,
                bool fTransform, EntryFault* fault = nullptr)
{
    EntryFault ignored;
    if (fault == nullptr)
        fault = &ignored;
    // A negative count reads nothing; the Linguistic role checks below then find an empty range
    // and return kVarNoSuccedent.
    if (columns < 0)
        columns = 0;
    const auto count = static_cast<std::size_t>(columns);
    // Precondition: the table already holds a context slot for every column, since contexts are
    // written in place.
    if (table.low.size() < count || table.high.size() < count)
        return kVarUnreadable;
    // roles only grows, by zeros; existing elements are overwritten one per column read.
    if (roles.size() < count)
        roles.resize(count, 0);

    int result = kVarOk;
    const char* p = SkipByteOrderMark(text);
    for (int column = 0; column < columns; ++column) {
        SkipToken(p); // the name and its colon
        SkipBlanks(p);
        int role = 0;
        const char* end = ReadRole(p, role);
        // atEnd tells a file that ran out of lines apart from a line with a bad role, and
        // DescribeVariableFault words the two differently.
        if (end == nullptr) {
            *fault = {column, *p == '\0', kVarUnreadable};
            result = kVarUnreadable;
            break;
        }
        // The F-transform stops at once and skips the role checks below, so kVarBadRole is never
        // overridden.
        if (fTransform && role < -1) {
            *fault = {column, false, kVarBadRole};
            return kVarBadRole;
        }
        roles[column] = role;
        p = end;
        SkipToken(p);
        SkipBlanks(p);
        // A bad context does not stop reading, so later roles are still collected; only the first
        // such fault is recorded.
        if (!ReadContext(p, table.low[column], table.high[column])) {
            if (result == kVarOk)
                *fault = {column, false, kVarBadContext};
            result = kVarBadContext;
        }
        // Anything after the context on the line is ignored.
        NextLine(p);
    }

    // These checks override any earlier result, including kVarUnreadable and kVarBadContext.
    // kVarNoSuccedent is checked last and wins: roles {0, 0} give 3, and roles {1, 1} give 3 too.
    if (!fTransform) {
        // Roles left at 0 by an early stop count too.
        const auto first = roles.begin();
        const auto last = first + columns;
        if (std::find(first, last, 1) == last)
            result = kVarNoAntecedent;
        if (std::find(first, last, 2) == last)
            result = kVarNoSuccedent;
    }
    return result;
}

int ReadEntriesFromFile(std::vector<int>& roles, const std::string& path, DataTable& table,
                        int columns, bool fTransform)
{
    LargeBuffer text;
    // Both an unreadable file and a lack of memory come back as kVarUnreadable.
    if (ReadWholeFileQuietly(text, path) != WholeFileRead::Ok)
        return kVarUnreadable;
    return ReadEntries(roles, text.get(), table, columns, fTransform);
}

} // namespace

std::string DescribeVariableFault(const std::string& path, int columns, int result, bool fTransform)
{
    if (result == kVarOk)
        return {};
    // A non-empty reason from DescribeUnreadableFile is returned as it stands.
    if (std::string unreadable = DescribeUnreadableFile(path); !unreadable.empty())
        return unreadable;
    LargeBuffer text;
    if (ReadWholeFileQuietly(text, path) != WholeFileRead::Ok)
        return "it cannot be read";
    // A fresh table sized to columns passes ReadEntries' size check and leaves the caller's table
    // untouched.
    DataTable table;
    const auto count = static_cast<std::size_t>(std::max(columns, 0));
    table.low.resize(count);
    table.high.resize(count);
    std::vector<int> roles(count, 0);
    EntryFault fault;
    // The return value is not needed; fault and the roles left behind drive the message.
    ReadEntries(roles, text.get(), table, columns, fTransform, &fault);
    // The first fault in the file, before the roles that it left missing.
    const std::string line = "line " + std::to_string(fault.entry + 1) + ": ";
    // Here fault.entry counts the entries read before the text ended: two lines against three
    // columns give "it has 2 entry lines where the data has 3 columns".
    if (fault.result == kVarUnreadable && fault.atEnd)
        return "it has " + std::to_string(fault.entry) + " entry lines where the data has " +
               std::to_string(columns) + " columns";
    if (fault.result == kVarUnreadable)
        return line + "no whole-number role after the name";
    if (fault.result == kVarBadRole)
        return line + "a role below -1";
    // A context fault is named only when it was the caller's result; when a role was missing
    // instead, the role messages below take over.
    if (fault.result == kVarBadContext && result == kVarBadContext)
        return line + "the context cannot be read";
    const bool antecedent = std::find(roles.begin(), roles.end(), 1) != roles.end();
    const bool succedent = std::find(roles.begin(), roles.end(), 2) != roles.end();
    if (!antecedent && !succedent)
        return "no column has role 1 (antecedent) or role 2 (succedent)";
    if (!antecedent)
        return "no column has role 1 (antecedent)";
    if (!succedent)
        return "no column has role 2 (succedent)";
    return {};
}

std::string DescribeEqualContext(const DataTable& table, int columns,
                                 const std::vector<int>* selection)
{
    std::vector<int> all;
    // With no selection, every column from 0 to columns - 1 is checked.
    if (selection == nullptr) {
        for (int column = 0; column < columns; ++column)
            all.push_back(column);
        selection = &all;
    }
    for (const int column : *selection) {
        const auto c = static_cast<std::size_t>(column);
        // Indices that are negative or past any of the table's arrays are skipped, not reported.
        if (column < 0 || c >= table.low.size() || c >= table.high.size() ||
            c >= table.names.size())
            continue;
        // A signed context is judged on a scale symmetric about zero, which
        // never has equal ends.
        if (table.low[c] >= 0.0f && table.low[c] == table.high[c]) {
            // Two %g values with the brackets and comma fit well within 64 bytes.
            char ends[64];
            std::snprintf(ends, sizeof ends, "[%g, %g]", static_cast<double>(table.low[c]),
                          static_cast<double>(table.high[c]));
            return "the context of column " + table.names[c] + " has equal ends " + ends;
        }
    }
    return {};
}

std::vector<std::string> ReadVariableNames(const std::string& path, int columns)
{
    std::vector<std::string> names;
    LargeBuffer text;
    if (ReadWholeFileQuietly(text, path) != WholeFileRead::Ok)
        return names;
    // Entry k is line k, as the readers take it.
    const char* p = SkipByteOrderMark(text.get());
    // Stops at the end of the text, so a short file gives fewer names than columns.
    for (int column = 0; column < columns && *p != '\0'; ++column) {
        SkipBlanks(p);
        const char* start = p;
        SkipToken(p);
        std::string_view name(start, static_cast<std::size_t>(p - start));
        // The name is cut at its first colon ("x:" becomes "x"); a token without a colon is kept
        // whole.
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
            name = name.substr(0, colon);
        names.emplace_back(name);
        NextLine(p);
    }
    return names;
}

std::vector<std::string> MovedVariableLines(std::span<const std::string> dataNames,
                                            std::span<const std::string> varNames)
{
    std::vector<std::string> lines;
    // Only positions present in both lists are compared; extra names on either side give no line.
    const std::size_t count = std::min(dataNames.size(), varNames.size());
    for (std::size_t k = 0; k < count; ++k) {
        if (varNames[k] == dataNames[k])
            continue;
        // Positions are reported from 1, matching the line numbers users see.
        const std::string number = std::to_string(k + 1);
        lines.push_back("line " + number + " of the variable file names \"" + varNames[k] +
                        "\" where column " + number + " of the data is \"" + dataNames[k] +
                        "\"; variables are matched by position");
    }
    return lines;
}

int ReadVariableText(std::vector<int>& roles, const char* text, DataTable& table, int columns)
{
    return ReadEntries(roles, text, table, columns, false);
}

int ReadFTVariableText(std::vector<int>& roles, const char* text, DataTable& table, int columns)
{
    return ReadEntries(roles, text, table, columns, true);
}

int ReadVariableFile(std::vector<int>& roles, const std::string& path, DataTable& table,
                     int columns)
{
    return ReadEntriesFromFile(roles, path, table, columns, false);
}

int ReadFTVariableFile(std::vector<int>& roles, const std::string& path, DataTable& table,
                       int columns)
{
    return ReadEntriesFromFile(roles, path, table, columns, true);
}

bool WriteVariableEntries(std::FILE* stream, std::span<const std::string> names,
                          std::span<const float> low, std::span<const float> high, int columns)
{
    if (columns < 0 || names.size() < static_cast<std::size_t>(columns) ||
        low.size() < static_cast<std::size_t>(columns) ||
        high.size() < static_cast<std::size_t>(columns))
        return false;
    for (int column = 0; column < columns; ++column) {
        // The last column is the succedent and all others are antecedents: three columns give
        // roles 1, 1 and 2.
        const int role = column == columns - 1 ? 2 : 1;
        const double lowEnd = low[column];
        const double highEnd = high[column];
        // %.3f fixes three decimals, so 9.5 is written as "9.500"; a negative return from fprintf
        // means the stream failed.
        if (std::fprintf(stream, "%s: %i: [%.3f, %.3f]\n", names[column].c_str(), role, lowEnd,
                         highEnd) < 0)
            return false;
    }
    return true;
}

namespace {

int WriteEntriesFile(const std::string& path, std::span<const std::string> names,
                     std::span<const float> low, std::span<const float> high, int columns,
                     std::error_code* error, const SafeWriteOptions& options)
{
    const std::error_code result = WriteFileSafely(
        path,
        [&](std::FILE* stream) { return WriteVariableEntries(stream, names, low, high, columns); },
        options);
    if (error != nullptr)
        *error = result;
    // A set error_code means the write failed, giving 1; success gives 0.
    return result ? 1 : 0;
}

} // namespace

int WriteVariableFile(const std::string& path, std::span<const std::string> names,
                      std::span<const float> low, std::span<const float> high, int columns,
                      std::error_code* error)
{
    return WriteEntriesFile(path, names, low, high, columns, error, {});
}

int WriteDefaultVariableFile(const std::string& dataPath, const std::string& varPath,
                             const OutputLineSink& addOutputLine, char delimiter,
                             std::error_code* error)
{
    // With an empty sink the report lines are dropped, while the result codes still tell what
    // happened.
    auto report = [&addOutputLine](const char* line) {
        if (addOutputLine)
            addOutputLine(line);
    };

    DataTable table;
    DataShape shape;
    DataLoadOptions load;
    load.delimiter = delimiter;
    // A data file's ranges need only one pass over its records, a block at a
    // time; a CSV table, or a file that pass cannot take, is read whole.
    const bool streamed = !IsCsvPath(dataPath) && StreamColumnRanges(dataPath, table, shape);
    // A successful stream skips LoadDataTable; a failed one falls back to it.
    switch (streamed ? DataLoad::Ok : LoadDataTable(dataPath, table, shape, load)) {
    case DataLoad::Ok:
        break;
    case DataLoad::Unreadable:
        report("Error opening file with data.");
        return kDefaultVarNoData;
    case DataLoad::NoMemory:
        report("Not enough memory to read the data file.");
        return kDefaultVarNoMemory;
    case DataLoad::BadData:
    case DataLoad::Refused:
        // Without a record there is no minimum or maximum to write.
        report("Error reading data");
        return kDefaultVarBadData;
    }
    int written = 1;
    // A default file takes the place of none: a device, a named pipe or a
    // folder at the path is the user's and is never written into.
    SafeWriteOptions options;
    // regularOnly makes the safe writer refuse a path that is not a regular file.
    options.regularOnly = true;
    try {
        written = WriteEntriesFile(varPath, table.names, table.low, table.high, shape.columns,
                                   error, options);
    } catch (const std::bad_alloc&) {
        report("Not enough memory to write the variable file.");
        return kDefaultVarNoMemory;
    }
    FreeDataTable(table, shape);
    // WriteEntriesFile's 0 for success maps to kDefaultVarWritten; any other value becomes
    // kDefaultVarWriteFailed with nothing reported.
    return written == 0 ? kDefaultVarWritten : kDefaultVarWriteFailed;
}

VariableFileMethod DetectVariableFileMethod(const std::string& path)
{
    LargeBuffer text;
    std::size_t length = 0;
    // The length bounds the view below to the bytes actually read.
    if (ReadWholeFileQuietly(text, path, &length) != WholeFileRead::Ok)
        return VariableFileMethod::Unreadable;
    // Only the F-transform marks its succedent with role -1.
    const std::string_view bytes(text.get(), length);
    // Any text containing ": -1" counts, wherever it appears, so a role such as -12 also selects
    // the F-transform.
    return bytes.find(": -1") != std::string_view::npos ? VariableFileMethod::FTransform
                                                        : VariableFileMethod::Linguistic;
}
