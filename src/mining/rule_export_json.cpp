// The JSON export: one object with the run's settings, its variables and its
// rules; numbers as numbers.

#include <cstdio>
#include <string>

#include "mining/rule_export_model.h"

namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the
// byte there starts none (a stray continuation byte, an overlong form, a
// surrogate, a code point beyond U+10FFFF, a cut sequence).
std::size_t Utf8Length(const std::string& text, std::size_t i)
{
    // Reads a byte as unsigned, or 0 past the end of the text, so a sequence cut off by the end
    // fails the continuation test below (0 is under 0x80).
    const auto at = [&text](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned lead = at(i);
    // A continuation byte lies in [0x80, 0xbf]; the narrower bounds passed for the second byte
    // after some leads reject overlong forms, surrogates and code points beyond U+10FFFF.
    const auto continuation = [&](std::size_t k, unsigned low = 0x80, unsigned high = 0xbf) {
        return at(i + k) >= low && at(i + k) <= high;
    };
    // Leads 0xc0 and 0xc1 could only start overlong two-byte forms, so two-byte sequences begin at
    // 0xc2; the bytes c3 a9, for example, give 2.
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        // After 0xe0 the second byte must be at least 0xa0, since smaller would be overlong; after
        // 0xed it must be at most 0x9f, since larger would encode a surrogate.
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = lead == 0xed ? 0x9f : 0xbf;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // After 0xf0 the second byte must be at least 0x90, and after 0xf4 at most 0x8f, which
        // keeps the code point within U+10FFFF; leads from 0xf5 up fall through to 0.
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// A JSON string. Names are kept byte for byte elsewhere, but JSON text is
// UTF-8: a byte that is no part of a UTF-8 character becomes U+FFFD, so that
// every export parses.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = Utf8Length(text, i);
            if (length == 0) {
                out += "\\ufffd";
            } else {
                out.append(text, i, length);
                // Skips the continuation bytes just copied; the loop's own increment then steps
                // past the last of them.
                i += length - 1;
            }
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Writes "key": value pairs into one object, separated by commas.
class Object {
public:
    // Writes straight into `text`, which is held by reference and must outlive the object; each
    // pair goes on its own line, indented two spaces past `indent`, and Close must follow the last
    // pair.
    Object(std::string& text, const std::string& indent) : text_(text), indent_(indent)
    {
        text_ += "{";
    }
    void Raw(const char* key, const std::string& value)
    {
        // Only the first pair has no comma before it.
        text_ += first_ ? "\n" : ",\n";
        first_ = false;
        text_ += indent_ + "  " + JsonString(key) + ": " + value;
    }
    void String(const char* key, const std::string& value) { Raw(key, JsonString(value)); }
    void Number(const char* key, double value) { Raw(key, ExportNumber(value)); }
    void Float(const char* key, float value) { Raw(key, ExportNumber(value)); }
    // An object with no pairs closes as {} on the same line; otherwise the brace goes on a new
    // line at the object's own indent.
    void Close() { text_ += first_ ? "}" : "\n" + indent_ + "}"; }

private:
    std::string& text_;
    std::string indent_;
    bool first_ = true;
};

// The conditions of one side of a rule as a one-line JSON object mapping variable name to full
// words, such as {"horsepower": "roughly small"}; an empty side gives {}. Each condition's
// variable must be a valid index into model.variables.
std::string Conditions(const ExportModel& model, const std::vector<ExportCondition>& part)
{
    std::string text = "{";
    for (std::size_t i = 0; i < part.size(); ++i) {
        text += i == 0 ? "" : ", ";
        text += JsonString(model.variables[static_cast<std::size_t>(part[i].variable)].name) +
                ": " + JsonString(part[i].words);
    }
    return text + "}";
}

} // namespace

std::string ExportRulesJson(const ExportModel& model)
{
    std::string text;
    Object root(text, "");
    root.String("tool", model.tool);
    root.String("version", model.version);
    root.String("dataFile", model.dataFile);
    root.String("variableFile", model.variableFile);
    root.String("method", model.fTransform ? "F-transform" : "linguistic");
    // F-transform runs have no quantifier and no description range, so these fields are JSON null
    // rather than an empty string.
    root.Raw("quantifier", model.fTransform ? "null" : JsonString(model.quantifier));
    root.Raw("range", model.fTransform ? "null" : JsonString(model.range));
    {
        // The parameters object is built in its own string and then added whole, because the root
        // writes a key only when Raw receives the finished value.
        std::string parameters;
        Object object(parameters, "  ");
        auto parameter = [&](const char* key, double value) {
            // Linguistic values are narrowed back to float before printing, so a value the run
            // held as 0.005f prints as 0.005.
            if (model.singlePrecision)
                object.Float(key, static_cast<float>(value));
            else
                object.Number(key, value);
        };
        parameter("r", model.r);
        if (model.hasGamma)
            parameter("gamma", model.gamma);
        if (model.fTransform)
            object.String("cover", model.cover);
        object.Close();
        root.Raw("parameters", parameters);
    }

    std::string variables = "[";
    for (std::size_t i = 0; i < model.variables.size(); ++i) {
        const ExportVariable& v = model.variables[i];
        // Each element starts on a new line indented four spaces, with a comma before every
        // element but the first; an empty list stays [].
        variables += i == 0 ? "\n    " : ",\n    ";
        Object object(variables, "    ");
        object.String("name", v.name);
        object.String("role", v.succedent ? "succedent" : "antecedent");
        // The context is written as a two-number array, low first and then high.
        object.Raw("context", "[" + ExportNumber(v.low) + ", " + ExportNumber(v.high) + "]");
        object.Close();
    }
    variables += model.variables.empty() ? "]" : "\n  ]";
    root.Raw("variables", variables);

    std::string rules = "[";
    for (std::size_t i = 0; i < model.rules.size(); ++i) {
        const ExportRule& rule = model.rules[i];
        rules += i == 0 ? "\n    " : ",\n    ";
        Object object(rules, "    ");
        object.Number("number", rule.number);
        object.String("antecedent", ConditionsText(model, rule.antecedent));
        object.String("succedent", ConditionsText(model, rule.succedent));
        object.Raw("antecedentConditions", Conditions(model, rule.antecedent));
        object.Raw("succedentConditions", Conditions(model, rule.succedent));
        if (model.fTransform) {
            // A rule without cell measures is written with zeroed ones, so every F-transform rule
            // has the same fields.
            const CellMeasures cell = rule.cell.value_or(CellMeasures());
            object.Number("r'", cell.support);
            object.Number("gamma'", cell.gamma1);
            object.Number("gamma2'", cell.gamma2);
            object.Number("gamma3'", cell.gamma3);
            std::string centres = "{";
            std::size_t k = 0;
            // Centres belong to antecedent variables only; they are taken in variable order and
            // matched to cell.centres by position, and once the centres run out, the remaining
            // antecedents are left out.
            for (const ExportVariable& variable : model.variables) {
                if (variable.succedent || k >= cell.centres.size())
                    continue;
                centres += k == 0 ? "" : ", ";
                centres += JsonString(variable.name) + ": " + ExportNumber(cell.centres[k++]);
            }
            object.Raw("centres", centres + "}");
        } else {
            // A rule without counts is likewise written with zeroed counts, which makes its
            // support, confidence and lift 0.
            const AssociationCounts counts = rule.counts.value_or(AssociationCounts());
            object.Number("a", counts.a);
            object.Number("b", counts.b);
            object.Number("c", counts.c);
            object.Number("d", counts.d);
            object.Number("support", Support(counts));
            object.Number("confidence", Confidence(counts));
            object.Number("lift", Lift(counts));
            // The p-values appear only when the counts were tested.
            if (counts.tested) {
                object.Number("pValue", counts.pValue);
                object.Number("pAdjusted", counts.pAdjusted);
            }
        }
        object.Close();
    }
    rules += model.rules.empty() ? "]" : "\n  ]";
    root.Raw("rules", rules);
    root.Close();
    // The document ends with a newline after the root's closing brace.
    text += "\n";
    return text;
}
