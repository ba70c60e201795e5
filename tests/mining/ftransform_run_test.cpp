#include "mining/mining_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_file.h"
#include "fuzzy/settings.h"
#include "mining/saving.h"
#include "recording_host.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(LINGMINE_SOURCE_DIR) / "tests/mining/data/ftransform";
const fs::path kExamples = fs::path(LINGMINE_SOURCE_DIR) / "examples";

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

MiningParams FTParams(const fs::path& data, const fs::path& vars, const std::string& r,
                      const std::string& gamma, bool triangular)
{
    MiningParams p;
    p.dataPath = data.string();
    p.varPath = vars.string();
    p.method = MiningMethod::FTransform;
    p.coverIndex = triangular ? 1 : 0;
    p.alphaText = r;
    p.gammaFTText = gamma;
    p.rVisible = p.gammaVisible = false;
    p.alphaVisible = p.gammaFTVisible = true;
    return p;
}

class FTransformRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("ftransform_run_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The saved associations as the rule base writer puts them in a file.
    std::string SavedText(const CRuleBase& base)
    {
        const fs::path path = dir_ / "assoc.rb";
        EXPECT_TRUE(SaveRuleBase(base, path.string()));
        return ReadText(path);
    }

    // Compares with a checked-in file; LINGMINE_UPDATE_EXPECTED=1 rewrites it.
    void ExpectFile(const std::string& actual, const std::string& name)
    {
        const fs::path path = kData / name;
        if (std::getenv("LINGMINE_UPDATE_EXPECTED")) {
            WriteText(path, actual);
            return;
        }
        EXPECT_EQ(actual, ReadText(path)) << "differs from " << path;
    }

    fs::path dir_;
};

struct GoldenRun {
    fs::path data;
    fs::path vars;
    const char* r;
    const char* gamma;
    bool triangular;
    const char* expected; // base name of the report (.txt) and associations (.rb)
};

// Whole reports and saved associations, user-term blocks included. The grid
// fixture has 3 x 4 nodes, an ignored column whose context would stop the
// run if it took part, data outside the contexts, and cells whose records
// all carry their component (marked "!"); cars and seattle are the examples,
// seattle with contexts below zero (judged on symmetric universes in the
// result).
TEST_F(FTransformRunTest, GoldenReportsAndAssociations)
{
    const GoldenRun runs[] = {
        {kData / "grid.dat", kData / "grid.var", "0.05", "0.2", false, "grid-quadratic"},
        {kData / "grid.dat", kData / "grid.var", "0,05", "0.2", true, "grid-triangular"},
        {kExamples / "cars.dat", kExamples / "cars-ft.var", "0.05", "0.3", false, "cars-quadratic"},
        {kExamples / "seattle.dat", kExamples / "seattle-ft.var", "0.01", "0.2", true,
         "seattle-triangular"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.expected);
        RecordingHost host;
        host.params = FTParams(run.data, run.vars, run.r, run.gamma, run.triangular);
        ASSERT_TRUE(RunMining(host));
        ExpectFile(Joined(host.lines), std::string(run.expected) + ".txt");
        ASSERT_TRUE(host.associations);
        ExpectFile(SavedText(*host.associations), std::string(run.expected) + ".rb");
    }
}

TEST_F(FTransformRunTest, GridCellsMarksAndUserTermsOnce)
{
    RecordingHost host;
    host.params = FTParams(kData / "grid.dat", kData / "grid.var", "0.05", "0.2", false);
    ASSERT_TRUE(RunMining(host));
    EXPECT_EQ(host.lines.back(), "Number of tested hypotheses: 12");
    // The cell at (0, 0) holds two records, both with the value 2.
    const auto first = std::find(host.lines.begin(), host.lines.end(), "Found associations:");
    ASSERT_NE(first, host.lines.end());
    ASSERT_LT(first + 2, host.lines.end());
    EXPECT_EQ(first[1], "approx_0.000 (l = 0.469)\t approx_0.000 (l = 0.375)\t vr bi\t");
    EXPECT_EQ(first[2], "     r': 0.125, gamma': 1.000 !");

    const CRuleBase& base = *host.associations;
    EXPECT_EQ(base.GetRuleCount(), 10);
    for (int i = 0; i < base.GetAntecedentCount(); ++i) {
        const auto* settings = dynamic_cast<CBasicSettings*>(base.GetSettings(i));
        ASSERT_NE(settings, nullptr);
        std::set<std::string> names;
        for (const auto& term : settings->userTerms)
            EXPECT_TRUE(names.insert(term->GetName()).second) << term->GetName();
        // Every node that occurs in a rule has its term.
        for (int rule = 0; rule < base.GetRuleCount(); ++rule)
            EXPECT_TRUE(names.count(base.GetAntecedentText(i, rule)));
    }
    EXPECT_EQ(base.comment, "method: fuzzy numbers, partition: quadratic, r=0.0500, gamma=0.2000");
    // The succedent is described on the symmetric universe of [-1, 4].
    EXPECT_EQ(base.GetContextLow(-1), -4);
    EXPECT_EQ(base.GetContextHigh(-1), 4);
}

TEST_F(FTransformRunTest, ResultPlacedEvenWithoutAssociations)
{
    RecordingHost host;
    host.params = FTParams(kData / "grid.dat", kData / "grid.var", "1", "1", true);
    ASSERT_TRUE(RunMining(host));
    EXPECT_EQ(host.placeCount, 1);
    ASSERT_TRUE(host.associations);
    EXPECT_EQ(host.associations->GetRuleCount(), 0);
    EXPECT_EQ(host.associations->comment,
              "method: fuzzy numbers, partition: triangular, r=1.0000, gamma=1.0000");
    const std::vector<std::string> tail(host.lines.end() - 6, host.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"", "Found associations:", "", "End of computation.",
                                              "", "Number of tested hypotheses: 12"}));
}

// Each check ends the run with its one line, no closing lines, and leaves the
// previous result in place.
TEST_F(FTransformRunTest, ChecksEndTheRunWithTheirLine)
{
    const std::string data = "a b c\n1 2 3\n2 3 4\n4 1 0\n";
    const struct {
        const char* vars;
        const char* line;
    } cases[] = {
        {"a: 3: [0, 4]\nb: 0: [0, 4]\nc: -2: [0, 4]\n", "Bad value in .var file."},
        {"a: 3: [0, 4]\nb: 0: [0, 4]\n", "Error reading variables."},
        {"a: 3: [0, 4]\nb: 2: [0, 4]\nc: 0: [0, 4]\n", "No succedent variable in .var file."},
        {"a: 3: [0, 4]\nb: -1: [0, 4]\nc: -1: [0, 4]\n",
         "Too many succedent variables in .var file."},
        {"a: 1: [0, 4]\nb: 0: [0, 4]\nc: -1: [0, 4]\n", "No variables selected."},
        {"a: 3: [0, 0]\nb: 0: [0, 4]\nc: -1: [0, 4]\n", "All values are identical in some column."},
        {"a: 3: [0, 4]\nb: 0: [0, 4]\nc: -1: [2, 2]\n", "All values are identical in some column."},
        {"a: 50000: [0, 4]\nb: 50000: [0, 4]\nc: -1: [0, 4]\n",
         "Too many partition nodes: the grid of cells does not fit in memory."},
        {"a: 2000: [0, 4]\nb: 2000: [0, 4]\nc: 2000: [0, 4]\n",
         "No succedent variable in .var file."},
    };
    WriteText(dir_ / "t.dat", data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vars);
        WriteText(dir_ / "t.var", c.vars);
        RecordingHost host;
        host.params = FTParams(dir_ / "t.dat", dir_ / "t.var", "0.2", "0.2", false);
        host.associations = std::make_unique<CRuleBase>();
        EXPECT_FALSE(RunMining(host));
        EXPECT_EQ(host.lines, (std::vector<std::string>{"Initializing ...", c.line}));
        EXPECT_TRUE(host.associations);
        EXPECT_EQ(host.freeCount, 0);
        EXPECT_EQ(host.placeCount, 0);
    }
}

TEST_F(FTransformRunTest, GridBeyondMemoryEndsWithItsLine)
{
    const long long memory =
        static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    if (memory > 100LL << 30)
        GTEST_SKIP() << "the machine could hold the grid";
    // 2.1e9 cells fit an int but not the memory of this machine.
    WriteText(dir_ / "t.dat", "a b c\n1 2 3\n2 3 4\n");
    WriteText(dir_ / "t.var", "a: 46000: [0, 4]\nb: 46000: [0, 4]\nc: -1: [0, 4]\n");
    RecordingHost host;
    host.params = FTParams(dir_ / "t.dat", dir_ / "t.var", "0.2", "0.2", false);
    EXPECT_FALSE(RunMining(host));
    EXPECT_EQ(host.lines.back(),
              "Too many partition nodes: the grid of cells does not fit in memory.");
}

// A stop at any poll of the run: nothing is reported afterwards and no
// result is placed.
TEST_F(FTransformRunTest, StopLeavesNoTrace)
{
    for (int poll = 0; poll < 6; ++poll) {
        SCOPED_TRACE(poll);
        RecordingHost host;
        host.params = FTParams(kData / "grid.dat", kData / "grid.var", "0.05", "0.2", false);
        host.stopAfterPolls = poll;
        EXPECT_FALSE(RunMining(host));
        EXPECT_TRUE(host.stopped);
        EXPECT_EQ(host.callsAfterStop, 0);
        EXPECT_EQ(host.placeCount, 0);
        EXPECT_NE(host.lines.back(), "End of computation.");
    }
}

// A host that notes whether progress came before the report began: only a
// data file read a block at a time reports progress while reading.
class RouteHost : public RecordingHost {
public:
    bool streamed = false;
    void ReportProgress(int /*percent*/) override { streamed = streamed || lines.size() <= 1; }
};

// A data file with a variable file is read a block at a time and learned as
// it arrives; the report, the result and its saved text are the whole
// read's, on any number of threads, whether the selected values are kept for
// the quality sums (few columns selected, or a small table), the file is
// read again (many), or a first pass finds the ranges a context is read over. A stop during
// the read reports nothing more and writes nothing.
TEST_F(FTransformRunTest, StreamedRunGivesTheWholeReadsRun)
{
    {
        std::ofstream data(dir_ / "s.dat", std::ios::binary);
        std::ofstream narrow(dir_ / "n.dat", std::ios::binary);
        data << "# sample\r\na b c d e f g h\r\n";
        narrow << "a b c d h\n";
        std::uint64_t state = 7;
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<int>((state >> 33) % 1000);
        };
        for (int r = 0; r < 3000; ++r) {
            const int a = next() / 10;
            const int b = next() % 50 - 25;
            const int c = next();
            const int d = next() / 100;
            const int h = a / 2 + b + next() % 10;
            data << a << " " << b << " " << c << " " << d << " " << next() << " " << next() << " "
                 << next() << " " << h << (r % 7 ? "\n" : "\r\n");
            narrow << a << " " << b << " " << c << " " << d << " " << h << "\n";
        }
    }
    // Held to 1.5 bytes a cell (no allowance), the cases take the routes
    // named; with the allowance every one keeps its values.
    const struct {
        const char* name;
        const char* data;
        const char* vars;
        bool triangular;
    } cases[] = {
        // Three of eight columns: kept; a's context cuts the data.
        {"kept", "s.dat",
         "a: 4: [10, 80]\nb: 3: [-30, 30]\nc: 0: [0, 1000]\nd: 0: [0, 10]\n"
         "e: 0: [0, 1000]\nf: 0: [0, 1000]\ng: 0: [0, 1000]\nh: -1: [-25, 60]\n",
         false},
        // Four of eight: read again once, the approximations held.
        {"again", "s.dat",
         "a: 4: [10, 80]\nb: 3: [-30, 30]\nc: 0: [0, 1000]\nd: 2: [0, 10]\n"
         "e: 0: [0, 1000]\nf: 0: [0, 1000]\ng: 0: [0, 1000]\nh: -1: [-25, 60]\n",
         true},
        // b's context is the column's range.
        {"ranged", "s.dat",
         "a: 4: [10, 80]\nb: 3:\nc: 0: [0, 1000]\nd: 0: [0, 10]\n"
         "e: 0: [0, 1000]\nf: 0: [0, 1000]\ng: 0: [0, 1000]\nh: -1: [-25, 60]\n",
         true},
        // Three of five: read again twice, nothing held.
        {"twice", "n.dat",
         "a: 4: [10, 80]\nb: 3: [-30, 30]\nc: 0: [0, 1000]\nd: 0: [0, 10]\nh: -1: [-25, 60]\n",
         false},
    };
    struct Outcome {
        bool streamed = false;
        std::vector<std::string> lines;
        std::string saved;
    };
    auto run = [this](const char* data, const char* threads, bool triangular, bool whole,
                      long long allowance) {
        ::setenv("LINGMINE_THREADS", threads, 1);
        RouteHost host;
        host.params = FTParams(dir_ / data, dir_ / "s.var", "0.01", "0.3", triangular);
        RunInput input;
        input.readWhole = whole;
        input.recordAllowance = allowance;
        Outcome out;
        EXPECT_TRUE(RunMining(host, input));
        out.streamed = host.streamed;
        out.lines = host.lines;
        if (host.associations)
            out.saved = SavedText(*host.associations);
        ::unsetenv("LINGMINE_THREADS");
        return out;
    };
    for (const auto& c : cases) {
        WriteText(dir_ / "s.var", c.vars);
        const Outcome want = run(c.data, "1", c.triangular, true, 0);
        EXPECT_FALSE(want.streamed);
        ASSERT_NE(want.saved.find("approx_"), std::string::npos) << c.name;
        for (const char* threads : {"1", "2", "5"}) {
            for (const long long allowance : {0LL, RunInput().recordAllowance}) {
                SCOPED_TRACE(std::string(c.name) + ", threads " + threads + ", allowance " +
                             std::to_string(allowance));
                const Outcome got = run(c.data, threads, c.triangular, false, allowance);
                EXPECT_TRUE(got.streamed);
                EXPECT_EQ(got.lines, want.lines);
                EXPECT_EQ(got.saved, want.saved);
            }
        }
    }

    fs::remove(dir_ / "assoc.rb");
    for (const auto& c : cases) {
        WriteText(dir_ / "s.var", c.vars);
        for (int poll = 0; poll < 4; ++poll) {
            SCOPED_TRACE(std::string(c.name) + ", stop at poll " + std::to_string(poll));
            RouteHost host;
            host.params = FTParams(dir_ / c.data, dir_ / "s.var", "0.01", "0.3", c.triangular);
            host.stopAfterPolls = poll;
            EXPECT_FALSE(RunMining(host));
            EXPECT_EQ(host.callsAfterStop, 0);
            EXPECT_EQ(host.placeCount, 0);
            EXPECT_EQ(host.lines, std::vector<std::string>{"Initializing ..."});
            EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
        }
    }
}

// A data file replaced after its records were learned, before they are
// read again for the quality sums: the run does not mix the two files, it
// reads the new one whole.
TEST_F(FTransformRunTest, AFileReplacedBetweenItsReadingsIsReadWhole)
{
    class ReplacingHost : public RouteHost {
    public:
        fs::path data;
        std::string replacement;
        void ReportProgress(int percent) override
        {
            RouteHost::ReportProgress(percent);
            if (replacement.empty())
                return;
            WriteText(data.string() + ".new", replacement);
            fs::rename(data.string() + ".new", data);
            replacement.clear();
        }
    };
    const std::string before = "a b c\n1 2 3\n2 3 4\n4 1 0\n3 3 3\n0 4 1\n";
    const std::string after = "a b c\n1 2 3\n2 3 4\n4 1 0\n3 3 3\n";
    WriteText(dir_ / "t.var", "a: 3: [0, 4]\nb: 2: [0, 4]\nc: -1: [0, 4]\n");
    WriteText(dir_ / "t.dat", after);
    RecordingHost whole;
    whole.params = FTParams(dir_ / "t.dat", dir_ / "t.var", "0.05", "0.01", false);
    ASSERT_TRUE(RunMining(whole));

    WriteText(dir_ / "t.dat", before);
    ReplacingHost host;
    host.params = whole.params;
    host.data = dir_ / "t.dat";
    host.replacement = after;
    RunInput input;
    input.recordAllowance = 0; // read again, not kept
    ASSERT_TRUE(RunMining(host, input));
    EXPECT_TRUE(host.streamed);
    EXPECT_EQ(host.lines, whole.lines);
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "Number of data records: 4."),
              host.lines.end());
}

} // namespace
