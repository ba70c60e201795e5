/*
 * Drives LingmineMain in-process, with string streams standing in for standard output and errors.
 * Each test checks the exit status (0 on success, 1 for a failed or stopped run, 2 for usage
 * errors), the report text and the files written. Fixture tests each get a freshly emptied folder
 * under the build tree, filled with copies of tests/cli/data, so one test's outputs never meet
 * another's. The terminal flag decides whether progress is shown, and an optional stop flag ends a
 * run early.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, so each TEST_F writes in its own place.
        dir_ = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / "cli" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers from an earlier run are removed first. Without this, copy_file below would
        // fail on existing targets, and the absence checks of the stop test could see stale files.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const auto data = std::filesystem::path(LINGMINE_SOURCE_DIR) / "tests/cli/data";
        for (const auto& entry : std::filesystem::directory_iterator(data))
            std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // terminal defaults to false, as when output goes to a pipe.
    Result Run(std::vector<std::string> args, bool terminal = false)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int status = LingmineMain(args, out, err, terminal);
        return {status, out.str(), err.str()};
    }

    std::filesystem::path dir_;
};

} // namespace

TEST_F(CommandLine, ProgressGoesToMessagesOnlyOnATerminalAndNotWhenQuiet)
{
    // The same run is done three times: as if piped, on a terminal, and on a terminal with
    // --quiet.
    const Result plain = Run({Path("small.dat")});
    const Result terminal = Run({Path("small.dat")}, true);
    const Result quiet = Run({Path("small.dat"), "--quiet"}, true);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(quiet.err, "");
    // Progress rewrites one line by starting each message with a carriage return.
    EXPECT_NE(terminal.err.find("\rinitialization..."), std::string::npos);
    EXPECT_NE(terminal.err.find("\rtesting ..."), std::string::npos);
    // The progress line is cleared at the end; the report is the same.
    EXPECT_EQ(terminal.err.back(), '\r');
    EXPECT_EQ(terminal.out, plain.out);
    EXPECT_EQ(quiet.out, plain.out);
}

TEST_F(CommandLine, TheSymmetricalQuantifierNeitherUsesNorChecksGamma)
{
    // With the symmetrical quantifier an unreadable gamma is accepted, and the parameter line
    // names only r.
    const Result r = Run({Path("small.dat"), "--quantifier", "symmetrical", "-g", "bogus"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nParameter: r=0.0050\n"), std::string::npos);
    // The default quantifier reads gamma, so the same bogus value fails the run with status 1
    // after "Initializing ...".
    const Result wrong = Run({Path("small.dat"), "-g", "bogus", "-r", "0,5"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "Initializing ...\nWrong gamma parameter\n");
}

TEST_F(CommandLine, TheVariableFileChoosesTheMethodUnlessOneIsGiven)
{
    // Given as the second positional argument, the variable file decides the method. Its report
    // shows "r: 0.200, gamma: 0.200" instead of the four-decimal parameter line.
    const Result ft = Run({Path("small.dat"), Path("small-ft.var"), "--quiet"});
    EXPECT_EQ(ft.status, 0);
    EXPECT_NE(ft.out.find("\nr: 0.200, gamma: 0.200\n"), std::string::npos);
    EXPECT_NE(ft.out.find("\nEnd of computation.\n"), std::string::npos);

    // Read as Linguistic roles, 3 and -1 give neither antecedent nor succedent.
    const Result linguistic =
        Run({Path("small.dat"), Path("small-ft.var"), "--method", "linguistic"});
    EXPECT_EQ(linguistic.status, 1);
    EXPECT_EQ(linguistic.out, "Initializing ...\nError reading variables.\n");
}

TEST_F(CommandLine, SavesTheAssociationsWithAbsolutePathsAndTheReport)
{
    // This changes the process's working folder so that relative names can be given; the change
    // persists for the later tests of this binary, which pass absolute paths.
    std::filesystem::current_path(dir_);
    const Result r = Run({"small.dat", "-o", "found.rb", "--info", "run.inf"});
    EXPECT_EQ(r.status, 0);
    std::ifstream in(Path("found.rb"));
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, third);
    EXPECT_EQ(first, "!COMMENT!");
    // The second line records method, quantifier and parameters. The next two record the data file
    // and small.var as absolute paths, though the variable file was never named on the command
    // line.
    EXPECT_EQ(second, "method: linguistic, quantifier: implicational, r=0.0050, gamma=0.2000");
    std::string fourth;
    std::getline(in, fourth);
    EXPECT_EQ(third, "DataFile: " + Path("small.dat"));
    EXPECT_EQ(fourth, "Varfile: " + Path("small.var"));
    EXPECT_TRUE(std::filesystem::exists(Path("run.inf")));
}

TEST_F(CommandLine, UsageErrorsExitWithTwoAndHelpWithZero)
{
    // Each case is a usage error: no arguments, an unknown value for --range, --method or
    // --partition, -r without a value, and a third positional argument.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {Path("small.dat"), "--range", "some"},
        {Path("small.dat"), "--method", "neural"},
        {Path("small.dat"), "--partition", "round"},
        {Path("small.dat"), "-r"},
        {Path("small.dat"), "a.var", "extra"},
    };
    for (const auto& args : bad) {
        const Result r = Run(args);
        // The last argument is printed with a failure to tell the cases apart.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("lingmine: "), std::string::npos);
    }
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--quantifier"), std::string::npos);
}

TEST_F(CommandLine, AStopEndsTheRunWithoutFurtherLinesOrSaves)
{
    // The stop flag is already set at the start, so the run ends after its first output line.
    std::atomic<bool> stop{true};
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        LingmineMain({Path("small.dat"), "-o", Path("found.rb"), "--info", Path("run.inf")}, out,
                     err, false, &stop);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "Initializing ...\n");
    EXPECT_NE(err.str().find("stopped"), std::string::npos);
    // A stopped run saves nothing: not the -o file, not the --info file and not small.rb beside
    // the data.
    EXPECT_FALSE(std::filesystem::exists(Path("found.rb")));
    EXPECT_FALSE(std::filesystem::exists(Path("run.inf")));
    EXPECT_FALSE(std::filesystem::exists(Path("small.rb")));
}

// This is a plain test without the fixture. Every case is expected to fail as a usage error before
// anything is written, so the data is read straight from the source tree.
TEST(CommandLineSignificance, BadSignificanceValuesAreUsageErrorsNamingTheOption)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string data = std::string(LINGMINE_SOURCE_DIR) + "/tests/cli/data/small.dat";
    // Each message must name the option at fault or the option it depends on. For example, --alpha
    // needs --correction or --holdout, --seed needs --holdout, and fdr is refused with the
    // ftransform method.
    const std::vector<Case> cases = {
        {{"--correction", "holm", "--alpha", "0"}, "--alpha 0: the significance level"},
        {{"--correction", "holm", "--alpha", "1.5"}, "--alpha 1.5: the significance level"},
        {{"--correction", "holm", "--alpha", "x"}, "--alpha x: the significance level"},
        {{"--alpha", "0.01"}, "needs a correction or a holdout"},
        {{"--holdout", "1"}, "--holdout 1: the share of records held out"},
        {{"--holdout", "0"}, "--holdout 0: the share of records held out"},
        {{"--holdout", "0.3", "--seed", "-4"}, "--seed -4: the seed must be a whole number"},
        {{"--seed", "4"}, "a seed needs a holdout"},
        {{"--correction", "bonferroni"}, "--correction"},
        {{"--prune", "redundant"}, "--prune"},
        {{"--method", "ftransform", "--correction", "fdr"}, "linguistic method only"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(LingmineMain(args, out, err, false), 2) << c.message;
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(CommandLine, ACorrectionNamesMAfterTheParametersAndSaysWhenNothingSurvives)
{
    // Holm at the default alpha of 0.05 tests m=6 hypotheses here; none survives, and the report
    // says so before "Found 0 associations.".
    const Result r = Run({Path("small.dat"), "--correction", "holm", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Parameters: r=0.0050, gamma=0.2000\n"
                         "Multiple testing: correction Holm, alpha=0.0500, hypotheses m=6.\n\n"
                         "No association passes the significance test.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Found 0 associations."), std::string::npos);
}

TEST_F(CommandLine, WeighedRulesCarryTheirPValuesIntoTheReportAndTheExports)
{
    // The correction "none" with alpha 1 keeps every rule, so that each carries its p-value into
    // the report and both exports.
    const Result r = Run({Path("small.dat"), "--correction", "none", "--alpha", "1", "--quiet",
                          "--export", Path("rules.csv"), "--export", Path("rules.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    // "ex bi | ze => ex sm": a=2 b=0 c=1 d=8 gives C(3, 2) / C(11, 2) = 3/55.
    EXPECT_NE(r.out.find("           p=5.455e-02  p adjusted=5.455e-02\n"), std::string::npos)
        << r.out;
    std::ifstream csv(Path("rules.csv"));
    std::string header;
    std::getline(csv, header);
    // CSV lines end in CRLF, and getline leaves the carriage return on the header.
    EXPECT_EQ(header.substr(header.rfind(",lift")), ",lift,p_value,p_adjusted\r");
    std::stringstream json;
    json << std::ifstream(Path("rules.json")).rdbuf();
    // The JSON export carries 3/55 at full double precision; the report rounds it to 5.455e-02.
    EXPECT_NE(json.str().find("\"pValue\": 0.05454545454545454"), std::string::npos);
    EXPECT_NE(json.str().find("\"pAdjusted\": "), std::string::npos);

    // Without the options the columns stay away.
    ASSERT_EQ(Run({Path("small.dat"), "--quiet", "--export", Path("plain.csv")}).status, 0);
    std::ifstream plain(Path("plain.csv"));
    std::getline(plain, header);
    EXPECT_EQ(header.find("p_value"), std::string::npos);
}
