#pragma once

#include <string>

// Explanations the window gives beside the report: the report's own lines
// stay as they are, so the line and reason of a fault are found here.

// Why the data file at `path` cannot be used as a table: the system's reason
// when it cannot be read, else the line that the reader refused and why.
// Empty when the file reads as a table.
std::string DescribeDataFileFault(const std::string& path);
