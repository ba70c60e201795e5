/*
 * Turns the text of the run's form into typed, checked parameters. CheckParams picks the r and
 * gamma fields of the chosen method and reports each failing field through the host. For
 * Linguistic runs it adds the maximum length and, through CheckSignificance, the significance
 * options. It builds a CheckedParams only when every checked field passed; the host-less overload
 * does the same through a host that discards every line. SettingParams builds form settings from
 * plain values.
 */
#include "mining/params.h"

#include <charconv>
#include <cstddef>
#include <fast_float/fast_float.h>
#include <memory>

namespace {

// Only spaces and tabs are stripped; other whitespace such as a newline stays and makes a number
// fail to parse.
std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

// A whole number k >= 1 (blanks around it allowed), or nothing.
std::optional<int> ParseLength(const std::string& text)
{
    const std::string s = Trimmed(text);
    int value = 0;
    const char* last = s.data() + s.size();
    // Integer from_chars takes no leading '+', and it fails on values beyond int, so "+3" and
    // "99999999999" are both rejected.
    auto result = std::from_chars(s.data(), last, value);
    if (s.empty() || result.ec != std::errc() || result.ptr != last || value < 1)
        return std::nullopt;
    return value;
}

} // namespace

bool ParseParam(const std::string& text, double& value)
{
    // The comma swap runs on a copy of the whole text, so "1,5" reads as 1.5.
    std::string s = text;
    for (char& ch : s) {
        if (ch == ',')
            ch = '.';
    }
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t'))
        ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    if (begin < end && s[begin] == '+')
        ++begin;
    if (begin == end)
        return false;
    // Only plain decimal numbers: "inf" and "nan" are no parameter values.
    const char first = s[begin] == '-' && begin + 1 < end ? s[begin + 1] : s[begin];
    if (!((first >= '0' && first <= '9') || first == '.'))
        return false;
    double parsed = 0.0;
    const char* last = s.data() + end;
    auto result = fast_float::from_chars(s.data() + begin, last, parsed);
    // The whole trimmed text must be consumed, so "0.5x" fails.
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    value = parsed;
    return true;
}

bool CheckParam(const std::string& text)
{
    double x = 0.0;
    // "0" and "1.5" fail here, "1" passes.
    return ParseParam(text, x) && x > 0.0 && x <= 1.0;
}

namespace {

// Swallows the lines of a check made without a report.
class SilentHost : public MiningHost {
public:
    MiningParams GetParams() override { return {}; }
    void ClearOutput() override {}
    void AddOutputLine(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void FreeAssociations() override {}
    void PlaceAssociations(std::unique_ptr<CRuleBase>) override {}
    void SetAssociationsComment(const std::string&) override {}
    bool StopRequested() override { return false; }
};

} // namespace

std::optional<CheckedParams> CheckParams(const MiningParams& params)
{
    SilentHost host;
    return CheckParams(host, params);
}

std::optional<CheckedParams> CheckParams(MiningHost& host, const MiningParams& params)
{
    bool ok = true;
    const bool linguistic = params.method == MiningMethod::Linguistic;
    const bool rShown = linguistic ? params.rVisible : params.alphaVisible;
    const std::string& rText = linguistic ? params.rText : params.alphaText;
    const bool gammaShown = linguistic ? params.gammaVisible : params.gammaFTVisible;
    const std::string& gammaText = linguistic ? params.gammaText : params.gammaFTText;
    double r = 0.0;
    double gamma = 0.0;
    // A hidden field is never checked, so its text may hold anything; ParseParam fills r, and
    // CheckParam parses the same text again to test the range.
    if (rShown && !(ParseParam(rText, r) && CheckParam(rText))) {
        host.ReportCheck(RunField::R, "Wrong r parameter");
        ok = false;
    }
    if (gammaShown && !(ParseParam(gammaText, gamma) && CheckParam(gammaText))) {
        host.ReportCheck(RunField::Gamma, "Wrong gamma parameter");
        ok = false;
    }
    std::optional<int> maxLength;
    // An empty or all-blank max length is not an error and ends up as 0.
    if (linguistic && !Trimmed(params.maxLengthText).empty()) {
        maxLength = ParseLength(params.maxLengthText);
        if (!maxLength) {
            host.ReportCheck(RunField::MaxLength, "Wrong max. length parameter");
            ok = false;
        }
    }
    SignificanceCheck significance;
    if (linguistic) {
        // A significance problem is reported under the field CheckSignificance names; only the
        // field's name goes into the message.
        significance = CheckSignificance(params);
        if (!significance.choice) {
            host.ReportCheck(significance.runField, "Wrong " + significance.field + " parameter");
            ok = false;
        }
    }
    // Every field is checked before this return, so one call can report several wrong fields.
    if (!ok)
        return std::nullopt;

    CheckedParams checked;
    checked.method = params.method;
    if (linguistic) {
        // The range list runs from the widest choice down; the codes run up.
        checked.range = params.rangeIndex == 1   ? DescriptionRange::AtomicWithMlVe
                        : params.rangeIndex == 2 ? DescriptionRange::AtomicOnly
                                                 : DescriptionRange::All;
        // quantifierIndex 2 is symmetrical; 0 and 1 are both implicational, and 1 also turns
        // reduction on.
        checked.quantifier = params.quantifierIndex == 2 ? QuantifierKind::Symmetrical
                                                         : QuantifierKind::Implicational;
        checked.reduction = params.quantifierIndex == 1;
        checked.r = rShown ? static_cast<float>(r) : 0.0f;
        checked.gamma = gammaShown ? static_cast<float>(gamma) : 0.0f;
        checked.maxLength = maxLength.value_or(0);
        // choice holds a value here, since a failed significance check already made ok false.
        checked.significance = *significance.choice;
    } else {
        // coverIndex 1 is triangular; any other value gives quadratic.
        checked.partition =
            params.coverIndex == 1 ? PartitionShape::Triangular : PartitionShape::Quadratic;
        if (rShown)
            checked.alpha = r;
        if (gammaShown)
            checked.gammaFT = gamma;
    }
    return checked;
}

SignificanceCheck CheckSignificance(const MiningParams& params)
{
    SignificanceCheck check;
    SignificanceChoice choice;
    // Index 1 counts as given although it maps to Correction::None, so it still lets a level pass
    // the rule below.
    choice.correctionGiven = params.correctionIndex >= 1 && params.correctionIndex <= 3;
    choice.correction = params.correctionIndex == 2   ? Correction::Holm
                        : params.correctionIndex == 3 ? Correction::Fdr
                                                      : Correction::None;
    choice.pruneUnproductive = params.pruneUnproductive;
    const bool levelGiven = !Trimmed(params.levelText).empty();
    const bool holdoutGiven = !Trimmed(params.holdoutText).empty();
    const bool seedGiven = !Trimmed(params.seedText).empty();
    // A given level must parse and lie in (0, 1]; an empty one keeps the default 0.05.
    if (levelGiven && !(ParseParam(params.levelText, choice.level) && choice.level > 0.0 &&
                        choice.level <= 1.0)) {
        check.field = "alpha";
        check.runField = RunField::Level;
        check.problem = "the significance level must lie above 0 and at most 1";
        return check;
    }
    // A level alone is refused: it must come with a correction index from 1 to 3 or with a
    // holdout.
    if (levelGiven && !choice.correctionGiven && !holdoutGiven) {
        check.field = "alpha";
        check.runField = RunField::Level;
        check.problem = "a significance level needs a correction or a holdout";
        return check;
    }
    if (holdoutGiven) {
        double share = 0.0;
        // The share must lie strictly between 0 and 1, e.g. 0.3 passes while 0 and 1 fail.
        if (!(ParseParam(params.holdoutText, share) && share > 0.0 && share < 1.0)) {
            check.field = "holdout";
            check.runField = RunField::Holdout;
            check.problem = "the share of records held out must lie above 0 and below 1";
            return check;
        }
        choice.holdout = share;
    }
    if (seedGiven) {
        const std::string seed = Trimmed(params.seedText);
        const char* last = seed.data() + seed.size();
        // Parsing into an unsigned 64-bit value takes no sign, so "-1" fails, and so does a value
        // above the type's maximum.
        const auto result = std::from_chars(seed.data(), last, choice.seed);
        if (result.ec != std::errc() || result.ptr != last) {
            check.field = "seed";
            check.runField = RunField::Seed;
            check.problem = "the seed must be a whole number from 0 up";
            return check;
        }
        // The seed's form is checked first, so a malformed seed is reported as such even without a
        // holdout.
        if (!holdoutGiven) {
            check.field = "seed";
            check.runField = RunField::Seed;
            check.problem = "a seed needs a holdout";
            return check;
        }
    }
    // With every option empty and no pruning, a choice is still returned, with active false and
    // the default level.
    choice.active = choice.correctionGiven || choice.pruneUnproductive || choice.holdout;
    check.choice = choice;
    return check;
}

MiningParams SettingParams(MiningMethod method, const std::string& r, const std::string& gamma,
                           const std::string& maxLength, int quantifier, int range, int partition)
{
    MiningParams p;
    p.method = method;
    p.quantifierIndex = quantifier;
    p.rangeIndex = range;
    p.coverIndex = partition;
    if (method == MiningMethod::Linguistic) {
        p.rText = r;
        p.gammaText = gamma;
        p.maxLengthText = maxLength;
        p.rVisible = true;
        // A symmetrical quantifier (index 2) hides gamma, so CheckParams neither checks nor uses
        // it.
        p.gammaVisible = quantifier != 2;
        p.alphaVisible = false;
        p.gammaFTVisible = false;
    } else {
        // For the F-transform, r and gamma fill the alpha and gamma fields, and maxLength is not
        // used.
        p.alphaText = r;
        p.gammaFTText = gamma;
        p.rVisible = false;
        p.gammaVisible = false;
        p.alphaVisible = true;
        p.gammaFTVisible = true;
    }
    return p;
}
