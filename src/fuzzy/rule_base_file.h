#pragma once

#include <cstdio>
#include <string>

class CRuleBase;

// Words of the description types 0, 1 and 2 as the file writes them.
inline constexpr const char* DescriptionTypeWords[3] = {"linguistic", "takagi_sugeno", "singleton"};

// Writes base as a rule base text file at path. The text goes to a new file
// beside path that then replaces it, so an existing file is never left
// half-written. False when nothing was written (the folder cannot be written,
// a write failed, or the base names a method outside the tables).
bool SaveRuleBase(const CRuleBase& base, const std::string& path);

// Writes the whole text of base to stream. False when the base names a method
// outside the tables (then nothing is written) or the stream reports an error.
bool WriteRuleBase(const CRuleBase& base, std::FILE* stream);

// Writes the block of one variable: side 0 antecedent, 1 succedent; position
// counts from 0.
void WriteVariableBlock(const CRuleBase& base, std::FILE* stream, int side, int position);
