#pragma once

#include <string>
#include <system_error>
#include <vector>

class CRuleBase;

// Writes base as a rule base file at path through the one safe writer: an
// existing file is never left half-written. False when nothing was written
// (the folder cannot be written, a write failed, or the base names a method
// outside the tables); `error`, when given, says why.
bool SaveRuleBase(const CRuleBase& base, const std::string& path, std::error_code* error = nullptr);

// SaveRuleBase for the rule bases a run derives from its data: a file that
// already holds exactly this text is left as it is, untouched (runs on the
// same data with other parameters derive the same files).
bool RefreshRuleBase(const CRuleBase& base, const std::string& path);

// Makes the file at `path` a copy of the file at `from` in the way of
// RefreshRuleBase: an equal file is left untouched. False when nothing was
// written.
bool RefreshCopy(const std::string& from, const std::string& path);

// Writes the report as an info file: every line ended by CR LF, streamed line
// by line, atomically.
bool SaveInfo(const std::vector<std::string>& lines, const std::string& path, std::string& error);

// Adds "\nDataFile: ..." and "\nVarfile: ..." to the comment of the found
// associations, unless an earlier save already did.
void AddFileLinesToComment(CRuleBase& associations, const std::string& dataPath,
                           const std::string& varPath);

// Save Assocs: AddFileLinesToComment, then the rule base file, written
// atomically.
bool SaveAssociations(CRuleBase& associations, const std::string& path, const std::string& dataPath,
                      const std::string& varPath, std::string& error);
