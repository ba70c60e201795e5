#pragma once

// The model every export of found associations is made from, and the text
// each format makes of it (rule_export_csv.cpp, _json.cpp, _fcl.cpp).

#include <optional>
#include <string>
#include <vector>

#include "mining/mining_host.h"

class CRuleBase;

// What a run leaves for an export.
struct RuleExportSource {
    MiningParams params;                   // paths, method and the parameter fields
    const CRuleBase* rules = nullptr;      // the found associations
    std::vector<int> numbers;              // the report's number of each rule (empty: 1, 2, ...)
    std::vector<AssociationCounts> counts; // Linguistic: one per rule
    std::vector<CellMeasures> cells;       // F-transform: one per rule
};

// One condition of a rule: "horsepower is roughly small".
struct ExportCondition {
    int variable = 0;  // position in ExportModel::variables
    std::string text;  // as the rule base holds it: "ro sm"
    std::string words; // in full words: "roughly small"
};

struct ExportVariable {
    std::string name;
    bool succedent = false;
    double low = 0.0; // the context the expressions are judged on
    double high = 0.0;
};

struct ExportRule {
    int number = 0;
    std::vector<ExportCondition> antecedent; // variables that take no part are left out
    std::vector<ExportCondition> succedent;
    std::optional<AssociationCounts> counts;
    std::optional<CellMeasures> cell;
};

struct ExportModel {
    std::string tool;
    std::string version;
    std::string dataFile;
    std::string variableFile;
    bool fTransform = false;
    std::string quantifier; // Linguistic only
    std::string range;      // Linguistic only
    std::string cover;      // F-transform only
    double r = 0.0;
    double gamma = 0.0;
    bool hasGamma = false;                 // the symmetrical quantifier takes r only
    bool singlePrecision = false;          // r and gamma are floats (Linguistic)
    std::vector<ExportVariable> variables; // antecedents, then succedents
    std::vector<ExportRule> rules;         // in report order
};

ExportModel BuildExportModel(const RuleExportSource& source);

// "horsepower is roughly small and weight is small"
std::string ConditionsText(const ExportModel& model, const std::vector<ExportCondition>& part);

// Numbers as the exports write them: the shortest text that reads back as
// the same double, "." as decimal point; "null" is never produced here.
std::string ExportNumber(double value);
// The same for a single-precision value: "0.005", not its double widening.
std::string ExportNumber(float value);

// Support a/N, confidence a/(a+b) and lift a*N/((a+b)(a+c)), with
// N = a+b+c+d; 0 where a denominator is 0.
double Support(const AssociationCounts& counts);
double Confidence(const AssociationCounts& counts);
double Lift(const AssociationCounts& counts);

std::string ExportRulesCsv(const ExportModel& model);
std::string ExportRulesJson(const ExportModel& model);
// Raises nothing; a set that cannot be built leaves its term out and says so
// in `error` (empty when all went well).
std::string ExportRulesFcl(const ExportModel& model, const CRuleBase& rules, std::string& error);
