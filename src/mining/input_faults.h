#pragma once

// The precise reasons behind the report lines that refuse a run's inputs
// ("Error opening file with data.", "Error reading variables."), handed to
// the host beside the line, which stays as it is.

#include <string>

#include "mining/mining_host.h"

// "the data file PATH cannot be used: FAULT"; nothing when FAULT is empty.
void ReportDataFault(MiningHost& host, const std::string& path, const std::string& fault);

// "the variable file PATH cannot be used: REASON" for a reader's result.
void ReportVariableFault(MiningHost& host, const std::string& path, int columns, int result,
                         bool fTransform);
