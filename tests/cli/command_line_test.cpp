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
        dir_ = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / "cli" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const auto data = std::filesystem::path(LINGMINE_SOURCE_DIR) / "tests/cli/data";
        for (const auto& entry : std::filesystem::directory_iterator(data))
            std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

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
    const Result plain = Run({Path("small.dat")});
    const Result terminal = Run({Path("small.dat")}, true);
    const Result quiet = Run({Path("small.dat"), "--quiet"}, true);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(terminal.err.find("\rinitialization..."), std::string::npos);
    EXPECT_NE(terminal.err.find("\rtesting ..."), std::string::npos);
    // The progress line is cleared at the end; the report is the same.
    EXPECT_EQ(terminal.err.back(), '\r');
    EXPECT_EQ(terminal.out, plain.out);
    EXPECT_EQ(quiet.out, plain.out);
}

TEST_F(CommandLine, TheSymmetricalQuantifierNeitherUsesNorChecksGamma)
{
    const Result r = Run({Path("small.dat"), "--quantifier", "symmetrical", "-g", "bogus"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nParameter: r=0.0050\n"), std::string::npos);
    const Result wrong = Run({Path("small.dat"), "-g", "bogus", "-r", "0,5"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "Initializing ...\nWrong gamma parameter\n");
}

TEST_F(CommandLine, TheVariableFileChoosesTheMethodUnlessOneIsGiven)
{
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
    std::filesystem::current_path(dir_);
    const Result r = Run({"small.dat", "-o", "found.rb", "--info", "run.inf"});
    EXPECT_EQ(r.status, 0);
    std::ifstream in(Path("found.rb"));
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, third);
    EXPECT_EQ(first, "!COMMENT!");
    EXPECT_EQ(second, "method: linguistic, quantifier: implicational, r=0.0050, gamma=0.2000");
    std::string fourth;
    std::getline(in, fourth);
    EXPECT_EQ(third, "DataFile: " + Path("small.dat"));
    EXPECT_EQ(fourth, "Varfile: " + Path("small.var"));
    EXPECT_TRUE(std::filesystem::exists(Path("run.inf")));
}

TEST_F(CommandLine, UsageErrorsExitWithTwoAndHelpWithZero)
{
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
    std::atomic<bool> stop{true};
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        LingmineMain({Path("small.dat"), "-o", Path("found.rb"), "--info", Path("run.inf")}, out,
                     err, false, &stop);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "Initializing ...\n");
    EXPECT_NE(err.str().find("stopped"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Path("found.rb")));
    EXPECT_FALSE(std::filesystem::exists(Path("run.inf")));
    EXPECT_FALSE(std::filesystem::exists(Path("small.rb")));
}
