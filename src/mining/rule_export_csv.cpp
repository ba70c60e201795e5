// The CSV export: a header row, then one row per association in report
// order; fields quoted as RFC 4180 asks, lines ended by CR LF.

#include <algorithm>
#include <string>
#include <vector>

#include "mining/rule_export_model.h"

namespace {

std::string Quoted(const std::string& field)
{
    // Only fields holding a comma, a quote, CR or LF are quoted, and inside them each quote is
    // doubled, so a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string out = "\"";
    for (const char c : field) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

void AppendRow(std::string& text, const std::vector<std::string>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Commas go between fields only, and every row, the header included, ends with CR LF.
        if (i > 0)
            text += ',';
        text += Quoted(fields[i]);
    }
    text += "\r\n";
}

} // namespace

std::string ExportRulesCsv(const ExportModel& model)
{
    // Runs that weighed their rules add their p-values.
    const bool withP = std::any_of(model.rules.begin(), model.rules.end(), [](const ExportRule& r) {
        // One tested rule adds the p columns to every row; rows without counts then take the
        // values of a default-constructed AssociationCounts.
        return r.counts && r.counts->tested;
    });
    std::vector<std::string> header = {"number", "antecedent", "succedent"};
    for (const ExportVariable& variable : model.variables)
        header.push_back(variable.name);
    if (model.fTransform) {
        // In F-transform mode the columns are r', the three gammas and one centre column per
        // antecedent variable in model order; the four-fold counts are not written.
        header.insert(header.end(), {"r'", "gamma'", "gamma2'", "gamma3'"});
        for (const ExportVariable& variable : model.variables)
            if (!variable.succedent)
                header.push_back(variable.name + " centre");
    } else {
        header.insert(header.end(), {"a", "b", "c", "d", "support", "confidence", "lift"});
        if (withP)
            header.insert(header.end(), {"p_value", "p_adjusted"});
    }
    std::string text;
    AppendRow(text, header);

    for (const ExportRule& rule : model.rules) {
        std::vector<std::string> row = {std::to_string(rule.number),
                                        ConditionsText(model, rule.antecedent),
                                        ConditionsText(model, rule.succedent)};
        const std::size_t first = row.size();
        // There is one column per model variable, indexed by condition.variable, and variables a
        // rule does not use stay empty.
        row.resize(first + model.variables.size());
        for (const auto* part : {&rule.antecedent, &rule.succedent})
            for (const ExportCondition& condition : *part)
                row[first + static_cast<std::size_t>(condition.variable)] = condition.words;
        if (model.fTransform) {
            // A rule without cell measures writes the values of a default CellMeasures, so it
            // still fills the four measure columns.
            const CellMeasures cell = rule.cell.value_or(CellMeasures());
            for (const double value : {cell.support, cell.gamma1, cell.gamma2, cell.gamma3})
                row.push_back(ExportNumber(value));
            for (const double centre : cell.centres)
                row.push_back(ExportNumber(centre));
        } else {
            const AssociationCounts counts = rule.counts.value_or(AssociationCounts());
            for (const int count : {counts.a, counts.b, counts.c, counts.d})
                row.push_back(std::to_string(count));
            // Support, confidence and lift are derived from the same counts written just before,
            // so the columns stay consistent.
            row.push_back(ExportNumber(Support(counts)));
            row.push_back(ExportNumber(Confidence(counts)));
            row.push_back(ExportNumber(Lift(counts)));
            if (withP) {
                row.push_back(ExportNumber(counts.pValue));
                row.push_back(ExportNumber(counts.pAdjusted));
            }
        }
        AppendRow(text, row);
    }
    return text;
}
