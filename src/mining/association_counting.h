#pragma once

#include <functional>
#include <vector>

#include "mining/mining_host.h"

class CRuleBase;
struct PartKeys;

// The four-fold table of one hypothesis (a combination of expressions that
// occurs in the data), counted over the records.
struct FourFoldTable {
    int representative = 0; // 0-based index of the first record with the combination
    int a = 0;              // records with the condition and the succedents' labels
    int b = 0;              // the condition, other succedent labels
    int c = 0;              // another condition, the succedents' labels
    int d = 0;              // both different
};

// Which counted tables a caller keeps; an empty one keeps all.
using TableFilter = std::function<bool(const FourFoldTable&)>;

// The tables of the distinct rules of `rules`, in the order of their first
// occurrence. Rules are equal, and parts agree, exactly as the rule
// comparison says. Counts in expected linear time: b, c and d come from the
// totals of the antecedent and succedent parts. `host`, when given, is polled
// for a stop; false when stopped.
bool CountFourFoldTables(const CRuleBase& rules, std::vector<FourFoldTable>& tables,
                         MiningHost* host = nullptr);

// The same tables from the keys of the parts, counted with hash tables
// (appended to `tables`); takes parts without keys too. False when stopped.
bool CountByNumbering(const PartKeys& ant, const PartKeys& suc, std::vector<FourFoldTable>& tables,
                      MiningHost* host);

// CountFourFoldTables' tables that `keep` accepts, in the same order, with
// no table or key a rule (CountRulesBySorting); `counted` gets how many
// tables there were. False when some cell is no term or a variable has more
// than 256 labels (nothing done); `stopped` says whether a stop ended it.
bool CountPassingRuleTables(const CRuleBase& rules, std::vector<FourFoldTable>& kept, int& counted,
                            MiningHost* host, bool& stopped, const TableFilter& keep);
