/*
 * Drives whole mining runs through RecordingHost and checks what each run reports, hands over and
 * leaves on disk. Each test copies or writes its data into a folder of its own under the build
 * tree's test-output, sets the host's params and calls RunMining or RunMiningOutcome. The host
 * keeps the report lines, status texts, the handed-over rule base and counters of polls, frees and
 * placements, and the assertions read these. Stops come either from the host's poll limit or from
 * a second thread. LINGMINE_THREADS is set and unset around runs whose results must match on
 * different thread counts.
 */
#include "mining/mining_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/safe_file_writer.h"
#include "recording_host.h"

namespace {

// A copy of the fixture in a folder of its own: the run writes beside it.
std::string CopyFixture(const std::string& name)
{
    // Clearing the folder first keeps a rule base file from an earlier run from satisfying the
    // existence checks; copy_file with default options would also throw if a copied file were
    // already there.
    const auto dir = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto data = std::filesystem::path(LINGMINE_SOURCE_DIR) / "tests/mining/data";
    // small.var is the variable file of the normal runs; nosuccedent.var serves where reading the
    // variables must fail.
    for (const char* file : {"small.dat", "small.var", "nosuccedent.var"})
        std::filesystem::copy_file(data / file, dir / file);
    return dir.string();
}

// Only the two paths are set, and every other field keeps MiningParams' defaults. The expected
// report and comment depend on them, e.g. r=0.0050 and gamma=0.2000.
MiningParams SmallParams(const std::string& dir)
{
    MiningParams p;
    p.dataPath = dir + "/small.dat";
    p.varPath = dir + "/small.var";
    return p;
}

} // namespace

TEST(RunMining, CompletesWithClosingLinesAndPlacesTheDescribedResult)
{
    const std::string dir = CopyFixture("run-complete");
    RecordingHost host;
    host.params = SmallParams(dir);
    // Index 1 selects the implicational quantifier, which the expected comment names together with
    // reduction.
    host.params.quantifierIndex = 1;
    ASSERT_TRUE(RunMining(host));
    // At least four lines, so that the index size()-3 used for the count of associations lies
    // after the first line.
    ASSERT_GE(host.lines.size(), 4u);
    EXPECT_EQ(host.lines.front(), "Initializing ...");
    // The count sits third from the end; the last line gives the number of tested hypotheses.
    EXPECT_EQ(host.lines[host.lines.size() - 3], "Found 4 associations.");
    EXPECT_EQ(host.lines.back(), "Number of tested hypotheses: 6");
    ASSERT_TRUE(host.associations);
    EXPECT_EQ(host.associations->GetRuleCount(), 4);
    EXPECT_EQ(*host.associations->comment,
              "method: linguistic, quantifier: implicational, with reduction, r=0.0050, "
              "gamma=0.2000");
    EXPECT_EQ(host.statuses.front(), "initialization...");
    EXPECT_EQ(host.statuses.back(), "testing ...");
    // Both rule base files are written beside the data file and named from its stem, small.rb and
    // small2.rb.
    EXPECT_TRUE(std::filesystem::exists(dir + "/small.rb"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/small2.rb"));

    // Nothing found: the previous result is released.
    host.params.rText = "1";
    ASSERT_TRUE(RunMining(host));
    EXPECT_EQ(host.lines[host.lines.size() - 3], "Found 0 associations.");
    EXPECT_FALSE(host.associations);
}

TEST(RunMining, AFailedCheckKeepsThePreviousResult)
{
    const std::string dir = CopyFixture("run-check");
    RecordingHost host;
    host.params = SmallParams(dir);
    ASSERT_TRUE(RunMining(host));
    ASSERT_TRUE(host.associations);
    // The pointer and the free count prove that the failed run neither replaces nor frees the
    // earlier base.
    const CRuleBase* previous = host.associations.get();
    const int freed = host.freeCount;

    host.params.varPath = dir + "/nosuccedent.var";
    EXPECT_FALSE(RunMining(host));
    // A failed check ends the report right after its message, so no further line may follow.
    EXPECT_EQ(host.lines,
              (std::vector<std::string>{"Initializing ...", "Error reading variables."}));
    EXPECT_EQ(host.associations.get(), previous);
    EXPECT_EQ(host.freeCount, freed);
}

TEST(RunMining, AfterAStopNothingIsReportedOrHandedOver)
{
    const std::string dir = CopyFixture("run-stop");
    // Count the polls of a whole run, then stop at each of them in turn.
    RecordingHost counter;
    counter.params = SmallParams(dir);
    // A limit of 2^30 polls is never reached, so this run completes and only counts its polls.
    counter.stopAfterPolls = 1 << 30;
    ASSERT_TRUE(RunMining(counter));
    ASSERT_GT(counter.polls, 5);
    // Stopping at poll 0, 1 and so on up to the last covers a stop at every point where the run
    // asks. Each such run must return false, call nothing on the host after the stop, place no
    // result and leave no associations.
    for (int stopAt = 0; stopAt < counter.polls; ++stopAt) {
        RecordingHost host;
        host.params = SmallParams(dir);
        host.stopAfterPolls = stopAt;
        EXPECT_FALSE(RunMining(host)) << stopAt;
        EXPECT_EQ(host.callsAfterStop, 0) << stopAt;
        EXPECT_EQ(host.placeCount, 0) << stopAt;
        EXPECT_FALSE(host.associations) << stopAt;
    }
}

TEST(RunMiningOutcome, SaysHowTheRunEndedAndWhichInputAFailedCheckWasAbout)
{
    const std::string dir = CopyFixture("run-outcome");
    // Each case alters the default params through one function and states the outcome's end, its
    // check's field and its message.
    struct Case {
        const char* name;
        void (*change)(MiningParams&, const std::string& dir);
        RunEnd end;
        RunField field;
        const char* message;
    };
    const Case cases[] = {
        {"completed", [](MiningParams&, const std::string&) {}, RunEnd::Completed, RunField::None,
         ""},
        {"no data", [](MiningParams& p, const std::string&) { p.dataPath.clear(); },
         RunEnd::CheckFailed, RunField::DataFile, "No file selected."},
        {"absent data",
         [](MiningParams& p, const std::string& d) { p.dataPath = d + "/absent.dat"; },
         RunEnd::CheckFailed, RunField::DataFile, "File does not exists."},
        // Both fields are wrong: the first check is the outcome's.
        {"r and gamma",
         [](MiningParams& p, const std::string&) {
             // 2 lies above 1 and x is no number, so each field fails on its own.
             p.rText = "2";
             p.gammaText = "x";
         },
         RunEnd::CheckFailed, RunField::R, "Wrong r parameter"},
        {"gamma", [](MiningParams& p, const std::string&) { p.gammaText = "0"; },
         RunEnd::CheckFailed, RunField::Gamma, "Wrong gamma parameter"},
        {"max length", [](MiningParams& p, const std::string&) { p.maxLengthText = "9"; },
         RunEnd::CheckFailed, RunField::MaxLength,
         "Maximum condition length larger than the number of antecedent variables."},
        {"variables",
         [](MiningParams& p, const std::string& d) { p.varPath = d + "/nosuccedent.var"; },
         RunEnd::CheckFailed, RunField::VariableFile, "Error reading variables."},
        {"significance level",
         [](MiningParams& p, const std::string&) {
             // With correctionIndex 2 the level is expected to be checked, and 1.5 lies above 1.
             p.correctionIndex = 2;
             p.levelText = "1.5";
         },
         RunEnd::CheckFailed, RunField::Level, "Wrong alpha parameter"},
        {"holdout", [](MiningParams& p, const std::string&) { p.holdoutText = "1"; },
         RunEnd::CheckFailed, RunField::Holdout, "Wrong holdout parameter"},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.params = SmallParams(dir);
        c.change(host.params, dir);
        const RunOutcome outcome = RunMiningOutcome(host);
        EXPECT_EQ(outcome.end, c.end) << c.name;
        EXPECT_EQ(outcome.check.field, c.field) << c.name;
        EXPECT_EQ(outcome.check.message, c.message) << c.name;
        // A completed run on the sample data tests six hypotheses, as the first test's last line
        // shows; a failed check tests none.
        EXPECT_EQ(outcome.tested, c.end == RunEnd::Completed ? 6 : 0) << c.name;
        if (c.end == RunEnd::CheckFailed) {
            // The refused check's message must also appear among the report lines.
            EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), c.message), host.lines.end())
                << c.name;
        }
    }

    // Every refused field is kept, not only the first.
    RecordingHost both;
    both.params = SmallParams(dir);
    both.params.rText = "2";
    both.params.seedText = "x";
    RunMiningOutcome(both);
    // FailedChecks yields the refused fields in check order, r before the seed, while the
    // outcome's check holds only the first.
    std::vector<RunField> fields;
    for (const FailedCheck& check : both.FailedChecks())
        fields.push_back(check.field);
    EXPECT_EQ(fields, (std::vector<RunField>{RunField::R, RunField::Seed}));

    RecordingHost stopped;
    stopped.params = SmallParams(dir);
    // A stop two polls into the run ends it as Stopped, not as a failed check.
    stopped.stopAfterPolls = 2;
    EXPECT_EQ(RunMiningOutcome(stopped).end, RunEnd::Stopped);
}

namespace {

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line endings byte for byte. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Labelling and counting run on several threads: the report, the rule base
// files and the result must not depend on how many.
TEST(RunMining, ResultsDoNotDependOnTheNumberOfThreads)
{
    const auto dir = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / "run-threads";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream data(dir / "wide.dat");
        data << "a b c d e t\n";
        std::uint64_t state = 99;
        // A fixed-seed linear congruential step, so each run writes the same data; the bits from
        // 33 up are reduced to 0..999.
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<int>((state >> 33) % 1000);
        };
        for (int r = 0; r < 5000; ++r) {
            // Few values per column, so that whole records recur.
            const int a = next() / 100 * 10, b = next() / 500 * 50, c = next() / 100 * 10;
            data << a << " " << b << " " << c << " " << 100 - a << " " << next() / 10 << " "
                 << (a + c) / 2 + next() / 100 << "\n";
        }
        // Every column gets the context [0, 100]; e alone has role 0 and t alone role 2.
        std::ofstream(dir / "wide.var") << "a: 1: [0.000, 100.000]\nb: 1: [0.000, 100.000]\n"
                                           "c: 1: [0.000, 100.000]\nd: 1: [0.000, 100.000]\n"
                                           "e: 0: [0.000, 100.000]\nt: 2: [0.000, 100.000]\n";
    }
    // An empty maximum length and a length of 3; the params tests show that blank text types as 0.
    for (const char* maxLength : {"", "3"}) {
        std::vector<std::string> lines[2];
        std::string files[2];
        std::vector<std::string> rules[2];
        const char* threads[2] = {"1", "4"};
        // Run 0 uses one thread and run 1 uses four; setenv's last argument 1 overwrites the value
        // left by the previous run.
        for (int i = 0; i < 2; ++i) {
            ::setenv("LINGMINE_THREADS", threads[i], 1);
            RecordingHost host;
            host.params.dataPath = (dir / "wide.dat").string();
            host.params.varPath = (dir / "wide.var").string();
            host.params.rText = "0.002";
            host.params.gammaText = "0.3";
            host.params.maxLengthText = maxLength;
            ASSERT_TRUE(RunMining(host)) << maxLength;
            lines[i] = host.lines;
            // Both rule base files are joined, so a difference in either one fails the comparison.
            files[i] = ReadFile((dir / "wide.rb").string()) + ReadFile((dir / "wide2.rb").string());
            ASSERT_TRUE(host.associations) << maxLength;
            for (int k = 0; k < host.associations->GetRuleCount(); ++k)
                rules[i].push_back(host.associations->GetRuleText(k));
        }
        ::unsetenv("LINGMINE_THREADS");
        // The report lines, both files and every rule text must be identical across thread counts.
        EXPECT_EQ(lines[0], lines[1]) << maxLength;
        EXPECT_EQ(files[0], files[1]) << maxLength;
        EXPECT_EQ(rules[0], rules[1]) << maxLength;
    }
}

namespace {

// Stopped from another thread: the flag is read when the run asks.
class ThreadStopHost : public RecordingHost {
public:
    // Atomic because the stopper thread writes it while the run reads it through StopRequested.
    std::atomic<bool> stop{false};
    // Each poll reads the flag anew, so a stop set by another thread is seen at the next poll; the
    // value is also assigned to stopped.
    bool StopRequested() override { return stopped = stop.load(); }
};

// Whether the records came a block at a time: only that read says how far
// it has come before the report's first line about them.
class RouteHost : public RecordingHost {
public:
    bool streamed = false;
    // streamed becomes true if progress is reported while the report has at most one line, and
    // once true it stays true.
    void ReportProgress(int /*percent*/) override { streamed = streamed || lines.size() <= 1; }
};

} // namespace

// A stop from another thread while the rule bases beside the data are being
// written ends the run as stopped, with the old files in place, no temporary
// file left and nothing handed over: with every column in its place the files
// are written beside the counting, otherwise before it.
TEST(RunMining, AStopWhileTheFilesBesideTheDataAreWrittenKeepsTheOldOnes)
{
    const auto dir = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / "run-stop-saving";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream data(dir / "big.dat");
        data << "a b c t\n";
        // 200000 records keep the writing long enough for the stopper to catch a temporary file.
        // Every value lies within [0, 100]: r%101 reaches 100, r%7*15 reaches 90, r%13*8 reaches
        // 96 and r%11*10 reaches 100.
        for (int r = 0; r < 200000; ++r)
            data << r % 101 << " " << r % 7 * 15 << " " << r % 13 * 8 << " " << r % 11 * 10 << "\n";
    }
    // The two variable files differ only in b's role, 1 or 0. The test's comment ties this to
    // whether the files are written beside the counting or before it, so both routes are stopped.
    const char* varFiles[] = {
        "a: 1: [0.000, 100.000]\nb: 1: [0.000, 100.000]\nc: 1: [0.000, 100.000]\n"
        "t: 2: [0.000, 100.000]\n",
        "a: 1: [0.000, 100.000]\nb: 0: [0.000, 100.000]\nc: 1: [0.000, 100.000]\n"
        "t: 2: [0.000, 100.000]\n",
    };
    for (const char* var : varFiles) {
        std::ofstream(dir / "big.var") << var;
        // Known old contents, read back afterwards to prove the stop left both files as they were.
        std::ofstream(dir / "big.rb") << "old records\n";
        std::ofstream(dir / "big2.rb") << "old projection\n";
        ThreadStopHost host;
        host.params.dataPath = (dir / "big.dat").string();
        host.params.varPath = (dir / "big.var").string();
        std::atomic<bool> finished{false};
        std::thread stopper([&] {
            // Scans the folder every 200 microseconds and sets stop as soon as a name that
            // IsTemporaryFileName accepts appears, that is, while a file is being written. The
            // loop also quits once the run has returned.
            while (!finished.load() && !host.stop.load()) {
                for (const auto& entry : std::filesystem::directory_iterator(dir))
                    if (IsTemporaryFileName(entry.path().filename().string()))
                        host.stop = true;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        const RunOutcome outcome = RunMiningOutcome(host);
        // Set after the run returns, so the stopper ends even if it never saw a temporary file;
        // the check on host.stop then fails.
        finished = true;
        stopper.join();
        EXPECT_TRUE(host.stop.load()) << var;
        EXPECT_EQ(outcome.end, RunEnd::Stopped) << var;
        EXPECT_EQ(host.placeCount, 0) << var;
        EXPECT_EQ(host.callsAfterStop, 0) << var;
        EXPECT_EQ(ReadFile((dir / "big.rb").string()), "old records\n") << var;
        EXPECT_EQ(ReadFile((dir / "big2.rb").string()), "old projection\n") << var;
        // No temporary file may remain after the stop.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_FALSE(IsTemporaryFileName(entry.path().filename().string())) << var;
    }
}

// A data file with a variable file is read a block at a time and labelled
// as it arrives; the report, both rule bases beside the data and the result
// are those of the whole read, on any number of threads. A stop during the
// read leaves no file behind; what the block read cannot take (a variable
// file that does not give every context) goes the whole way.
TEST(RunMining, StreamedRecordsGiveTheWholeReadsRun)
{
    const auto dir = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / "run-streamed";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // Binary mode writes the \r\n bytes as given: a comment line and a header ending in CRLF,
        // then records with mixed line endings.
        std::ofstream data(dir / "s.dat", std::ios::binary);
        data << "# sample\r\nx y z w t\r\n";
        std::uint64_t state = 5;
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<int>((state >> 33) % 1000);
        };
        for (int r = 0; r < 3000; ++r) {
            // x is 0..99, y is 0..90 in steps of 10, z is -25..24, w is 0..3, and t is x/2 plus
            // 0..9, at most 58. Each value fits its context in s.var.
            const int x = next() / 10;
            data << x << " " << next() / 100 * 10 << " " << next() % 50 - 25 << " " << next() / 250
                 << " " << x / 2 + next() % 10 << (r % 7 ? "\n" : "\r\n");
        }
        std::ofstream(dir / "s.var") << "x: 1: [0.000, 100.000]\ny: 1: [0.000, 100.000]\n"
                                        "z: 1: [-30.000, 30.000]\nw: 0: [0.000, 4.000]\n"
                                        "t: 2: [0.000, 60.000]\n";
        // The same as s.var except that w gets no context. Such a file is read whole, so streamed
        // must stay false for it.
        std::ofstream(dir / "short.var") << "x: 1: [0.000, 100.000]\ny: 1: [0.000, 100.000]\n"
                                            "z: 1: [-30.000, 30.000]\nw: 0:\n"
                                            "t: 2: [0.000, 60.000]\n";
    }
    struct Outcome {
        bool streamed = false;
        std::vector<std::string> lines;
        std::string files;
        std::vector<std::string> rules;
    };
    // One run with the given thread count, maximum length, variable file and whole-read flag. The
    // rule base files are removed first, so a file from an earlier run cannot enter the
    // comparison.
    auto run = [&dir](const char* threads, const char* maxLength, const char* var, bool whole) {
        ::setenv("LINGMINE_THREADS", threads, 1);
        std::filesystem::remove(dir / "s.rb");
        std::filesystem::remove(dir / "s2.rb");
        RouteHost host;
        host.params.dataPath = (dir / "s.dat").string();
        host.params.varPath = (dir / var).string();
        host.params.rText = "0.001";
        host.params.gammaText = "0.2";
        host.params.maxLengthText = maxLength;
        RunInput input;
        // readWhole forces the whole read, which is the reference every block read is compared
        // with.
        input.readWhole = whole;
        Outcome out;
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT_ macros return void and
        // cannot be used in this lambda, which returns an Outcome.
        EXPECT_TRUE(RunMining(host, input));
        out.streamed = host.streamed;
        out.lines = host.lines;
        out.files = ReadFile((dir / "s.rb").string()) + ReadFile((dir / "s2.rb").string());
        // A run that hands over no base leaves rules empty.
        if (host.associations)
            for (int k = 0; k < host.associations->GetRuleCount(); ++k)
                out.rules.push_back(host.associations->GetRuleText(k));
        ::unsetenv("LINGMINE_THREADS");
        return out;
    };
    for (const char* var : {"s.var", "short.var"}) {
        for (const char* maxLength : {"", "2"}) {
            // The reference is a whole read on one thread. It must have written files and found
            // rules, or the comparisons would pass on empty output.
            const Outcome want = run("1", maxLength, var, true);
            ASSERT_FALSE(want.files.empty());
            ASSERT_FALSE(want.rules.empty());
            for (const char* threads : {"1", "2", "5"}) {
                SCOPED_TRACE(std::string(var) + " length " + maxLength + " threads " + threads);
                const Outcome got = run(threads, maxLength, var, false);
                // Only s.var, which gives every context, may be streamed; with short.var the run
                // must read the whole file.
                EXPECT_EQ(got.streamed, std::string(var) == "s.var");
                EXPECT_FALSE(want.streamed);
                EXPECT_EQ(got.lines, want.lines);
                EXPECT_EQ(got.files, want.files);
                EXPECT_EQ(got.rules, want.rules);
            }
        }
    }

    // Stopped while the records are read.
    std::filesystem::remove(dir / "s.rb");
    std::filesystem::remove(dir / "s2.rb");
    RouteHost host;
    host.params.dataPath = (dir / "s.dat").string();
    host.params.varPath = (dir / "s.var").string();
    // A stop at the first poll lands during the read. The run fails and places nothing, and
    // neither rule base file may appear, since both were removed just before.
    host.stopAfterPolls = 0;
    EXPECT_FALSE(RunMining(host));
    EXPECT_EQ(host.placeCount, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "s.rb"));
    EXPECT_FALSE(std::filesystem::exists(dir / "s2.rb"));
}
