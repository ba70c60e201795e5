#pragma once

#include <vector>

#include "mining/condition_sets.h"
#include "mining/mining_host.h"
#include "mining/params.h"

class CountTable;
class CRuleBase;
struct SignificanceRun;

// implicational: a >= gamma * (a + b) and a / N >= r;
// symmetrical: a * d >= b * c and a / N >= r.
bool CheckQuantifier(const FourFoldTable& table, QuantifierKind kind, float r, float gamma,
                     float N);

// The fewest records a condition must hold in for a / N >= r to be possible.
int MinimalSupport(float r, float N, int records);

// True when another association of `passed` has the same antecedent and a
// different succedent whose terms have, for every succedent variable, the
// same atomic term and sign and a rank no higher than the one of `rule` (so
// `rule` is the wider of the two).
bool IsReducedAway(CRuleBase& passed, int rule);

// The quantifier of a Linguistic run.
struct QuantifierChoice {
    QuantifierKind kind = QuantifierKind::Implicational;
    float r = 0.0f;
    float gamma = 0.0f;
    bool reduction = false; // implicational only
    // When given, the accepted rules are weighed and only those that pass
    // are reported, each with its p-values.
    const SignificanceRun* significance = nullptr;
};

// Tests every distinct rule of the data records restricted to the roles
// (one per data column: 1 antecedent, 2 succedent, others dropped), reports
// the passed ones and places the found associations in the host. Returns
// their number (0: nothing placed), or -1 when the host asked to stop.
// `tested` grows by the number of tested hypotheses.
int TestAssociations(MiningHost& host, CRuleBase& data, const std::vector<int>& roles,
                     const QuantifierChoice& quantifier, float N, int& tested);

// The same over the data records already restricted to the roles.
int TestProjectedAssociations(MiningHost& host, CRuleBase& projected,
                              const QuantifierChoice& quantifier, float N, int& tested);

// Conditions over 1 to maxLength antecedents instead of all of them: every
// combination of the labels of a set of antecedents with the succedents'
// labels is a hypothesis (sets by length, then by positions; hypotheses by
// first occurrence). Reports and places as TestProjectedAssociations; the
// antecedents outside a rule's set hold "ignor".
int TestConditionAssociations(MiningHost& host, CRuleBase& projected,
                              const QuantifierChoice& quantifier, float N, int maxLength,
                              int& tested);

// The same from a count table (see count_table.h): conditions over every
// antecedent, or over 1 to maxLength of them when maxLength > 0. The
// associations go into a base over the variables of `variables` (its rules
// are not used). Reports and places exactly as the counting over the records.
int TestCountTable(MiningHost& host, const CountTable& counts, const CRuleBase& variables,
                   const QuantifierChoice& quantifier, int maxLength, int& tested);

// A column's part in the associations, as the variable file's Linguistic
// coding gives it: 1 antecedent, 2 succedent, anything else ignored.
enum class VariableRole { Ignored, Antecedent, Succedent };
VariableRole LinguisticRole(int code);

// One role per data column as the projection takes it: 1 and 2 stay, every
// other value drops the column.
std::vector<int> ProjectionRoles(const std::vector<int>& roles);
