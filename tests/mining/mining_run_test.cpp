#include "mining/mining_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "recording_host.h"

namespace {

// A copy of the fixture in a folder of its own: the run writes beside it.
std::string CopyFixture(const std::string& name)
{
    const auto dir = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto data = std::filesystem::path(LINGMINE_SOURCE_DIR) / "tests/mining/data";
    for (const char* file : {"small.dat", "small.var", "nosuccedent.var"})
        std::filesystem::copy_file(data / file, dir / file);
    return dir.string();
}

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
    host.params.quantifierIndex = 1;
    ASSERT_TRUE(RunMining(host));
    ASSERT_GE(host.lines.size(), 4u);
    EXPECT_EQ(host.lines.front(), "Initializing ...");
    EXPECT_EQ(host.lines[host.lines.size() - 3], "Found 4 associations.");
    EXPECT_EQ(host.lines.back(), "Number of tested hypotheses: 6");
    ASSERT_TRUE(host.associations);
    EXPECT_EQ(host.associations->GetRuleCount(), 4);
    EXPECT_EQ(*host.associations->comment,
              "method: linguistic, quantifier: implicational, with reduction, r=0.0050, "
              "gamma=0.2000");
    EXPECT_EQ(host.statuses.front(), "initialization...");
    EXPECT_EQ(host.statuses.back(), "testing ...");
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
    const CRuleBase* previous = host.associations.get();
    const int freed = host.freeCount;

    host.params.varPath = dir + "/nosuccedent.var";
    EXPECT_FALSE(RunMining(host));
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
    counter.stopAfterPolls = 1 << 30;
    ASSERT_TRUE(RunMining(counter));
    ASSERT_GT(counter.polls, 5);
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
