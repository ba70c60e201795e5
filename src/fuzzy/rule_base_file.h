#pragma once

#include <cstdio>

class CRuleBase;

// Words of the description types 0, 1 and 2 as the file writes them.
inline constexpr const char* DescriptionTypeWords[3] = {"linguistic", "takagi_sugeno", "singleton"};

// Writes the whole text of base to stream. False when the base names a method
// outside the tables (then nothing is written) or the stream reports an error.
bool WriteRuleBase(const CRuleBase& base, std::FILE* stream);

// Writes the block of one variable: side 0 antecedent, 1 succedent; position
// counts from 0.
void WriteVariableBlock(const CRuleBase& base, std::FILE* stream, int side, int position);
