/*
 * Turns the text form of a rule base into a CRuleBase, either from a string (ReadRuleBase) or from
 * a path (LoadRuleBase, which reads the file in pieces and then hands the whole text to
 * ReadRuleBase). Read walks the text in a fixed order: an optional comment, the header keys, three
 * counts, the variable blocks and the RULES section, all pulled from one LineReader. Every fault
 * goes through LineReader::Fail, which throws a ReadError carrying the reader's current line
 * number. ReadRuleBase turns that error, or a bad_alloc, into a result with no base. Alias
 * settings are resolved only after every block is read, then the rules are parsed cell by cell
 * into the base.
 */
#include "fuzzy/rule_base_reader.h"

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/method_tables.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "fuzzy/settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finer grids than this would only cost memory: the miner uses 301.
constexpr int kMaxDiscretization = 100000;

// Thrown by every failure inside Read and caught only in ReadRuleBase, so no parse fault leaves
// this file as an exception.
struct ReadError {
    int line;
    std::string message;
};

// The text as numbered lines, a CR before the LF dropped.
class LineReader {
public:
    // Only a view is kept, so the text must outlive the reader and every line it hands out.
    explicit LineReader(std::string_view text_) : text(text_) {}

    bool AtEnd() const { return pos >= text.size(); }
    int LineNumber() const { return line; }

    // The next line; its number is LineNumber() afterwards.
    std::string_view Next()
    {
        // The count rises before the read, so a call at the end gives an empty line numbered one
        // past the last. A text ending in '\n' leaves pos at size: "a\n" holds one line, not a
        // trailing empty one.
        ++line;
        const std::size_t end = text.find('\n', pos);
        std::string_view result =
            text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!result.empty() && result.back() == '\r')
            result.remove_suffix(1);
        // A NUL anywhere in a line fails that line, so no embedded NUL reaches the names or values
        // built from it.
        if (result.find('\0') != std::string_view::npos)
            Fail("the line holds a NUL byte");
        return result;
    }

    // The next line that is not empty.
    std::string_view NextFilled(const char* expected)
    {
        while (!AtEnd()) {
            std::string_view l = Next();
            if (!l.empty())
                return l;
        }
        ++line;
        Fail(std::string("the file ends where ") + expected + " was expected");
    }

    // Reports the line the reader is on, which is the line just returned by Next or NextFilled.
    [[noreturn]] void Fail(std::string message) const { throw ReadError{line, std::move(message)}; }

private:
    std::string_view text;
    std::size_t pos = 0;
    int line = 0;
};

// Keeps error messages short: a 100-character line shows its first 60 characters followed by
// "...".
std::string Quoted(std::string_view text)
{
    constexpr std::size_t kShown = 60;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

// substr clamps to the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The value after "key=" on the line, or a failure naming the key.
std::string_view ValueOf(LineReader& in, std::string_view line, std::string_view key)
{
    // The key carries its own leading blanks (" name" for a variable, "  name" for a user term)
    // and must be followed at once by '='. The value is everything after it and may be empty.
    if (!StartsWith(line, key) || line.size() < key.size() + 1 || line[key.size()] != '=')
        in.Fail(std::string("expected \"") + std::string(key) + "=\", found " + Quoted(line));
    return line.substr(key.size() + 1);
}

// from_chars for int accepts a leading '-', hence the separate checks. Empty text, trailing
// characters ("12a") and values beyond int range (reported as out of range) all fail as well.
int ReadCount(LineReader& in, std::string_view text, std::string_view what)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || text.empty() ||
        text[0] == '-')
        in.Fail(std::string(what) + " is not a count: " + Quoted(text));
    return value;
}

// Blanks, a trailing character or a value that overflows make from_chars fail. "inf" and "nan" do
// parse, which is why isfinite rejects them here.
double ReadNumber(LineReader& in, std::string_view text, std::string_view what)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
        !std::isfinite(value))
        in.Fail(std::string(what) + " is not a finite number: " + Quoted(text));
    return value;
}

// Numbers separated by single blanks, each preceded by one when leadingBlank.
std::vector<double> ReadNumbers(LineReader& in, std::string_view text, std::string_view what,
                                bool leadingBlank)
{
    // Trace with leadingBlank: " 1 2.5" skips the blank at 0, reads "1", then skips a blank and
    // reads "2.5". A doubled or trailing blank leaves an empty piece, which ReadNumber refuses.
    // Empty text yields no numbers.
    std::vector<double> numbers;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size() || (first && !leadingBlank && !text.empty())) {
        if (!first || leadingBlank) {
            if (text[pos] != ' ')
                in.Fail(std::string(what) + ": a blank expected before each number");
            ++pos;
        }
        first = false;
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        numbers.push_back(ReadNumber(in, text.substr(pos, end - pos), what));
        pos = end;
    }
    return numbers;
}

// A variable block as the file gives it, before aliases are resolved.
struct VariableBlock {
    // Antecedent i is stored as i and succedent i as ~i (negative), so the sign tells the side.
    VariableIndex index = 0;
    std::string name;
    std::unique_ptr<CSettings> settings; // null for an alias
    std::string aliasOf;
    int aliasLine = 0;
    // Only linguistic settings read a discretization, so triang, basic and unresolved aliases keep
    // 301.
    int discretization = 301;
};

// Every shape is built over the context [low, high]. An unknown type gives null, which the caller
// reports.
std::unique_ptr<CFuzzyParamSet> MakeParamSet(std::string_view type, double low, double high)
{
    if (type == "triang")
        return std::make_unique<CFuzzyTriangSet>(low, high);
    if (type == "trapezoid")
        return std::make_unique<CFuzzyTrapezoidSet>(low, high);
    if (type == "quadratic")
        return std::make_unique<CFuzzyQuadraticSet>(low, high);
    if (type == "gaussian")
        return std::make_unique<CFuzzyGaussianSet>(low, high);
    return nullptr;
}

void ReadUserTerm(LineReader& in, CLinguisticSettings& settings)
{
    // Names are split on ", ": "low, very low" gives two names. A trailing ", " or an empty line
    // yields an empty name and fails. A comma without a blank stays inside a name.
    const std::string_view names = ValueOf(in, in.Next(), "  name");
    std::vector<std::string> list;
    for (std::size_t pos = 0;;) {
        const std::size_t comma = names.find(", ", pos);
        list.emplace_back(names.substr(pos, comma == std::string_view::npos ? std::string_view::npos
                                                                            : comma - pos));
        if (list.back().empty())
            in.Fail("a user term name is empty");
        if (comma == std::string_view::npos)
            break;
        pos = comma + 2;
    }
    const std::string_view type = ValueOf(in, in.Next(), "  type");
    auto set = MakeParamSet(type, settings.GetLow(), settings.GetHigh());
    if (set == nullptr)
        in.Fail("unknown user term type " + Quoted(type) +
                " (triang, trapezoid, quadratic or gaussian)");
    const std::vector<double> params =
        ReadNumbers(in, ValueOf(in, in.Next(), "  parameters"), "user term parameters", true);
    // The line must give exactly as many numbers as the shape reports through GetParamCount.
    if (static_cast<int>(params.size()) != set->GetParamCount())
        in.Fail("a " + std::string(type) + " user term takes " +
                std::to_string(set->GetParamCount()) + " parameters, the line gives " +
                std::to_string(params.size()));
    // The points of a shape come in order along the axis; a gaussian has a
    // kernel [g1, g2] and positive spreads.
    bool ordered = true;
    // For the other shapes the numbers must not decrease: "0.1 0.3 0.2" fails at 0.3 > 0.2, while
    // equal neighbours pass.
    if (type == "gaussian")
        ordered = params[0] > 0 && params[3] > 0 && params[1] <= params[2];
    else
        for (std::size_t i = 1; i < params.size(); i++)
            ordered = ordered && params[i - 1] <= params[i];
    if (!ordered)
        in.Fail("the parameters of a " + std::string(type) + " user term are out of order");
    set->SetParams(params.data());
    // The closing line must match exactly, with its single leading blank.
    if (in.Next() != " End_UserTerm")
        in.Fail("expected \" End_UserTerm\"");
    // The settings take ownership of the names and the shape.
    settings.userTerms.push_back(
        std::make_unique<CNamedElement<CFuzzySet>>(std::move(list), std::move(set)));
}

// line returns the first line after the settings, which the caller checks against the block's End_
// line. discretization is written only for linguistic settings.
std::unique_ptr<CSettings> ReadSettings(LineReader& in, std::string_view type, int& discretization,
                                        std::string_view& line)
{
    const std::string_view contextText = ValueOf(in, in.Next(), " context");
    // Only the exact form "<low,high>" is accepted, e.g. "<0,10>". Blanks inside fail, because
    // ReadNumber rejects them.
    if (contextText.size() < 2 || contextText.front() != '<' || contextText.back() != '>')
        in.Fail("expected \" context=<low,high>\"");
    const std::string_view inner = contextText.substr(1, contextText.size() - 2);
    const std::size_t comma = inner.find(',');
    if (comma == std::string_view::npos)
        in.Fail("expected \" context=<low,high>\"");
    const double low = ReadNumber(in, inner.substr(0, comma), "context low end");
    const double high = ReadNumber(in, inner.substr(comma + 1), "context high end");
    // Two finite ends can still span an infinite width: -1e308 and 1e308 give inf for high - low
    // and are refused.
    if (!(low < high) || !std::isfinite(high - low))
        in.Fail("the context's low end must lie below its high end");

    // For triang and basic the next line is handed straight back, so it must be the End_ line.
    line = in.Next();
    if (type == "triang")
        return std::make_unique<CTriangSettings>(low, high);
    if (type == "basic")
        return std::make_unique<CBasicSettings>(low, high);

    auto settings = std::make_unique<CLinguisticSettings>(low, high);
    // For linguistic settings the line after the context must be the discretization, which must
    // lie in [2, kMaxDiscretization].
    discretization = ReadCount(in, ValueOf(in, line, " discretization"), "discretization");
    if (discretization < 2 || discretization > kMaxDiscretization)
        in.Fail("discretization must lie between 2 and " + std::to_string(kMaxDiscretization));
    const std::vector<double> params =
        ReadNumbers(in, ValueOf(in, in.Next(), " lingparams"), "lingparams", false);
    if (params.size() != 4)
        in.Fail("lingparams takes four numbers");
    // The file lists them along the axis.
    settings->lingParams[kSmallKernelEnd] = params[0];
    settings->lingParams[kMediumSupportStart] = params[1];
    settings->lingParams[kMediumCentre] = params[2];
    settings->lingParams[kBigKernelStart] = params[3];
    // The shapes and hedge coefficients are computed before validation, because the check below
    // inspects shapeTable.
    settings->RecomputeShapes();
    settings->ComputeHedgeCoefficients();
    // The numbers must satisfy 0 <= p0 < p1 < p2 < p3 <= 1, so "0.2 0.4 0.4 0.8" fails. Each
    // shapeTable row must also be finite and non-decreasing.
    bool valid = params[0] >= 0 && params[3] <= 1;
    for (int i = 1; i < 4; i++)
        valid =
            valid && params[static_cast<std::size_t>(i - 1)] < params[static_cast<std::size_t>(i)];
    for (const auto& row : settings->shapeTable)
        for (std::size_t i = 0; i < row.size(); i++)
            valid = valid && std::isfinite(row[i]) && (i == 0 || row[i - 1] <= row[i]);
    if (!valid)
        in.Fail("lingparams give no valid shapes of the expressions");

    line = in.Next();
    // Any number of user terms may follow. The first other line goes back to the caller through
    // line.
    while (line == " UserTerm") {
        ReadUserTerm(in, *settings);
        line = in.Next();
    }
    return settings;
}

VariableBlock ReadVariableBlock(LineReader& in, std::string_view kind, int k, VariableIndex index)
{
    VariableBlock block;
    block.index = index;
    // k counts from 1, e.g. "AntVariable1". Blank lines before a block are skipped.
    const std::string start = std::string(kind) + std::to_string(k);
    const std::string_view first = in.NextFilled(start.c_str());
    if (first != start)
        in.Fail("expected \"" + start + "\", found " + Quoted(first));
    block.name = std::string(ValueOf(in, in.Next(), " name"));
    if (block.name.empty())
        in.Fail("the variable has no name");
    const std::string_view settingsText = ValueOf(in, in.Next(), " settings");
    std::string_view line;
    // substr(6, size - 7) strips "alias(" and ")": "alias(x)" gives "x". The line is saved because
    // aliases are resolved after the reader has moved on.
    if (StartsWith(settingsText, "alias(") && settingsText.back() == ')') {
        block.aliasOf = std::string(settingsText.substr(6, settingsText.size() - 7));
        block.aliasLine = in.LineNumber();
        line = in.Next();
    } else if (settingsText == "linguistic" || settingsText == "triang" ||
               settingsText == "basic") {
        block.settings = ReadSettings(in, settingsText, block.discretization, line);
    } else {
        in.Fail("unknown settings " + Quoted(settingsText) +
                " (linguistic, triang, basic or alias(name))");
    }
    // The closing line names the same variable, e.g. "End_AntVariable1".
    const std::string end = "End_" + start;
    if (line != end)
        in.Fail("expected \"" + end + "\", found " + Quoted(line));
    return block;
}

// One quoted cell: a blank, the text in double quotes. The text runs to the
// first quote that the expected continuation follows, so quotes inside a
// text are kept as long as they are not followed by it.
std::string_view ReadCell(LineReader& in, std::string_view line, std::size_t& pos,
                          std::string_view continuation, bool lastOfLine)
{
    // Trace for n = 2, m = 1 on ` "x" "y" | "z"`: the first cell takes "x" because its quote is
    // followed by ` "`. The second takes "y", the last antecedent, because its quote is followed
    // by " |". "z" is taken because its quote ends the line.
    if (line.substr(pos, 2) != " \"")
        in.Fail("a rule cell must be a blank and a text in double quotes");
    const std::size_t start = pos + 2;
    for (std::size_t q = line.find('"', start); q != std::string_view::npos;
         q = line.find('"', q + 1)) {
        const bool fits = lastOfLine ? q + 1 == line.size()
                                     : line.substr(q + 1, continuation.size()) == continuation;
        if (fits) {
            pos = q + 1;
            return line.substr(start, q - start);
        }
    }
    in.Fail("a rule has fewer cells than the file has variables, or a quote is missing");
}

RuleBaseReadResult Read(std::string_view text)
{
    LineReader in(text);
    auto base = std::make_unique<CRuleBase>();
    RuleBaseReadResult result;

    // Blank lines before the header are skipped. The comment markers count only as whole lines.
    std::string_view line = in.NextFilled("the header");
    // Comment lines are joined with '\n' and kept as they stand, empty lines included.
    if (line == "!COMMENT!") {
        std::string comment;
        bool first = true;
        for (;;) {
            if (in.AtEnd())
                in.Fail("the comment has no \"!END_COMMENT!\" line");
            line = in.Next();
            if (line == "!END_COMMENT!")
                break;
            if (!first)
                comment += '\n';
            comment += line;
            first = false;
        }
        base->comment = std::move(comment);
        line = in.NextFilled("the header");
    }

    const std::string_view description = ValueOf(in, line, "TypeOfDescription");
    bool known = false;
    // The matching word's position (0, 1 or 2) becomes descriptionType.
    for (unsigned char t = 0; t < 3; t++)
        if (description == DescriptionTypeWords[t]) {
            base->descriptionType = t;
            known = true;
        }
    if (!known)
        in.Fail("unknown description type " + Quoted(description) +
                " (linguistic, takagi_sugeno or singleton)");
    const std::string_view inference = ValueOf(in, in.Next(), "InfMethod");
    // Method names are looked up in the tables. A null result means the name is unknown and fails
    // the read.
    base->inferenceMethod = FindInferenceMethod(inference);
    if (base->inferenceMethod == nullptr)
        in.Fail("unknown inference method " + Quoted(inference));
    const std::string_view defuzz = ValueOf(in, in.Next(), "DefuzzMethod");
    base->defuzzMethod = FindDefuzzMethod(defuzz);
    if (base->defuzzMethod == nullptr)
        in.Fail("unknown defuzzification method " + Quoted(defuzz));
    const std::string_view filter = ValueOf(in, in.Next(), "UseFuzzyFilter");
    if (filter != "true" && filter != "false")
        in.Fail("UseFuzzyFilter must be true or false");
    // Only the exact words "true" and "false" are accepted.
    base->useFuzzyFilter = filter == "true";

    // Blank lines may precede only the first count. The other two must follow directly.
    const int n = ReadCount(
        in, ValueOf(in, in.NextFilled("the variable counts"), "NumberOfAntecedentVariables"),
        "NumberOfAntecedentVariables");
    const int m = ReadCount(in, ValueOf(in, in.Next(), "NumberOfSuccedentVariables"),
                            "NumberOfSuccedentVariables");
    const int ruleCount = ReadCount(in, ValueOf(in, in.Next(), "NumberOfRules"), "NumberOfRules");
    if (n == 0 && ruleCount > 0)
        in.Fail("a rule base without antecedent variables holds no rules");

    // Blocks first, aliases afterwards: a block may name a variable that
    // comes later in the file.
    std::vector<VariableBlock> blocks;
    // Succedent 0 gets index -1 and succedent 2 gets -3.
    for (int i = 0; i < n; i++)
        blocks.push_back(ReadVariableBlock(in, "AntVariable", i + 1, i));
    for (int i = 0; i < m; i++)
        blocks.push_back(ReadVariableBlock(in, "SucVariable", i + 1, ~i));

    // An alias names the variable that holds the settings; of several with
    // that name, the first in the order the writer searches (succedents,
    // then antecedents).
    auto holderRank = [m](VariableIndex v) { return v < 0 ? v + m : m + v; };
    // Pointers are taken before any alias is resolved, and only blocks with settings of their own
    // can be holders. An alias of an alias therefore finds no holder and fails.
    std::vector<CSettings*> settingsOf(blocks.size(), nullptr);
    std::vector<int> discretizationOf(blocks.size(), 301);
    for (std::size_t b = 0; b < blocks.size(); b++) {
        settingsOf[b] = blocks[b].settings.get();
        discretizationOf[b] = blocks[b].discretization;
    }
    // Holder ranks for m = 2: succedent 1 (index -2) ranks 0, succedent 0 (index -1) ranks 1,
    // antecedent 0 ranks 2 and antecedent 1 ranks 3. The lowest rank among blocks with the aliased
    // name wins.
    for (std::size_t b = 0; b < blocks.size(); b++) {
        if (blocks[b].settings != nullptr)
            continue;
        std::size_t best = blocks.size();
        for (std::size_t h = 0; h < blocks.size(); h++)
            if (blocks[h].settings != nullptr && blocks[h].name == blocks[b].aliasOf &&
                (best == blocks.size() ||
                 holderRank(blocks[h].index) < holderRank(blocks[best].index)))
                best = h;
        // The failure names the alias's own settings line, not the line the reader is on.
        if (best == blocks.size())
            throw ReadError{blocks[b].aliasLine, "alias of " + Quoted(blocks[b].aliasOf) +
                                                     ", which is no variable with settings of "
                                                     "its own"};
        // Several variables now point to the same settings object.
        settingsOf[b] = settingsOf[best];
        discretizationOf[b] = discretizationOf[best];
    }
    for (std::size_t b = 0; b < blocks.size(); b++) {
        // Blocks are in file order, so antecedents[i] and succedents[i] end up at their file
        // positions.
        auto variable = std::make_unique<CFuzzyVariable>(std::move(blocks[b].name), settingsOf[b],
                                                         discretizationOf[b]);
        (blocks[b].index >= 0 ? base->antecedents : base->succedents)
            .push_back(std::move(variable));
        // The base owns the settings now (and deletes a shared one once).
        blocks[b].settings.release();
    }

    // Blank lines may come before "RULES".
    line = in.NextFilled("\"RULES\"");
    if (line != "RULES")
        in.Fail("expected \"RULES\", found " + Quoted(line));
    // The first rule line is the line right after "RULES".
    result.firstRuleLine = in.LineNumber() + 1;
    // One flag per rule, so its size also counts the rules read so far.
    std::vector<std::uint8_t> enabled;
    for (;;) {
        // Next is called only to raise the line number, so the failure names the line past the
        // end.
        if (in.AtEnd()) {
            in.Next();
            in.Fail("the file ends before \"END_RULES\"");
        }
        line = in.Next();
        if (line == "END_RULES")
            break;
        const int rule = static_cast<int>(enabled.size());
        // A rule beyond NumberOfRules fails. If the file stops at, say, "END_R", that last line is
        // a prefix of "END_RULES" and is reported as a cut-off file instead.
        if (rule == ruleCount) {
            // A file cut short inside its last line is no extra rule.
            if (in.AtEnd() && !line.empty() && std::string_view("END_RULES").starts_with(line))
                in.Fail("the file ends inside \"END_RULES\" (it was cut short)");
            in.Fail("more rules than NumberOfRules=" + std::to_string(ruleCount));
        }
        std::size_t pos = 0;
        // A leading '#' disables the rule, and its cells start after the '#'.
        const bool disabled = !line.empty() && line[0] == '#';
        if (disabled)
            pos = 1;
        enabled.push_back(disabled ? 0 : 1);
        for (int i = 0; i < n; i++) {
            // The last antecedent's text must be closed by a quote followed by " |". The others
            // need a quote followed by ` "`.
            const std::string_view cell = ReadCell(in, line, pos, i + 1 < n ? " \"" : " |", false);
            // Each variable gains one value index per rule, so valueIndices stays in step with
            // enabled.
            base->antecedents[i]->valueIndices.push_back(base->AddValue(cell, i));
        }
        // The separator is required even when there are no succedents.
        if (line.substr(pos, 2) != " |")
            in.Fail("expected \" |\" between the antecedents and the succedents");
        pos += 2;
        for (int i = 0; i < m; i++) {
            // Only the last succedent's closing quote must end the line.
            const std::string_view cell = ReadCell(in, line, pos, " \"", i + 1 == m);
            base->succedents[i]->valueIndices.push_back(base->AddValue(cell, ~i));
        }
        // Leftover text means extra cells. With m = 0 the line must end right after " |".
        if (pos != line.size())
            in.Fail("a rule has more cells than the file has variables");
    }
    // Too few rules fail here; too many already failed inside the loop.
    if (static_cast<int>(enabled.size()) != ruleCount)
        in.Fail("NumberOfRules=" + std::to_string(ruleCount) + " but the file holds " +
                std::to_string(enabled.size()) + " rules");
    // Only empty lines may follow "END_RULES".
    while (!in.AtEnd())
        if (!in.Next().empty())
            in.Fail("text after \"END_RULES\"");

    base->ResetRuleState();
    base->enabled = std::move(enabled);
    // One input value per antecedent, each starting at 0.
    base->inputs.assign(static_cast<std::size_t>(n), 0.0);
    // On success base is set and no error is filled in.
    result.base = std::move(base);
    return result;
}

} // namespace

std::string RuleBaseReadResult::ErrorText() const
{
    if (errorLine <= 0)
        return error;
    return "line " + std::to_string(errorLine) + ": " + error;
}

// On failure base stays null. Anything built before the throw is released as the stack unwinds
// through unique_ptr.
RuleBaseReadResult ReadRuleBase(std::string_view text)
{
    try {
        return Read(text);
    } catch (const ReadError& e) {
        RuleBaseReadResult result;
        result.errorLine = e.line;
        result.error = e.message;
        return result;
    } catch (const std::bad_alloc&) {
        RuleBaseReadResult result;
        result.error = "not enough memory for the rule base";
        return result;
    }
}

RuleBaseReadResult LoadRuleBase(const std::string& path)
{
    RuleBaseReadResult failed;
    // Non-blocking, so that a named pipe without a writer cannot hold us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // The message carries the system's text for errno.
    if (fd < 0) {
        failed.error = "cannot open the rule base " + path + ": " + std::strerror(errno);
        return failed;
    }
    struct stat info;
    // Directories, devices, pipes and other non-regular files are refused before any read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        failed.error = "the rule base " + path + " is no regular file";
        return failed;
    }
    // The limit is 2^31 = 2147483648 bytes, refused before anything is read.
    if (info.st_size >= (static_cast<off_t>(1) << 31)) {
        ::close(fd);
        failed.error = "the rule base " + path + " is too large (2 GiB or more)";
        return failed;
    }
    // Read a piece at a time, each looked at for a NUL as it comes: a large
    // file that fails on its first line is refused before it is read whole.
    std::string text;
    // One piece holds 1 MiB (1048576 bytes).
    std::vector<char> piece(std::size_t{1} << 20);
    // line is the number of the line on which the current piece starts.
    int line = 1;
    try {
        for (;;) {
            const ssize_t got = ::read(fd, piece.data(), piece.size());
            // A read interrupted by a signal is retried.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                ::close(fd);
                failed.error = "cannot read the rule base " + path;
                return failed;
            }
            if (got == 0)
                break;
            const char* first = piece.data();
            const char* last = first + got;
            const char* nul =
                static_cast<const char*>(std::memchr(first, '\0', static_cast<std::size_t>(got)));
            if (nul != nullptr) {
                ::close(fd);
                // A fault on an earlier line is found first, as in a whole read.
                text.append(first, nul);
                RuleBaseReadResult earlier = ReadRuleBase(text);
                failed.errorLine = line + static_cast<int>(std::count(first, nul, '\n'));
                if (earlier.base == nullptr && earlier.errorLine < failed.errorLine)
                    return earlier;
                failed.error = "the line holds a NUL byte";
                return failed;
            }
            // Advances past every line the piece completes.
            line += static_cast<int>(std::count(first, last, '\n'));
            // Room for the whole file once its start has passed.
            if (text.empty())
                text.reserve(static_cast<std::size_t>(info.st_size));
            text.append(first, last);
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        failed.error = "not enough memory to read the rule base " + path;
        return failed;
    }
    ::close(fd);
    // The whole text is parsed here. LineReader still checks every line for NUL.
    return ReadRuleBase(text);
}
