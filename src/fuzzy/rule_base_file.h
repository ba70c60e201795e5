#pragma once

#include <cstdio>
#include <functional>

class CRuleBase;

// Words of the description types 0, 1 and 2 as the file writes them.
inline constexpr const char* DescriptionTypeWords[3] = {"linguistic", "takagi_sugeno", "singleton"};

// Runs body(0) .. body(count - 1), possibly several at once, and returns when
// all are done: true, or false when it gave up early (the writer then stops,
// answering false). The writer formats blocks of rules through it.
using BlockRunner = std::function<bool(int count, const std::function<void(int)>& body)>;

// Writes the whole text of base to stream. False when the base names a method
// outside the tables (then nothing is written) or the stream reports an error.
// The rules are formatted in blocks by runBlocks, or one after another
// without it; the text is the same either way.
bool WriteRuleBase(const CRuleBase& base, std::FILE* stream, const BlockRunner& runBlocks = {});

// Writes the block of one variable: side 0 antecedent, 1 succedent; position
// counts from 0.
void WriteVariableBlock(const CRuleBase& base, std::FILE* stream, int side, int position);
