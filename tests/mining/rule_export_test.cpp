/*
 * Builds a small rule base with MakeRules and a matching RuleExportSource, passes it through
 * BuildExportModel, and checks the CSV, JSON and FCL texts that ExportRulesCsv, ExportRulesJson
 * and ExportRules produce. SplitCsv reads CSV back strictly, so quoting and line ends are checked
 * as well as values. ReadTerms and Interpolate turn the FCL TERM point lists back into functions,
 * which are compared with the sets the rule base itself parses from the same texts. TempDir gives
 * each file test its own directory, removed at the end, and the FCL test runs the external
 * fuzzylite engine only when it is installed.
 */
#include "mining/rule_export.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/settings.h"
#include "fuzzy/universe.h"

namespace fs = std::filesystem;

namespace {

// Two antecedents (one with a blank and a comma in its name) and one
// succedent; the second rule leaves the first antecedent out.
std::unique_ptr<CRuleBase> MakeRules()
{
    const std::vector<std::string> names = {"horse power, hp", "weight", "mpg"};
    // Role 0 marks an antecedent and 1 the succedent, matching the 2 antecedents and 1 succedent
    // passed to the constructor.
    const std::vector<int> roles = {0, 0, 1};
    const std::vector<CInterval> contexts = {{46, 230}, {1613, 5140}, {-50, 50}};
    // The 301 is the same value the FCL test passes to ParseToFuzzySet, so its reference sets are
    // built the same way as the rule base's.
    auto base = std::make_unique<CRuleBase>(2, 1, names, roles, CUniverse(contexts), 301);
    const std::vector<std::vector<std::string>> rules = {
        {"ro sm", "sm", "ve bi"}, {"", "ml bi", "-ex sm"}, {"me", "bi", "ze"}};
    for (const auto& rule : rules)
        for (int q = 0; q < 3; ++q) {
            // Columns 0 and 1 are antecedent indices, but the third column must be addressed
            // through SuccedentIndex(0), because succedents are indexed apart from antecedents.
            const VariableIndex v = q < 2 ? q : SuccedentIndex(0);
            // Rule i's value index goes to position i of each variable's list, so the columns of a
            // rule line up; the empty text in the second rule is how it leaves the first
            // antecedent out.
            base->GetVariable(v)->valueIndices.push_back(
                base->AddValue(rule[static_cast<std::size_t>(q)], v));
        }
    base->ResetRuleState();
    return base;
}

RuleExportSource LinguisticSource(const CRuleBase& rules)
{
    RuleExportSource source;
    // Only the fields a test reads are set; the rest keep MiningParams defaults, which the JSON
    // test expects to export range All.
    source.params.dataPath = "/data/cars.csv";
    source.params.varPath = "/data/cars.var";
    source.params.quantifierIndex = 0;
    source.params.rText = "0.005";
    source.params.gammaText = "0.2";
    source.rules = &rules;
    source.numbers = {3, 17, 40};
    // Each rule's a, b, c, d add up to 100. For the first rule: support 12/100 = 0.12, confidence
    // 12/(12+3) = 0.8, lift 12*100/((12+3)*(12+5)) = 1200/255 = 4.705882352941177.
    source.counts = {{12, 3, 5, 80}, {4, 0, 0, 96}, {1, 1, 2, 96}};
    return source;
}

// Splits CSV text as RFC 4180 says: quoted fields, doubled quotes, CR LF.
std::vector<std::vector<std::string>> SplitCsv(const std::string& text)
{
    // Starts with one open row; each CR LF closes a row and opens the next, so a well-formed text
    // ends with an empty row, which pop_back drops.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote yields one quote character, and a single quote only
            // closes the quoting. Commas and line ends are kept as field text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field), field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field), field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted);
    // Checks that the text ended outside quotes and with a line end, so that the pop_back below
    // drops only the empty trailing row.
    EXPECT_TRUE(rows.back().empty() && field.empty()) << "the last row has no line end";
    rows.pop_back();
    return rows;
}

TEST(RuleExportTest, CsvRowsInReportOrderWithTrueCountsAndMeasures)
{
    const auto rules = MakeRules();
    const std::string text = ExportRulesCsv(BuildExportModel(LinguisticSource(*rules)));
    const auto rows = SplitCsv(text);
    // Expects a header plus one row per rule, in the order the rule base holds them. The comma in
    // the first name must be quoted for that name to come back as one field.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"number", "antecedent", "succedent",
                                                 "horse power, hp", "weight", "mpg", "a", "b", "c",
                                                 "d", "support", "confidence", "lift"}));
    // Rule number 3 is taken from source.numbers, not from the position. The abbreviated texts
    // come back in full words, both in the sentences and in the per-variable columns.
    EXPECT_EQ(rows[1],
              (std::vector<std::string>{"3", "horse power, hp is roughly small and weight is small",
                                        "mpg is very big", "roughly small", "small", "very big",
                                        "12", "3", "5", "80", "0.12", "0.8", "4.705882352941177"}));
    // A variable without a condition leaves its column empty; a sign stays
    // with its atomic term.
    EXPECT_EQ(rows[2][1], "weight is more or less big");
    EXPECT_EQ(rows[2][2], "mpg is extremely -small");
    EXPECT_EQ(rows[2][3], "");
    // Column 5 is the mpg condition of the third rule, written as ze in MakeRules.
    EXPECT_EQ(rows[3][5], "zero");
}

TEST(RuleExportTest, JsonParsesWithTheRunAndNumbersAsNumbers)
{
    const auto rules = MakeRules();
    RuleExportSource source = LinguisticSource(*rules);
    // Index 2 exports as symmetrical, and for it only r appears under parameters; gamma is left
    // out even though gammaText is set.
    source.params.quantifierIndex = 2; // symmetrical: r only
    // A quote, a backslash and a newline must all be escaped for the text to parse and for the
    // path to round-trip unchanged.
    source.params.dataPath = "/data/\"odd\"\\name\n.csv";
    const std::string text = ExportRulesJson(BuildExportModel(source));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << text;
    const QJsonObject root = document.object();
    EXPECT_EQ(root["tool"].toString(), "Lingmine");
    EXPECT_FALSE(root["version"].toString().isEmpty());
    EXPECT_EQ(root["dataFile"].toString().toStdString(), source.params.dataPath);
    EXPECT_EQ(root["method"].toString(), "linguistic");
    EXPECT_EQ(root["quantifier"].toString(), "symmetrical");
    EXPECT_EQ(root["range"].toString(), "All");
    EXPECT_FLOAT_EQ(static_cast<float>(root["parameters"]["r"].toDouble()), 0.005f);
    EXPECT_FALSE(root["parameters"].toObject().contains("gamma"));

    const QJsonArray variables = root["variables"].toArray();
    ASSERT_EQ(variables.size(), 3);
    EXPECT_EQ(variables[2]["name"].toString(), "mpg");
    EXPECT_EQ(variables[2]["role"].toString(), "succedent");
    EXPECT_EQ(variables[2]["context"][0].toDouble(), -50.0);

    const QJsonArray list = root["rules"].toArray();
    ASSERT_EQ(list.size(), 3);
    const QJsonObject first = list[0].toObject();
    // The rule number must be a JSON number, not a string.
    EXPECT_TRUE(first["number"].isDouble());
    EXPECT_EQ(first["number"].toInt(), 3);
    EXPECT_EQ(first["antecedent"].toString(),
              "horse power, hp is roughly small and weight is small");
    EXPECT_EQ(first["antecedentConditions"]["weight"].toString(), "small");
    EXPECT_EQ(first["d"].toInt(), 80);
    EXPECT_DOUBLE_EQ(first["confidence"].toDouble(), 0.8);
    // The same 1200/255 as in the CSV test, computed from a, a+b and a+c.
    EXPECT_DOUBLE_EQ(first["lift"].toDouble(), 12.0 * 100 / (15 * 17));
    // A variable without a condition is left out of antecedentConditions rather than written as an
    // empty string.
    EXPECT_FALSE(list[1]["antecedentConditions"].toObject().contains("horse power, hp"));
}

// Names are bytes; JSON is UTF-8: a byte that is no part of a UTF-8
// character becomes U+FFFD, well-formed characters stay as they are.
TEST(RuleExportTest, JsonReplacesBytesThatAreNoUtf8)
{
    const auto rules = MakeRules();
    struct Case {
        const char* name;
        std::string path;
        std::string quoted; // as the export writes it
    };
    // Each ill-formed byte gets its own U+FFFD, written as an escape, so a two-byte overlong form
    // gives two and a four-byte sequence beyond U+10FFFF gives four; well-formed multibyte
    // characters are written raw, not escaped.
    const Case cases[] = {
        {"stray byte", "a\xff", "\"a\\ufffd\""},
        {"cut sequence", "a\xc3", "\"a\\ufffd\""},
        {"overlong", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"well formed", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleExportSource source = LinguisticSource(*rules);
        source.params.dataPath = c.path;
        const std::string text = ExportRulesJson(BuildExportModel(source));
        // Matches the exact layout the export uses, with one space after the colon.
        EXPECT_NE(text.find("\"dataFile\": " + c.quoted), std::string::npos) << text;
        QJsonParseError error;
        QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
    }
}

TEST(RuleExportTest, FTransformRowsCarryTheCellMeasures)
{
    const auto rules = MakeRules();
    RuleExportSource source;
    source.params.method = MiningMethod::FTransform;
    source.params.alphaText = "0.1";
    // The comma decimal separator is accepted: the JSON below expects 0.3.
    source.params.gammaFTText = "0,3";
    source.params.coverIndex = 1;
    source.rules = rules.get();
    // Each cell gives r', gamma', gamma2', gamma3', a flag and one centre per antecedent; rule i
    // takes cell i.
    source.cells = {{0.125, 0.5, 0.25, 1, false, {100, 2000}},
                    {0.5, 1, 1, 1, true, {46, 5140}},
                    {0.25, 2, 3, 4, false, {230, 1613}}};
    const ExportModel model = BuildExportModel(source);
    const auto rows = SplitCsv(ExportRulesCsv(model));
    ASSERT_EQ(rows.size(), 4u);
    // Skips number, antecedent, succedent and the three variable columns; the cell measures
    // follow, then one centre column per antecedent only.
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 6, rows[0].end()),
              (std::vector<std::string>{"r'", "gamma'", "gamma2'", "gamma3'",
                                        "horse power, hp centre", "weight centre"}));
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 6, rows[1].end()),
              (std::vector<std::string>{"0.125", "0.5", "0.25", "1", "100", "2000"}));

    QJsonParseError error;
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(ExportRulesJson(model)), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(root["method"].toString(), "F-transform");
    // F-transform exports no quantifier, as JSON null; coverIndex 1 exports as triangular.
    EXPECT_TRUE(root["quantifier"].isNull());
    EXPECT_DOUBLE_EQ(root["parameters"]["gamma"].toDouble(), 0.3);
    EXPECT_EQ(root["parameters"]["cover"].toString(), "triangular");
    EXPECT_EQ(root["rules"][2]["centres"]["weight"].toDouble(), 1613.0);
    EXPECT_EQ(root["rules"][2]["gamma3'"].toDouble(), 4.0);
}

std::string ReadText(const fs::path& path)
{
    // Binary mode returns the bytes as written, so line ends are compared unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/lingmine-export-XXXXXX";
        // mkdtemp replaces the X characters with a unique suffix and creates the directory itself.
        path_ = ::mkdtemp(pattern);
    }
    // Removes the directory with everything the test wrote in it.
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The point lists of the TERM lines: variable -> term -> points.
using Points = std::vector<std::pair<double, double>>;
// The current variable is whichever FUZZIFY or DEFUZZIFY line came last; on a TERM line the second
// word is the term name, and every opening parenthesis starts one (x, y) point, so a line holding
// (46, 1) and (100, 0) yields two points.
std::map<std::string, std::map<std::string, Points>> ReadTerms(const std::string& fcl)
{
    std::map<std::string, std::map<std::string, Points>> terms;
    std::istringstream in(fcl);
    std::string line;
    std::string variable;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "FUZZIFY" || word == "DEFUZZIFY") {
            words >> variable;
        } else if (word == "TERM") {
            std::string name;
            words >> name;
            Points& points = terms[variable][name];
            for (std::size_t at = line.find('('); at != std::string::npos;
                 at = line.find('(', at + 1)) {
                double x = 0, y = 0;
                EXPECT_EQ(std::sscanf(line.c_str() + at, "(%lf, %lf)", &x, &y), 2) << line;
                points.emplace_back(x, y);
            }
        }
    }
    return terms;
}

// Piecewise linear between the points, held at the end values outside them. With points (0, 0) and
// (10, 1), x = 4 gives 0 + 4/10 * 1 = 0.4. The points must be non-empty and sorted by x.
double Interpolate(const Points& points, double x)
{
    if (x <= points.front().first)
        return points.front().second;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (x <= points[i].first) {
            const auto [x0, y0] = points[i - 1];
            const auto [x1, y1] = points[i];
            return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
        }
    return points.back().second;
}

TEST(RuleExportTest, FclTermsFollowLingminesSetsAndTheEngineEvaluatesThem)
{
    const auto rules = MakeRules();
    const RuleExportSource source = LinguisticSource(*rules);
    TempDir dir;
    const fs::path fcl = dir.path() / "cars.fcl";
    std::string error;
    // The .fcl extension selects FCL. Blanks, commas and the leading minus sign are turned into
    // identifier characters, and the second rule's missing condition is dropped from its if part.
    ASSERT_TRUE(ExportRules(source, fcl.string(), error)) << error;
    const std::string text = ReadText(fcl);
    EXPECT_NE(text.find("RULE 1 : if horse_power_hp is ro_sm and weight is sm then mpg is ve_bi;"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("RULE 2 : if weight is ml_bi then mpg is minus_ex_sm;"), std::string::npos);
    EXPECT_NE(text.find("RANGE := (-50 .. 50);"), std::string::npos);

    // Every term against the set Lingmine builds for its text.
    const std::map<std::string, VariableIndex> variables = {
        {"horse_power_hp", 0}, {"weight", 1}, {"mpg", SuccedentIndex(0)}};
    const std::map<std::string, std::string> texts = {
        {"ro_sm", "ro sm"},        {"sm", "sm"}, {"ve_bi", "ve bi"}, {"ml_bi", "ml bi"},
        {"minus_ex_sm", "-ex sm"}, {"me", "me"}, {"bi", "bi"},       {"ze", "ze"}};
    const auto terms = ReadTerms(text);
    int checked = 0;
    for (const auto& [variable, list] : terms) {
        ASSERT_TRUE(variables.count(variable)) << variable;
        const VariableIndex v = variables.at(variable);
        auto* settings = dynamic_cast<CBasicSettings*>(rules->GetSettings(v));
        for (const auto& [name, points] : list) {
            SCOPED_TRACE(variable + " " + name);
            ASSERT_TRUE(texts.count(name));
            std::unique_ptr<CFuzzyDiscreteSet> set(settings->ParseToFuzzySet(texts.at(name), 301));
            const double low = rules->GetContextLow(v);
            const double high = rules->GetContextHigh(v);
            // The 1001 evenly spaced x values span the whole context, so the thinned point list
            // must still follow the set within 0.01 everywhere.
            EXPECT_LT(points.size(), 60u); // thinned, not the whole grid
            for (int k = 0; k <= 1000; ++k) {
                const double x = low + (high - low) * k / 1000.0;
                ASSERT_NEAR(Interpolate(points, x), set->Membership(&x), 0.01) << "x=" << x;
            }
            ++checked;
        }
    }
    // Two terms for horse power (the empty condition gives none), three for weight and three for
    // mpg make eight; a missing or extra TERM line changes the count.
    EXPECT_EQ(checked, 8);

    const char* engine = "/usr/bin/fuzzylite";
    struct stat info;
    // Only the engine part is skipped; the term checks above have already run.
    if (::stat(engine, &info) != 0)
        GTEST_SKIP() << "fuzzylite is not installed (scripts/install-deps installs it)";
    // Inputs where each rule fires: the kernels of its antecedent terms.
    const fs::path inputs = dir.path() / "inputs.fld";
    const fs::path outputs = dir.path() / "outputs.fld";
    std::ofstream(inputs) << "horse_power_hp weight\n60 1700\n120 5000\n140 4000\n";
    // The engine's standard error goes to a file, which must stay empty for the export to count as
    // accepted.
    const std::string command = std::string(engine) + " -i " + fcl.string() +
                                " -if fcl -of fld -d " + inputs.string() + " -o " +
                                outputs.string() + " 2>" + (dir.path() / "errors").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(dir.path() / "errors"), "");
    std::istringstream results(ReadText(outputs));
    std::string header;
    std::getline(results, header);
    EXPECT_EQ(header, "horse_power_hp weight mpg");
    int lines = 0;
    for (std::string line; std::getline(results, line); ++lines) {
        std::istringstream values(line);
        std::string in1, in2, out;
        values >> in1 >> in2 >> out;
        char* end = nullptr;
        const double value = std::strtod(out.c_str(), &end);
        // strtod must consume the whole field and give a finite value, so an empty output or nan
        // fails the test.
        EXPECT_TRUE(*end == '\0' && !out.empty() && std::isfinite(value)) << line;
    }
    EXPECT_EQ(lines, 3);
}

TEST(RuleExportTest, ExportsByExtensionAndFailuresLeaveNoFile)
{
    const auto rules = MakeRules();
    const RuleExportSource source = LinguisticSource(*rules);
    TempDir dir;
    std::string error;
    for (const char* name : {"a.csv", "b.JSON", "c.fcl"}) {
        // Extensions are matched without regard to case: b.JSON is written as JSON.
        EXPECT_TRUE(ExportRules(source, (dir.path() / name).string(), error)) << error;
        EXPECT_GT(fs::file_size(dir.path() / name), 0u);
    }
    EXPECT_EQ(ReadText(dir.path() / "a.csv").substr(0, 7), "number,");
    EXPECT_EQ(ReadText(dir.path() / "b.JSON").substr(0, 1), "{");

    EXPECT_FALSE(ExportRules(source, (dir.path() / "rules.txt").string(), error));
    EXPECT_NE(error.find("unknown export format"), std::string::npos);
    // An unknown extension is rejected before any file is created.
    EXPECT_FALSE(fs::exists(dir.path() / "rules.txt"));

    // A folder that does not exist, and a name that is a folder: an error,
    // nothing written, the folder as it was.
    EXPECT_FALSE(ExportRules(source, (dir.path() / "missing" / "x.csv").string(), error));
    EXPECT_FALSE(error.empty());
    // The missing folder is not created along the way.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    fs::create_directory(dir.path() / "kept.csv");
    error.clear();
    EXPECT_FALSE(ExportRules(source, (dir.path() / "kept.csv").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir.path() / "kept.csv"));
    // Only a.csv, b.JSON, c.fcl and the kept.csv folder remain, so no failed export left a
    // temporary or partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

} // namespace
