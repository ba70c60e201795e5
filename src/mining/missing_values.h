#pragma once

#include <vector>

#include "mining/mining_host.h"

struct CsvReport;
struct DataShape;
struct DataTable;

// The notes of a CSV table on the report: the columns left out.
void ReportCsvNotes(MiningHost& host, const CsvReport& report);

// Leaves out of the run every record with a missing value in a column that
// takes part in it (Linguistic roles 1 and 2; F-transform -1 and from 2 up)
// and says on the report how many and for which columns. A table without
// missing values is left as it is and nothing is reported. False when no
// record is left (the run ends with its line).
bool LeaveOutIncompleteRecords(MiningHost& host, DataTable& table, DataShape& shape,
                               const std::vector<int>& roles, bool fTransform);
