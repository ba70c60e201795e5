/*
 * Reads a table file once and sums it up for display. ReadDataSnapshot records the file's size and
 * modification time, then loads it as a table. It stores either the reason loading failed or the
 * list of columns the reader dropped. For each kept column it counts missing values and finds the
 * range, then fills a kBins-bar histogram over that range in a second pass. Current later takes a
 * fresh stamp and compares it with the stored one to tell whether the file has changed since.
 */
#include "dialogs/data_snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "table/csv_reader.h"

TDataSnapshot::~TDataSnapshot()
{
    // The table goes back through FreeDataTable together with the shape it was loaded under.
    FreeDataTable(table, shape);
}

namespace {

bool FileStamp(const std::string& path, long long& size, long long& modified)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    size = static_cast<long long>(info.st_size);
    // Seconds are scaled to nanoseconds and the nanosecond part is added, so a single number
    // orders both.
    modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

} // namespace

bool TDataSnapshot::Current() const
{
    long long nowSize = -1, nowModified = 0;
    // A file that can no longer be stat-ed counts as changed, just like one with a new size or
    // time.
    return FileStamp(path, nowSize, nowModified) && nowSize == size && nowModified == modified;
}

std::shared_ptr<TDataSnapshot> ReadDataSnapshot(const std::string& path)
{
    auto snapshot = std::make_shared<TDataSnapshot>();
    snapshot->path = path;
    // A failed stat leaves size at -1, which no later stat reports, so Current then stays false.
    FileStamp(path, snapshot->size, snapshot->modified);
    DataLoadOptions load;
    load.requireRecords = false;
    CsvReport csv;
    load.csvReport = &csv;
    switch (LoadDataTable(path, snapshot->table, snapshot->shape, load)) {
    case DataLoad::Ok:
        break;
    case DataLoad::Unreadable:
        snapshot->error = "the file cannot be read";
        return snapshot;
    case DataLoad::NoMemory:
        snapshot->error = "the table does not fit in memory";
        return snapshot;
    case DataLoad::BadData:
    case DataLoad::Refused:
        snapshot->error = csv.error.empty() ? "the file is not a table" : CsvErrorText(csv);
        return snapshot;
    }
    for (const CsvDroppedColumn& column : csv.textColumns)
        snapshot->leftOut.push_back(column.name + ": holds text (line " +
                                    std::to_string(column.line) + ": \"" + column.value + "\")");
    for (const CsvDroppedColumn& column : csv.emptyColumns)
        snapshot->leftOut.push_back(column.name + ": holds no values");

    const DataRows& rows = snapshot->table.rows;
    const int columns = rows.columns();
    snapshot->columns.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c) {
        TDataSnapshot::Column& column = snapshot->columns[std::size_t(c)];
        column.histogram.assign(TDataSnapshot::kBins, 0);
        float low = INFINITY, high = -INFINITY;
        for (int r = 0; r < rows.size(); ++r) {
            const float v = rows[r][std::size_t(c)];
            if (IsMissingValue(v)) {
                ++column.missing;
                continue;
            }
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // When every row is missing, or there are no rows, low and high keep their infinite start
        // values and this test fails. Minimum and maximum then stay 0 and the histogram stays all
        // zeros.
        if (!(low <= high))
            continue; // no value at all
        column.minimum = low;
        column.maximum = high;
        const double width = double(high) - double(low);
        for (int r = 0; r < rows.size(); ++r) {
            const float v = rows[r][std::size_t(c)];
            if (IsMissingValue(v))
                continue;
            // Example: low 0, high 12, v 6 gives 6/12*24 = bin 12, while v = high gives 24, which
            // is clamped to 23. A constant column has width 0, so all of its values land in bin 0.
            int bin = width > 0 ? int((double(v) - low) / width * TDataSnapshot::kBins) : 0;
            bin = std::clamp(bin, 0, TDataSnapshot::kBins - 1);
            ++column.histogram[std::size_t(bin)];
        }
    }
    return snapshot;
}
