// The FCL export: the rules as a function block of the Fuzzy Control
// Language. Every expression a rule uses becomes a term whose membership
// function is a point list taken from the very set Lingmine builds for it
// (the rule base's discretisation, linear between its points), thinned to the
// points that keep the polyline within kTolerance of it. Rule words are in
// lower case and the accumulation stands in the DEFUZZIFY block: the form
// that fuzzy-logic engines of the common kind load.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/settings.h"
#include "fuzzy/syntax_error.h"
#include "mining/rule_export_model.h"

namespace {

constexpr double kTolerance = 0.005;

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A name as an identifier: letters, digits and "_", not starting with a digit.
std::string Identifier(const std::string& text)
{
    std::string id;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i == 0)
            id += "minus_";
        else if (IsIdentifierChar(c))
            id += c;
        else if (!id.empty() && id.back() != '_')
            id += '_';
    }
    while (!id.empty() && id.back() == '_')
        id.pop_back();
    if (id.empty() || (id[0] >= '0' && id[0] <= '9'))
        id = "v_" + id;
    return id;
}

std::string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string text = buffer;
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

struct Point {
    double x;
    double y;
};

// Keeps the points of a polyline that hold it within kTolerance
// (Ramer-Douglas-Peucker on the membership axis).
void Thin(const std::vector<Point>& points, std::size_t first, std::size_t last,
          std::vector<bool>& keep)
{
    if (last <= first + 1)
        return;
    double worst = -1.0;
    std::size_t at = first;
    const Point& a = points[first];
    const Point& b = points[last];
    for (std::size_t i = first + 1; i < last; ++i) {
        const double t = (points[i].x - a.x) / (b.x - a.x);
        const double error = std::fabs(a.y + t * (b.y - a.y) - points[i].y);
        if (error > worst) {
            worst = error;
            at = i;
        }
    }
    if (worst <= kTolerance)
        return;
    keep[at] = true;
    Thin(points, first, at, keep);
    Thin(points, at, last, keep);
}

// The term's point list, or an empty text when the set cannot be built.
std::string TermPoints(const CRuleBase& rules, VariableIndex variable, const std::string& text)
{
    auto* settings = dynamic_cast<CBasicSettings*>(rules.GetSettings(variable));
    if (settings == nullptr)
        return {};
    std::unique_ptr<CFuzzyDiscreteSet> set;
    try {
        set.reset(settings->ParseToFuzzySet(text, rules.GetDiscretization(variable)));
    } catch (const ESyntax&) {
        return {};
    }
    if (!set)
        return {};
    const double low = settings->GetLow();
    const double high = settings->GetHigh();
    const int n = rules.GetDiscretization(variable);
    if (n < 2 || !(high > low))
        return {};
    std::vector<Point> points;
    for (int k = 0; k < n; ++k) {
        // The last point exactly at the high end: the set holds it there.
        const double x = k == n - 1 ? high : low + (high - low) * k / (n - 1);
        points.push_back({x, set->Membership(&x)});
    }
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    Thin(points, 0, points.size() - 1, keep);
    std::string list;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i])
            list += " (" + Number(points[i].x) + ", " + Number(points[i].y) + ")";
    return list;
}

} // namespace

std::string ExportRulesFcl(const ExportModel& model, const CRuleBase& rules, std::string& error)
{
    error.clear();
    // Identifiers of the variables, unique.
    std::vector<std::string> ids;
    std::set<std::string> taken;
    for (const ExportVariable& variable : model.variables) {
        std::string id = Identifier(variable.name);
        for (int k = 2; taken.count(id) != 0; ++k)
            id = Identifier(variable.name) + "_" + std::to_string(k);
        taken.insert(id);
        ids.push_back(id);
    }
    // The expressions each variable uses, in order of first use.
    std::vector<std::vector<std::string>> used(model.variables.size());
    for (const ExportRule& rule : model.rules)
        for (const auto* part : {&rule.antecedent, &rule.succedent})
            for (const ExportCondition& c : *part) {
                auto& list = used[static_cast<std::size_t>(c.variable)];
                if (std::find(list.begin(), list.end(), c.text) == list.end())
                    list.push_back(c.text);
            }
    const int antecedents = rules.GetAntecedentCount();
    auto variableIndex = [antecedents](std::size_t i) {
        const int position = static_cast<int>(i);
        return position < antecedents ? VariableIndex(position)
                                      : SuccedentIndex(position - antecedents);
    };

    // No comment line: not every reader of the language takes one.
    std::string text = "FUNCTION_BLOCK lingmine\n\n";
    for (const bool succedent : {false, true}) {
        text += succedent ? "VAR_OUTPUT\n" : "VAR_INPUT\n";
        for (std::size_t i = 0; i < model.variables.size(); ++i)
            if (model.variables[i].succedent == succedent)
                text += "  " + ids[i] + " : REAL;\n";
        text += "END_VAR\n\n";
    }

    std::vector<std::map<std::string, std::string>> termIds(model.variables.size());
    for (std::size_t i = 0; i < model.variables.size(); ++i) {
        const ExportVariable& variable = model.variables[i];
        text += (variable.succedent ? "DEFUZZIFY " : "FUZZIFY ") + ids[i] + "\n";
        text += "  RANGE := (" + Number(variable.low) + " .. " + Number(variable.high) + ");\n";
        std::set<std::string> termsTaken;
        for (const std::string& expression : used[i]) {
            std::string id = Identifier(expression);
            for (int k = 2; termsTaken.count(id) != 0; ++k)
                id = Identifier(expression) + "_" + std::to_string(k);
            termsTaken.insert(id);
            termIds[i][expression] = id;
            const std::string points = TermPoints(rules, variableIndex(i), expression);
            if (points.empty()) {
                error =
                    "the set of \"" + expression + "\" of " + variable.name + " cannot be built";
                return {};
            }
            text += "  TERM " + id + " :=" + points + ";\n";
        }
        if (variable.succedent) {
            text += "  METHOD : COG;\n";
            text += "  ACCU : MAX;\n";
            text += "END_DEFUZZIFY\n\n";
        } else {
            text += "END_FUZZIFY\n\n";
        }
    }

    text += "RULEBLOCK rules\n";
    text += "  AND : MIN;\n";
    text += "  ACT : MIN;\n";
    int number = 0;
    for (const ExportRule& rule : model.rules) {
        if (rule.antecedent.empty() || rule.succedent.empty())
            continue; // no rule of the language says "always"
        auto part = [&](const std::vector<ExportCondition>& conditions) {
            std::string words;
            for (const ExportCondition& c : conditions) {
                if (!words.empty())
                    words += " and ";
                const auto v = static_cast<std::size_t>(c.variable);
                words += ids[v] + " is " + termIds[v][c.text];
            }
            return words;
        };
        text += "  RULE " + std::to_string(++number) + " : if " + part(rule.antecedent) + " then " +
                part(rule.succedent) + ";\n";
    }
    text += "END_RULEBLOCK\n\nEND_FUNCTION_BLOCK\n";
    return text;
}
