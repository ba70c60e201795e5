#include "table/data_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/whole_file.h"
#include "table/csv_reader.h"
#include "table/dat_format.h"
#include "table/dat_reading.h"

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

DataLoad LoadDataText(const char* text, std::size_t length, DataTable& table, DataShape& shape,
                      const DataLoadOptions& options)
{
    FreeDataTable(table, shape);
    shape = DataShape();
    try {
        return FillDataTable(text, length, table, shape, options);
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
        if (const DataLoad loaded = FillDataTable(text.get(), length, table, shape, options);
            loaded != DataLoad::Ok)
            return loaded;
        text.reset(); // the table holds everything from here on
    } catch (const std::bad_alloc&) {
        FreeDataTable(table, shape);
        return DataLoad::NoMemory;
    }
    return DataLoad::Ok;
}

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
            return DescribeDataText(head.c_str());
        LargeBuffer text;
        if (ReadWholeFileQuietly(text, path) != WholeFileRead::Ok)
            return "it cannot be read";
        return DescribeDataText(text.get());
    } catch (const std::bad_alloc&) {
        return "it does not fit in memory";
    }
}
