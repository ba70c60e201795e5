#include "mining/streamed_records.h"

#include <algorithm>
#include <cstddef>

#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "mining/context_universe.h"
#include "mining/fill_data.h"
#include "table/data_stream.h"
#include "table/variable_file.h"

namespace {

// The contexts of a table of these names as the variable file gives them,
// every one of them read; false when it gives less.
bool ReadContexts(const std::string& varPath, DataTable& table, int& antecedents)
{
    const int columns = static_cast<int>(table.names.size());
    std::vector<int> roles(static_cast<std::size_t>(columns), 0);
    if (ReadVariableFile(roles, varPath, table, columns) != kVarOk)
        return false;
    antecedents = static_cast<int>(std::count(roles.begin(), roles.end(), 1));
    return true;
}

// A data file's records, a block as the stream reads it.
class FileBlocks {
public:
    explicit FileBlocks(DataStream& stream) : stream_(stream) {}
    bool Next(DataRows& rows, bool& fault)
    {
        const DataStream::Step step = stream_.Next(rows);
        fault = step == DataStream::Step::Fault;
        return step == DataStream::Step::Block;
    }
    // After the first block: its bytes per record size every column for the
    // whole file, so that none grows by copying.
    std::size_t ExpectedRecords(int firstBlock) const
    {
        const double perRecord =
            static_cast<double>(stream_.BytesRead()) / static_cast<double>(firstBlock);
        return static_cast<std::size_t>(static_cast<double>(stream_.FileSize()) / perRecord * 1.02 +
                                        4096);
    }
    int Percent() const
    {
        if (stream_.FileSize() <= 0)
            return -1;
        return static_cast<int>(100 * std::min(stream_.BytesRead(), stream_.FileSize()) /
                                stream_.FileSize());
    }
    long long Records() const { return stream_.Records(); }
    const std::vector<float>& Minimum() const { return stream_.Minimum(); }
    const std::vector<float>& Maximum() const { return stream_.Maximum(); }

private:
    DataStream& stream_;
};

// Columns of doubles, a block of records at a time as floats, with their
// ranges as LoadDataTable finds them. A missing value is a fault: the whole
// table then leaves its record out as a data file's would be.
class ColumnBlocks {
public:
    explicit ColumnBlocks(const ValueColumns& columns)
        : columns_(columns), minimum_(columns.data.size(), 0.0f),
          maximum_(columns.data.size(), 0.0f)
    {
    }
    bool Next(DataRows& rows, bool& fault)
    {
        // A block's floats stay in the nearest caches while they are labelled.
        constexpr std::size_t kBlockRecords = std::size_t{1} << 16;
        fault = false;
        const std::size_t width = columns_.data.size();
        const std::size_t count = std::min(kBlockRecords, columns_.records - next_);
        if (count == 0)
            return false;
        rows.Reshape(static_cast<int>(count), static_cast<int>(width));
        bool missing = false;
        for (std::size_t c = 0; c < width; ++c) {
            const double* value =
                columns_.data[c] + static_cast<std::ptrdiff_t>(next_) * columns_.strides[c];
            float* out = rows.data() + c;
            float low = next_ == 0 ? static_cast<float>(*value) : minimum_[c];
            float high = next_ == 0 ? low : maximum_[c];
            for (std::size_t r = 0; r < count; ++r, value += columns_.strides[c], out += width) {
                const auto f = static_cast<float>(*value);
                *out = f;
                missing |= f != f;
                low = f < low ? f : low;
                high = f > high ? f : high;
            }
            minimum_[c] = low;
            maximum_[c] = high;
        }
        next_ += count;
        fault = missing;
        return !missing;
    }
    std::size_t ExpectedRecords(int /*firstBlock*/) const { return columns_.records; }
    int Percent() const
    {
        return columns_.records == 0 ? -1 : static_cast<int>(100 * next_ / columns_.records);
    }
    long long Records() const { return static_cast<long long>(next_); }
    const std::vector<float>& Minimum() const { return minimum_; }
    const std::vector<float>& Maximum() const { return maximum_; }

private:
    const ValueColumns& columns_;
    std::size_t next_ = 0;
    std::vector<float> minimum_;
    std::vector<float> maximum_;
};

// Labels every record of `blocks` into `base`; the fill is undone unless it
// completes.
template <class Blocks>
StreamedRead FillFromBlocks(MiningHost& host, Blocks& blocks, int columns, CRuleBase& base,
                            const std::vector<int>& defaultRoles, int rangeCode)
{
    const auto stopped = [&host] { return host.StopRequested(); };
    BlockFill fill(base, columns, defaultRoles, rangeCode);
    DataRows rows;
    bool reserved = false;
    int percent = -1;
    bool fault = false;
    while (blocks.Next(rows, fault)) {
        if (!reserved && rows.size() > 0) {
            fill.Reserve(blocks.ExpectedRecords(rows.size()));
            reserved = true;
        }
        if (!fill.Add(rows, stopped))
            return StreamedRead::Stopped;
        const int done = blocks.Percent();
        if (done >= 0 && done != percent)
            host.ReportProgress(percent = done);
    }
    if (fault || blocks.Records() == 0)
        return StreamedRead::Declined;
    return fill.Finish(&host) ? StreamedRead::Filled : StreamedRead::Stopped;
}

// The labelling of the records of `blocks` into `records`, whose table holds
// the names, over the contexts of `varPath`.
template <class Blocks>
StreamedRead LabelBlocks(MiningHost& host, Blocks& blocks, const std::string& varPath,
                         int rangeCode, int maxLength, StreamedRecords& records)
{
    DataTable& table = records.table;
    const int columns = static_cast<int>(table.names.size());
    for (int column = 0; column < columns; ++column)
        table.defaultRoles[static_cast<std::size_t>(column)] = column == columns - 1 ? 1 : 0;
    int antecedents = 0;
    if (columns < 2 || !ReadContexts(varPath, table, antecedents) || maxLength > antecedents)
        return StreamedRead::Declined;
    const std::vector<float> low = table.low;
    const std::vector<float> high = table.high;
    std::unique_ptr<CUniverse> contexts = BuildContextUniverse(low, high, columns);
    if (!contexts)
        return StreamedRead::Declined;

    records.base = std::make_unique<CRuleBase>(columns - 1, 1, table.names, table.defaultRoles,
                                               *contexts, kDiscretisation);
    const StreamedRead read =
        FillFromBlocks(host, blocks, columns, *records.base, table.defaultRoles, rangeCode);
    if (read != StreamedRead::Filled) {
        records.base.reset();
        return read;
    }
    records.shape = DataShape{columns, static_cast<int>(blocks.Records()), 0, 0};
    table.minimum = blocks.Minimum();
    table.maximum = blocks.Maximum();
    // The run reads the variable file over the ranges again: it must give
    // the contexts the records were labelled with.
    table.low = table.minimum;
    table.high = table.maximum;
    if (!ReadContexts(varPath, table, antecedents) || table.low != low || table.high != high) {
        records.base.reset();
        return StreamedRead::Declined;
    }
    return StreamedRead::Filled;
}

} // namespace

StreamedRead StreamRecords(MiningHost& host, const std::string& dataPath,
                           const std::string& varPath, int rangeCode, int maxLength,
                           StreamedRecords& records)
{
    DataStream stream;
    if (!OpenStreamedTable(dataPath, stream, records.table))
        return StreamedRead::Declined;
    FileBlocks blocks(stream);
    return LabelBlocks(host, blocks, varPath, rangeCode, maxLength, records);
}

StreamedRead LabelValueColumns(MiningHost& host, const ValueColumns& columns,
                               const std::string& varPath, int rangeCode, int maxLength,
                               StreamedRecords& records)
{
    AllocDataTable(records.table, DataShape{static_cast<int>(columns.names.size()), 0, 0, 0});
    records.table.names = columns.names;
    ColumnBlocks blocks(columns);
    return LabelBlocks(host, blocks, varPath, rangeCode, maxLength, records);
}

void FillTableFromColumns(const ValueColumns& columns, DataTable& table)
{
    DataShape shape;
    shape.columns = static_cast<int>(columns.names.size());
    shape.records = static_cast<int>(columns.records);
    AllocDataTable(table, DataShape{shape.columns, 0, 0, 0});
    table.names = columns.names;
    table.rows.AllocateForOverwrite(shape.records, shape.columns);
    // Record by record: the table is written once, in order, while the
    // columns are read side by side.
    float* out = table.rows.data();
    const std::size_t width = columns.names.size();
    for (std::size_t r = 0; r < columns.records; ++r, out += width)
        for (std::size_t c = 0; c < width; ++c)
            out[c] = static_cast<float>(
                columns.data[c][static_cast<std::ptrdiff_t>(r) * columns.strides[c]]);
    ComputeColumnRanges(table, shape);
}
