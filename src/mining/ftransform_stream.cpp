#include "mining/ftransform_stream.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "mining/stop_poll.h"
#include "table/data_stream.h"
#include "table/variable_file.h"

namespace {

// The selected columns' values of every record, kept for the quality sums
// while they take at most this many bytes a cell of the file (and the run's
// allowance); beyond, the file is read again instead.
constexpr double kKeptBytesPerCell = 1.5;

// Reads every block of the stream into `take`, with the bytes read as the
// progress. Declined on a fault or a file without records.
StreamedRead ReadBlocks(MiningHost& host, DataStream& stream,
                        const std::function<void(const DataRows&)>& take)
{
    DataRows rows;
    int percent = -1;
    for (;;) {
        if (host.StopRequested())
            return StreamedRead::Stopped;
        const DataStream::Step step = stream.Next(rows);
        if (step == DataStream::Step::Fault)
            return StreamedRead::Declined;
        if (step == DataStream::Step::End)
            break;
        take(rows);
        if (stream.FileSize() > 0) {
            const auto done = static_cast<int>(
                100 * std::min(stream.BytesRead(), stream.FileSize()) / stream.FileSize());
            if (done != percent)
                host.ReportProgress(percent = done);
        }
    }
    return stream.Records() == 0 ? StreamedRead::Declined : StreamedRead::Filled;
}

// The selected columns of a row as a record of the learner: bounded to their
// contexts as the whole read bounds its table, then widened to doubles.
class RecordMaker {
public:
    RecordMaker(const DataTable& table, std::vector<int> selected)
        : selected_(std::move(selected)), record_(selected_.size())
    {
        for (int c : selected_) {
            low_.push_back(table.low[static_cast<std::size_t>(c)]);
            high_.push_back(table.high[static_cast<std::size_t>(c)]);
        }
    }

    std::size_t Width() const { return selected_.size(); }

    // The record of a row; its bounded values also go to `kept` when given.
    const double* Make(std::span<const float> row, float* kept)
    {
        for (std::size_t i = 0; i < selected_.size(); ++i) {
            float v = row[static_cast<std::size_t>(selected_[i])];
            if (v > high_[i])
                v = high_[i];
            if (v < low_[i])
                v = low_[i];
            if (kept != nullptr)
                kept[i] = v;
            record_[i] = v;
        }
        return record_.data();
    }

    // The record of values kept by Make.
    const double* Widen(const float* kept)
    {
        for (std::size_t i = 0; i < selected_.size(); ++i)
            record_[i] = kept[i];
        return record_.data();
    }

private:
    std::vector<int> selected_;
    std::vector<float> low_;
    std::vector<float> high_;
    std::vector<double> record_;
};

// Whether two tables agree on the contexts of the given columns.
bool SameContexts(const DataTable& a, const DataTable& b, const std::vector<int>& columns)
{
    return std::all_of(columns.begin(), columns.end(), [&](int c) {
        const auto k = static_cast<std::size_t>(c);
        return a.low[k] == b.low[k] && a.high[k] == b.high[k];
    });
}

// Reads the roles and contexts of the variable file over the table's ranges;
// false when the run would end at the reading.
bool ReadRoles(const std::string& varPath, DataTable& table, std::vector<int>& roles)
{
    const int columns = static_cast<int>(table.names.size());
    roles.assign(static_cast<std::size_t>(columns), 0);
    const int result = ReadFTVariableFile(roles, varPath, table, columns);
    return result == kVarOk || result == kVarBadContext;
}

// A second and third look at the records for the quality sums: the kept
// values, or the file read again. `changed` is set when the file no longer
// gives the records that were learned.
TRecordPass KeptReplay(MiningHost& host, std::shared_ptr<std::vector<std::vector<float>>> kept,
                       RecordMaker maker, int records)
{
    return [&host, kept = std::move(kept), maker = std::move(maker),
            records](const TRecordSink& take) mutable {
        StopPoll poll(&host, records);
        long long j = 0;
        const std::size_t width = maker.Width();
        for (const std::vector<float>& block : *kept) {
            for (std::size_t at = 0; at < block.size(); at += width, ++j) {
                if (poll.At(j))
                    return false;
                take(maker.Widen(block.data() + at));
            }
        }
        return true;
    };
}

TRecordPass FileReplay(MiningHost& host, const std::string& dataPath, RecordMaker maker,
                       const DataTable& learned, int records, std::shared_ptr<bool> changed)
{
    return [&host, dataPath, maker = std::move(maker), minimum = learned.minimum,
            maximum = learned.maximum, records, changed](const TRecordSink& take) mutable {
        DataStream stream;
        if (!stream.Open(dataPath)) {
            *changed = true;
            return false;
        }
        const StreamedRead read = ReadBlocks(host, stream, [&](const DataRows& rows) {
            for (int j = 0; j < rows.size(); ++j)
                take(maker.Make(rows[j], nullptr));
        });
        if (read == StreamedRead::Stopped)
            return false;
        if (read != StreamedRead::Filled || stream.Records() != records ||
            stream.Minimum() != minimum || stream.Maximum() != maximum) {
            *changed = true;
            return false;
        }
        return true;
    };
}

} // namespace

StreamedRead StreamFTransform(MiningHost& host, const std::string& dataPath,
                              const std::string& varPath, const CheckedParams& params,
                              StreamedFTransform& run)
{
    DataStream stream;
    DataTable& table = run.table;
    if (!OpenStreamedTable(dataPath, stream, table))
        return StreamedRead::Declined;
    const int columns = stream.Columns();
    FTransformWork& work = run.work;
    work.columns = columns;

    // A context the variable file gives reads the same over any ranges.
    if (!ReadRoles(varPath, table, run.roles) || SelectVariables(run.roles, work) != nullptr)
        return StreamedRead::Declined;
    const std::vector<int> selected = work.Selected();
    DataTable probe;
    probe.names = table.names;
    probe.low.assign(static_cast<std::size_t>(columns), 1.0f);
    probe.high.assign(static_cast<std::size_t>(columns), 1.0f);
    std::vector<int> probeRoles;
    bool ranged = false;
    std::vector<float> firstMinimum;
    std::vector<float> firstMaximum;
    if (!ReadRoles(varPath, probe, probeRoles) || probeRoles != run.roles ||
        !SameContexts(table, probe, selected)) {
        // Read over the column ranges, as the whole read reads it: a first
        // pass finds them.
        DataStream ranging;
        if (!ranging.Open(dataPath))
            return StreamedRead::Declined;
        const StreamedRead read = ReadBlocks(host, ranging, [](const DataRows&) {});
        if (read != StreamedRead::Filled)
            return read;
        firstMinimum = table.low = ranging.Minimum();
        firstMaximum = table.high = ranging.Maximum();
        if (!ReadRoles(varPath, table, run.roles) || SelectVariables(run.roles, work) != nullptr ||
            work.Selected() != selected)
            return StreamedRead::Declined;
        ranged = true;
    }
    const DataTable contexts = table;
    if (MakeLearner(run.roles, params, work) != LearnerMade::Ok)
        return StreamedRead::Declined;

    FTr_learn& learner = *work.learner;
    learner.Reset();
    RecordMaker maker(table, selected);
    // Whether n records may hold this many bytes each.
    const auto fits = [&run, columns](double bytes, long long n) {
        return bytes * static_cast<double>(n) <=
               kKeptBytesPerCell * static_cast<double>(columns) * static_cast<double>(n) +
                   static_cast<double>(run.allowance);
    };
    const double keptBytes = static_cast<double>(sizeof(float) * selected.size());
    bool keep = true;
    auto kept = std::make_shared<std::vector<std::vector<float>>>();
    const StreamedRead read = ReadBlocks(host, stream, [&](const DataRows& rows) {
        if (keep && !fits(keptBytes, stream.Records())) {
            // Beyond the bound: the file will be read again instead.
            keep = false;
            std::vector<std::vector<float>>().swap(*kept);
        }
        float* values = nullptr;
        if (keep)
            values =
                kept->emplace_back(static_cast<std::size_t>(rows.size()) * maker.Width()).data();
        for (int j = 0; j < rows.size(); ++j) {
            learner.Learn(maker.Make(rows[j], values));
            if (values != nullptr)
                values += maker.Width();
        }
    });
    if (read != StreamedRead::Filled)
        return read;
    const int records = static_cast<int>(stream.Records());
    if (ranged && (stream.Minimum() != firstMinimum || stream.Maximum() != firstMaximum))
        return StreamedRead::Declined;

    // The ranges of every record, and the contexts read over them as the
    // whole read reads them: the same as those learned with.
    table.minimum = stream.Minimum();
    table.maximum = stream.Maximum();
    table.low = table.minimum;
    table.high = table.maximum;
    std::vector<int> roles;
    if (!ReadRoles(varPath, table, roles) || roles != run.roles ||
        !SameContexts(table, contexts, selected))
        return StreamedRead::Declined;

    run.shape = DataShape{columns, records, 0, 0};
    work.records = records;
    learner.rowCount = records;
    learner.Compute();
    if (host.StopRequested())
        return StreamedRead::Stopped;

    auto changed = std::make_shared<bool>(false);
    if (keep) {
        work.replay = KeptReplay(host, std::move(kept), maker, records);
    } else {
        // Reading the file once more instead of twice holds a double a record.
        work.holdApproximations = fits(static_cast<double>(sizeof(double)), records);
        work.replay = FileReplay(host, dataPath, maker, table, records, changed);
    }
    if (!SumQuality(work))
        return *changed || !host.StopRequested() ? StreamedRead::Declined : StreamedRead::Stopped;
    return host.StopRequested() ? StreamedRead::Stopped : StreamedRead::Filled;
}
