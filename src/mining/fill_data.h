#pragma once

#include <vector>

#include "mining/mining_host.h"

class CRuleBase;
struct DataShape;
struct DataTable;

// Stores the records as rules of a base made with one variable per column
// (defaultRoles: 0 the next antecedent, 1 the succedent): every value becomes
// the abbreviated text of the expression that its variable's linguistic
// settings find best for it under rangeCode (2 all, 1 atomic with "ml" and
// "ve", 0 atomic only). Rule k is record k. `host`, when given, is polled for
// a stop; false when stopped (the base then holds only some whole columns
// and serves for nothing but its release).
bool FillDataRuleBase(CRuleBase& base, const DataTable& table, const DataShape& shape,
                      const std::vector<int>& defaultRoles, int rangeCode,
                      MiningHost* host = nullptr);
