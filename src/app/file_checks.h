#pragma once

#include <string>
#include <vector>

// Explanations the window gives beside the report: the report's own lines
// stay as they are, so the line and reason of a fault are found here.

// Why the data file at `path` cannot be used as a table: the system's reason
// when it cannot be read, else the line that the reader refused and why.
// Empty when the file reads as a table.
std::string DescribeDataFileFault(const std::string& path);

// Lines of the variable file whose name differs from the data column at the
// same position ("line 2 names \"weight\" where column 2 of the data is
// \"horsepower\""). Variable lines count by position, so a moved line gives
// another column its role; runs go on as before.
std::vector<std::string> VariableNameMismatches(const std::string& dataPath,
                                                const std::string& varPath);
