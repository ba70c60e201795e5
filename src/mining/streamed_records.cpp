#include "mining/streamed_records.h"

#include <algorithm>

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

// Labels every record of the stream into `base`; the fill is undone unless
// it completes.
StreamedRead FillFromStream(MiningHost& host, DataStream& stream, CRuleBase& base,
                            const std::vector<int>& defaultRoles, int rangeCode)
{
    const auto stopped = [&host] { return host.StopRequested(); };
    BlockFill fill(base, stream.Columns(), defaultRoles, rangeCode);
    DataRows rows;
    bool reserved = false;
    int percent = -1;
    for (;;) {
        const DataStream::Step step = stream.Next(rows);
        if (step == DataStream::Step::Fault)
            return StreamedRead::Declined;
        if (step == DataStream::Step::End)
            break;
        if (!reserved && rows.size() > 0) {
            // The first block's bytes per record size every column for the
            // whole file, so that none grows by copying.
            const double perRecord =
                static_cast<double>(stream.BytesRead()) / static_cast<double>(rows.size());
            fill.Reserve(static_cast<std::size_t>(
                static_cast<double>(stream.FileSize()) / perRecord * 1.02 + 4096));
            reserved = true;
        }
        if (!fill.Add(rows, stopped))
            return StreamedRead::Stopped;
        if (stream.FileSize() > 0) {
            const auto done = static_cast<int>(
                100 * std::min(stream.BytesRead(), stream.FileSize()) / stream.FileSize());
            if (done != percent)
                host.ReportProgress(percent = done);
        }
    }
    if (stream.Records() == 0)
        return StreamedRead::Declined;
    return fill.Finish(&host) ? StreamedRead::Filled : StreamedRead::Stopped;
}

} // namespace

StreamedRead StreamRecords(MiningHost& host, const std::string& dataPath,
                           const std::string& varPath, int rangeCode, int maxLength,
                           StreamedRecords& records)
{
    DataStream stream;
    DataTable& table = records.table;
    if (!OpenStreamedTable(dataPath, stream, table))
        return StreamedRead::Declined;
    const int columns = stream.Columns();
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
        FillFromStream(host, stream, *records.base, table.defaultRoles, rangeCode);
    if (read != StreamedRead::Filled) {
        records.base.reset();
        return read;
    }
    records.shape = DataShape{columns, static_cast<int>(stream.Records()), 0, 0};
    table.minimum = stream.Minimum();
    table.maximum = stream.Maximum();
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
