#pragma once

#include "mining/mining_host.h"
#include "mining/params.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CountTable;
struct DataShape;
struct DataTable;
struct ValueColumns;

// How a run takes its data when not from params.dataPath alone.
struct RunInput {
    // A table the caller filled as LoadDataTable would (names, rows, ranges,
    // default roles); the run reads no data file and writes nothing beside
    // one. The rows may be released by the run.
    DataTable* table = nullptr;
    // Linguistic runs: count through the count table (count_table.h)
    // instead of over the records' rule base directly.
    bool throughCountTable = false;
    // Linguistic runs: counts made elsewhere (e.g. by the partitions of a
    // cluster) from `table`'s contexts after the variable file was read; the
    // table then needs no rows, and the run only reports and tests. Called
    // with the roles and contexts as the variable file left them; false when
    // stopped or failed (its line already reported).
    std::function<bool(MiningHost& host, const DataTable& contexts, const std::vector<int>& roles,
                       CountTable& counts)>
        count;
    // Read the data file whole even where it could be read a block at a time
    // (streamed_records.h, ftransform_stream.h); both give the same run.
    bool readWhole = false;
    // F-transform runs read a block at a time: bytes the records may take
    // beyond 1.5 a cell of the file (ftransform_stream.h); 0 keeps them to
    // that bound, as a table too large for the allowance would.
    long long recordAllowance = 64LL << 20;
    // With `table` (its rows not filled): the records as columns in memory.
    // A Linguistic run whose contexts the variable file gives labels them a
    // block at a time; any other run fills `table` from them first.
    const ValueColumns* columns = nullptr;
};

// How a run, and the saves that follow it, ended.
enum class RunEnd {
    Completed,   // the run reached its closing lines
    Stopped,     // the host asked it to stop
    CheckFailed, // a check of its inputs failed: `check` says which and why
    OutOfMemory, // memory ran out (the report so far stands)
    SaveFailed,  // the run completed, a requested save did not: `path`, `reason`
};

struct RunOutcome {
    RunEnd end = RunEnd::Completed;
    FailedCheck check;  // CheckFailed
    std::string path;   // SaveFailed: the file not written
    std::string reason; // SaveFailed: why; OutOfMemory: the step that ran out
    int tested = 0;     // Completed: the number of tested hypotheses

    bool Completed() const { return end == RunEnd::Completed; }

    static RunOutcome SaveFailure(std::string path, std::string reason)
    {
        RunOutcome outcome;
        outcome.end = RunEnd::SaveFailed;
        outcome.path = std::move(path);
        outcome.reason = std::move(reason);
        return outcome;
    }
};

// One whole mining run: the common opening, then the chosen method. Everything
// it has to say goes through the host; how it ended comes back. Memory that
// runs out ends it as OutOfMemory; other exceptions pass through.
RunOutcome RunMiningOutcome(MiningHost& host, const RunInput& input = {});

// RunMiningOutcome for callers that need only whether it completed: false
// when it ended at a check (its line is in the report) or was stopped;
// std::bad_alloc passes through.
bool RunMining(MiningHost& host, const RunInput& input = {});

// The run once its records are read (the table and its ranges as
// LoadDataTable fills them): the report is open and the parameters are
// checked (`params` are those the host gave at the start). For records that
// come from elsewhere than a data file (`input.table` is not used here).
// `tested`, when given, receives the number of tested hypotheses of a
// completed run.
bool RunMiningOnTable(MiningHost& host, const MiningParams& params, const CheckedParams& checked,
                      DataTable& table, DataShape& shape, int* tested = nullptr,
                      const RunInput& input = {});
