#pragma once

#include <string>
#include <vector>

#include "mining/mining_host.h"
#include "mining/params.h"

struct DataShape;
struct DataTable;
struct FTransformWork;

// The F-transform branch of a run, entered after the common opening has loaded
// the data file. `table` holds its records and column ranges (the branch bounds
// the records to the contexts), `shape` its measured shape, and `roles` one 0
// per column (the branch fills it from the variable file at `varPath`).
//
// Returns the number of tested hypotheses (cells) when the branch ran to its
// end, so that the caller appends the closing lines; returns -1 when it ended
// at one of its checks (its line is already reported) or because the host
// asked to stop, and then nothing more is reported.
int RunFTransform(MiningHost& host, const std::string& varPath, const CheckedParams& params,
                  DataTable& table, DataShape& shape, std::vector<int>& roles);

// The rest of a run whose records were learned elsewhere (read a block at a
// time, ftransform_stream.h): `work` holds the learned learner and its
// quality sums, `roles` the variable file's roles. Returns as RunFTransform.
int FinishFTransform(MiningHost& host, FTransformWork& work, const CheckedParams& params,
                     const std::vector<int>& roles);
