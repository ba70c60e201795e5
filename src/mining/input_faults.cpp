/*
 * Reports the precise reason behind a refused data file or variable file to the host as a problem
 * line, and adds nothing when no reason is given.
 */
#include "mining/input_faults.h"

#include "table/variable_file.h"

void ReportDataFault(MiningHost& host, const std::string& path, const std::string& fault)
{
    if (!fault.empty())
        host.ReportProblem("the data file " + path + " cannot be used: " + fault);
}

void ReportVariableFault(MiningHost& host, const std::string& path, int columns, int result,
                         bool fTransform)
{
    const std::string reason = DescribeVariableFault(path, columns, result, fTransform);
    // An empty reason adds no line, so callers may pass any reader result, including one that is
    // not a fault.
    if (!reason.empty())
        host.ReportProblem("the variable file " + path + " cannot be used: " + reason);
}
