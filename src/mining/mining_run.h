#pragma once

#include "mining/mining_host.h"
#include "mining/params.h"

struct DataShape;
struct DataTable;

// One whole mining run: the common opening, then the chosen method. Everything
// it has to say goes through the host. True when the run reached its closing
// lines; false when it ended at a check (its line is in the report) or was
// stopped.
bool RunMining(MiningHost& host);

// The run once its records are read (the table and its ranges as
// LoadDataTable fills them): the report is open and the parameters are
// checked (`params` are those the host gave at the start). For records that
// come from elsewhere than a data file.
bool RunMiningOnTable(MiningHost& host, const MiningParams& params, const CheckedParams& checked,
                      DataTable& table, DataShape& shape);
