/*
 * Builds the format-neutral ExportModel from a run's RuleExportSource and supplies the helpers
 * that the format writers share. BuildExportModel first copies the paths and the method, checks a
 * copy of the parameters again to get typed values, and fills in the fields of the chosen method.
 * When a rule base is given, it then reads the base's variables (antecedents, then succedents) and
 * each rule's conditions, turns each condition text into words, and attaches counts or cell
 * measures by rule index. ConditionsText, ExportNumber and the ratio functions then read that
 * model or those counts.
 */
#include "mining/rule_export_model.h"

#include <charconv>
#include <cmath>

#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "mining/params.h"
#include "platform/version.h"
#include "table/file_paths.h"

namespace {

// Indexed 0, 1 and 2 by the choices made for the range and the quantifier below, so the order of
// these names must match those choices.
const char* const kRangeNames[] = {"All", "Atomic with ML & VE", "Atomic only"};
const char* const kQuantifierNames[] = {"implicational", "implicational with reduction",
                                        "symmetrical"};

// "ro sm" -> "roughly small", "-ve bi" -> "very -big"; other texts (user
// terms such as approx_0.500) stay as they are.
std::string Words(const std::string& text)
{
    // Trace of "-ve bi": the minus is taken off, the first blank splits the hedge "ve" from the
    // atomic "bi", and the minus is put back in front of the atomic words.
    std::string body = text;
    bool minus = false;
    if (!body.empty() && body[0] == '-') {
        minus = true;
        body.erase(0, 1);
    }
    std::string hedge;
    std::string atomic = body;
    if (const auto blank = body.find(' '); blank != std::string::npos) {
        hedge = body.substr(0, blank);
        atomic = body.substr(blank + 1);
    }
    const char* atomicWords = nullptr;
    // Only the first four entries of kAtomicTermNames are searched.
    for (int i = 0; i < 4; ++i)
        if (atomic == kAtomicTermNames[i].abbreviation)
            atomicWords = kAtomicTermNames[i].full;
    // An empty hedge means no hedge words at all; nullptr marks a hedge not yet found, which the
    // search below may replace.
    const char* hedgeWords = hedge.empty() ? "" : nullptr;
    for (int i = 0; i < kHedgeCount && !hedge.empty(); ++i)
        if (hedge == kHedgeNames[i].abbreviation)
            hedgeWords = kHedgeNames[i].full;
    // "no" becomes "not" whatever the table holds, so "no sm" reads "not small".
    if (hedge == "no")
        hedgeWords = "not";
    // An unknown hedge or atomic term leaves the whole text unchanged, minus sign included.
    if (atomicWords == nullptr || hedgeWords == nullptr)
        return text;
    std::string words = hedgeWords;
    if (!words.empty())
        words += ' ';
    if (minus)
        words += '-';
    return words + atomicWords;
}

} // namespace

ExportModel BuildExportModel(const RuleExportSource& source)
{
    ExportModel model;
    model.tool = "Lingmine";
    model.version = kLingmineVersion;
    model.dataFile = source.params.dataPath;
    model.variableFile = source.params.varPath;
    const MiningParams& params = source.params;
    model.fTransform = params.method == MiningMethod::FTransform;
    // The values the run worked with, typed once by the run's own check.
    // The F-transform method always shows its two fields.
    MiningParams shown = params;
    // Both fields are marked visible on the copy so that the check types them; the run's own
    // params stay as they are.
    if (model.fTransform)
        shown.alphaVisible = shown.gammaFTVisible = true;
    // When the check fails, a default CheckedParams is used, so the model is still built.
    const CheckedParams checked = CheckParams(shown).value_or(CheckedParams{});
    if (model.fTransform) {
        model.cover = checked.partition == PartitionShape::Triangular ? "triangular" : "quadratic";
        // A missing alpha or gammaFT is written as 0.
        model.r = checked.alpha.value_or(0.0);
        model.gamma = checked.gammaFT.value_or(0.0);
        model.hasGamma = true;
    } else {
        const bool symmetrical = checked.quantifier == QuantifierKind::Symmetrical;
        // Symmetrical takes precedence over reduction: index 2 when symmetrical, else 1 with
        // reduction, else 0.
        model.quantifier = kQuantifierNames[symmetrical ? 2 : checked.reduction ? 1 : 0];
        model.range = kRangeNames[checked.range == DescriptionRange::All              ? 0
                                  : checked.range == DescriptionRange::AtomicWithMlVe ? 1
                                                                                      : 2];
        // The values the run compared with: single precision.
        model.singlePrecision = true;
        model.r = checked.r;
        model.hasGamma = !symmetrical; // the symmetrical one takes r only
        model.gamma = model.hasGamma ? checked.gamma : 0.0;
    }

    const CRuleBase* rules = source.rules;
    // Without a rule base the model carries only the settings, with no variables and no rules.
    if (rules == nullptr)
        return model;
    const int antecedents = rules->GetAntecedentCount();
    const int succedents = rules->GetSuccedentCount();
    // Maps a position on one side to its index in model.variables, which lists antecedents first:
    // with 5 antecedents, succedent 1 is variable 6.
    auto indexOf = [antecedents](int position, bool succedent) {
        return succedent ? antecedents + position : position;
    };
    for (int side = 0; side < 2; ++side) {
        const int count = side == 0 ? antecedents : succedents;
        for (int position = 0; position < count; ++position) {
            const VariableIndex v = side == 0 ? position : SuccedentIndex(position);
            model.variables.push_back({rules->GetVariableName(v), side == 1,
                                       rules->GetContextLow(v), rules->GetContextHigh(v)});
        }
    }
    const int count = rules->GetRuleCount();
    for (int rule = 0; rule < count; ++rule) {
        ExportRule out;
        // An entry of `numbers` takes precedence, then a positive number stored with the rule's
        // counts, then the 1-based index; with no `numbers` and counts[2].number = 7, rule 2 gets
        // 7, and it gets 3 when that number is 0.
        out.number = rule + 1;
        if (rule < static_cast<int>(source.numbers.size()))
            out.number = source.numbers[static_cast<std::size_t>(rule)];
        else if (rule < static_cast<int>(source.counts.size()) &&
                 source.counts[static_cast<std::size_t>(rule)].number > 0)
            out.number = source.counts[static_cast<std::size_t>(rule)].number;
        for (int side = 0; side < 2; ++side) {
            const int n = side == 0 ? antecedents : succedents;
            for (int position = 0; position < n; ++position) {
                const std::string& text = side == 0 ? rules->GetAntecedentText(position, rule)
                                                    : rules->GetSuccedentText(position, rule);
                // A variable that takes no part: no text, or the "ignor" a
                // run with a length limit gives the antecedents outside the
                // rule's set.
                if (text.empty() || text == "ignor")
                    continue;
                // The condition keeps the rule base's text beside its full words; `variable` holds
                // the model index, not the position on the side.
                ExportCondition condition{indexOf(position, side == 1), text, Words(text)};
                (side == 0 ? out.antecedent : out.succedent).push_back(std::move(condition));
            }
        }
        // Counts and cells are attached only where their vectors reach this rule; a shorter vector
        // leaves the optional empty.
        if (rule < static_cast<int>(source.counts.size()))
            out.counts = source.counts[static_cast<std::size_t>(rule)];
        if (rule < static_cast<int>(source.cells.size()))
            out.cell = source.cells[static_cast<std::size_t>(rule)];
        model.rules.push_back(std::move(out));
    }
    return model;
}

std::string ConditionsText(const ExportModel& model, const std::vector<ExportCondition>& part)
{
    std::string text;
    for (const ExportCondition& condition : part) {
        // Conditions are joined by " and "; an empty side gives an empty string.
        if (!text.empty())
            text += " and ";
        text += model.variables[static_cast<std::size_t>(condition.variable)].name + " is " +
                condition.words;
    }
    return text;
}

std::string ExportNumber(double value)
{
    // NaN and infinities are written as 0, so every exported number is a valid JSON number.
    if (!std::isfinite(value))
        return "0";
    char buffer[64];
    // std::to_chars with no format argument gives the shortest text that reads back exactly,
    // always with '.' as the decimal point; 64 characters is ample for any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ExportNumber(float value)
{
    if (!std::isfinite(value))
        return "0";
    char buffer[64];
    // The float overload of to_chars is shortest for float, so 0.005f gives 0.005.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double Support(const AssociationCounts& counts)
{
    // Summing in double keeps large int counts from overflowing. For example, with a=2, b=2, c=1
    // and d=5, N is 10 and support is 0.2.
    const double n = static_cast<double>(counts.a) + counts.b + counts.c + counts.d;
    return n > 0 ? counts.a / n : 0.0;
}

double Confidence(const AssociationCounts& counts)
{
    const double ab = static_cast<double>(counts.a) + counts.b;
    // In the same example, a/(a+b) = 2/4 = 0.5.
    return ab > 0 ? counts.a / ab : 0.0;
}

double Lift(const AssociationCounts& counts)
{
    const double n = static_cast<double>(counts.a) + counts.b + counts.c + counts.d;
    const double ab = static_cast<double>(counts.a) + counts.b;
    const double ac = static_cast<double>(counts.a) + counts.c;
    // In the same example, lift is 2*10/(4*3) ≈ 1.667; it is 0 when either a+b or a+c is 0.
    return ab > 0 && ac > 0 ? counts.a * n / (ab * ac) : 0.0;
}
