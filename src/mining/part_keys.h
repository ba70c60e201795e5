#pragma once

#include <cstdint>
#include <vector>

#include "fuzzy/rule_base.h"
#include "platform/large_allocation.h"

// Keys of the rules' antecedent parts or succedent parts: two parts get equal
// keys exactly when the rule comparison finds no cell that differs. A part
// with a text that is no term equals nothing, not even itself: it has no key.
struct PartKeys {
    LargeVector<std::uint64_t> key;
    LargeVector<char> valid;
    std::uint64_t span = 1; // every key lies below it
    bool allValid = true;
};

// The class of every pool value of `rules` (-1: not a term); returns how many
// classes. Every pool value is read once; cells of one variable agree exactly
// when both read as terms and, for small, medium and big, hedge and sign
// agree, otherwise (zero, user terms, special expressions) the texts agree.
int ValueClasses(const CRuleBase& rules, std::vector<int>& valueClass);

// Classes of the antecedent and the succedent parts of every rule, numbered
// in order of first occurrence; -1 for a part with a text that is no term
// (it equals nothing).
void PartClasses(const CRuleBase& rules, std::vector<int>& antClass, std::vector<int>& sucClass);

// The succedent variables of `rules`, in order.
std::vector<VariableIndex> Succedents(const CRuleBase& rules);

// Packs the cell digits of `part` (one digit per variable, from the value
// classes) into one number a record. False when the digits do not fit 64
// bits.
bool PackPart(const CRuleBase& rules, const std::vector<VariableIndex>& part,
              const std::vector<int>& valueClass, int classes, PartKeys& keys);

// Packs each part's cell digits into one number; when they do not fit 64
// bits, takes the keys from the base's own classification of the parts.
void MakePartKeys(const CRuleBase& rules, PartKeys& ant, PartKeys& suc);

// Numbers the keys 0, 1, ... in order of first occurrence (-1: no key);
// returns how many there are.
int NumberParts(const PartKeys& keys, std::vector<int>& classes);
