#pragma once

#include <string>
#include <vector>

class CRuleBase;

// Writes the report as an info file: every line ended by CR LF, atomically.
bool SaveInfo(const std::vector<std::string>& lines, const std::string& path, std::string& error);

// Adds "\nDataFile: ..." and "\nVarfile: ..." to the comment of the found
// associations, unless an earlier save already did.
void AddFileLinesToComment(CRuleBase& associations, const std::string& dataPath,
                           const std::string& varPath);

// Save Assocs: AddFileLinesToComment, then the rule base file, written
// atomically.
bool SaveAssociations(CRuleBase& associations, const std::string& path, const std::string& dataPath,
                      const std::string& varPath, std::string& error);
