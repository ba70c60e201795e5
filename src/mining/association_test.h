#pragma once

#include <vector>

#include "mining/mining_host.h"

class CRuleBase;

// The four-fold table of one distinct rule (a combination of expressions that
// occurs in the data), counted over the records.
struct FourFoldTable {
    int representative = 0; // 0-based index of the first record with this rule
    int a = 0;              // records identical to the rule
    int b = 0;              // same antecedent, different succedent
    int c = 0;              // different antecedent, same succedent (symmetrical only)
    int d = 0;              // both different (symmetrical only)
};

// Quantifier kinds.
enum : int { kImplicational = 0, kSymmetrical = 1 };

// implicational: a >= gamma * (a + b) and a / N >= r;
// symmetrical: a * d >= b * c and a / N >= r.
bool CheckQuantifier(const FourFoldTable& table, int kind, float r, float gamma, float N);

// True when another association of `passed` has the same antecedent and a
// different succedent whose terms have, for every succedent variable, the
// same atomic term and sign and a rank no higher than the one of `rule` (so
// `rule` is the wider of the two).
bool IsReducedAway(CRuleBase& passed, int rule);

// The tables of the distinct rules of `rules`, in the order of their first
// occurrence. Rules are equal, and parts agree, exactly as the rule
// comparison says. Counts in expected linear time: b, c and d come from the
// totals of the antecedent and succedent parts. `host`, when given, is polled
// for a stop; false when stopped.
bool CountFourFoldTables(CRuleBase& rules, int kind, std::vector<FourFoldTable>& tables,
                         MiningHost* host = nullptr);

// Tests every distinct rule of the data records restricted to the roles
// (one per data column: 1 antecedent, 2 succedent, others dropped), reports
// the passed ones and places the found associations in the host. Returns
// their number (0: nothing placed), or -1 when the host asked to stop.
// `tested` grows by the number of tested hypotheses.
int TestAssociations(MiningHost& host, CRuleBase& data, const std::vector<int>& roles, int kind,
                     float r, float gamma, float N, float reduction, int& tested);

// The same over the data records already restricted to the roles.
int TestProjectedAssociations(MiningHost& host, CRuleBase& projected, int kind, float r,
                              float gamma, float N, float reduction, int& tested);

// One role per data column as the projection takes it: 1 and 2 stay, every
// other value drops the column.
std::vector<int> ProjectionRoles(const std::vector<int>& roles);
