#pragma once

// The variable file: one entry line per data column, in the data file's
// column order,
//     name: role: [low, high]
// giving the column's role and its context. The writer produces exactly
// "%s: %i: [%.3f, %.3f]\n". Two readings of the role number:
//   Linguistic:  0 ignored, 1 antecedent, 2 succedent (others ignored);
//   F-transform: -1 succedent, 0 and 1 ignored, n >= 2 antecedent with n
//                partition nodes, below -1 an error.
// Contexts land in DataTable::low and DataTable::high, replacing the column
// minimum and maximum; roles land in an int array of one element per column
// that the caller sets to 0 before reading.

#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "table/data_table.h"

// Reader results.
constexpr int kVarOk = 0;
constexpr int kVarUnreadable = 1;   // file unreadable, or an entry without a readable role
constexpr int kVarNoAntecedent = 2; // Linguistic: no column has role 1
constexpr int kVarBadRole = 5;      // F-transform: a role below -1 (reading stopped there)
constexpr int kVarNoSuccedent = 3;  // Linguistic: no column has role 2 (wins over 2)
constexpr int kVarBadContext = 4;   // all roles read, but some context was unreadable

// The caller's report: appends one line (the mining host's AddOutputLine).
using OutputLineSink = std::function<void(const std::string&)>;

// The Linguistic reader. Returns 0, 1, 2, 3 or 4 (see above). `roles` grows to
// `columns` elements if it is shorter; `table` must have `columns` contexts.
int ReadVariableFile(std::vector<int>& roles, const std::string& path, DataTable& table,
                     int columns);

// The F-transform reader. Returns 0, 1, 2 or 4; it makes no count checks.
int ReadFTVariableFile(std::vector<int>& roles, const std::string& path, DataTable& table,
                       int columns);

// The two readers over a NUL-terminated text already in memory.
int ReadVariableText(std::vector<int>& roles, const char* text, DataTable& table, int columns);
int ReadFTVariableText(std::vector<int>& roles, const char* text, DataTable& table, int columns);

// Why the Linguistic (or, with fTransform, the F-transform) reader gave
// `result` for the file at `path` and a table of `columns` columns, in the
// user's words: the system's reason, the short file, the line without a
// role, the missing role. Empty for kVarOk.
std::string DescribeVariableFault(const std::string& path, int columns, int result,
                                  bool fTransform = false);

// The first column (of `selection` when given, else of all `columns`) whose
// context has equal ends, as the run judges them: a sentence naming it and
// its context. Empty when there is none.
std::string DescribeEqualContext(const DataTable& table, int columns,
                                 const std::vector<int>* selection = nullptr);

// The names of the first `columns` entry lines (the first word of each,
// without its colon); empty when the file cannot be read.
std::vector<std::string> ReadVariableNames(const std::string& path, int columns);

// One line for each entry whose name is not the data column's at its
// position. Entries are matched to columns by position, so a moved line gives
// another column its role and context; a run goes on, with these as warnings.
std::vector<std::string> MovedVariableLines(std::span<const std::string> dataNames,
                                            std::span<const std::string> varNames);

// Writes one entry per column to `stream`, role 1 except role 2 for the last
// column. False when the arrays hold fewer than `columns` entries or the
// stream fails.
bool WriteVariableEntries(std::FILE* stream, std::span<const std::string> names,
                          std::span<const float> low, std::span<const float> high, int columns);

// Writes those entries as the file at `path` through the one safe writer: a
// failure leaves any previous file as it was. Returns 0 on success, 1 when
// the file cannot be written (`error`, when given, says why).
int WriteVariableFile(const std::string& path, std::span<const std::string> names,
                      std::span<const float> low, std::span<const float> high, int columns,
                      std::error_code* error = nullptr);

// Results of WriteDefaultVariableFile.
constexpr int kDefaultVarWritten = 0;
constexpr int kDefaultVarNoData = 1;      // reported "Error opening file with data."
constexpr int kDefaultVarBadData = 2;     // reported "Error reading data"
constexpr int kDefaultVarWriteFailed = 3; // nothing reported: the caller says so
constexpr int kDefaultVarNoMemory = 4;    // reported "Not enough memory to ..."

// Reads the data file at `dataPath` and writes the default variable file for
// it at `varPath` (never into a device, a named pipe or a folder there: that
// fails with SafeWriteError::NotRegular): each context is the column's minimum and maximum. A read
// failure is reported through `addOutputLine` with the data file's lines and
// no file is written; a data file without records counts as unreadable data.
// `delimiter` is that of a CSV table (0 detects it); its contexts come from
// the values present. When the file cannot be written, `error` (when given)
// says why.
int WriteDefaultVariableFile(const std::string& dataPath, const std::string& varPath,
                             const OutputLineSink& addOutputLine, char delimiter = 0,
                             std::error_code* error = nullptr);

// The method a variable file was written for: the F-transform when it holds
// ": -1" anywhere (its succedent role), otherwise the Linguistic method.
enum class VariableFileMethod { Unreadable, Linguistic, FTransform };
VariableFileMethod DetectVariableFileMethod(const std::string& path);
