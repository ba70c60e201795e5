#include "mining/tune.h"

#include "fuzzy/rule_base.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Tune, FoldsAreBalancedAndFollowTheSeedAlone)
{
    // 23 records over 5 folds is 4 each with 3 left over, so the first three folds get 5.
    const std::vector<int> folds = AssignFolds(23, 5, 7);
    std::vector<int> sizes(5, 0);
    for (int f : folds)
        sizes[static_cast<std::size_t>(f)]++;
    EXPECT_EQ(sizes, (std::vector<int>{5, 5, 5, 4, 4}));
    EXPECT_EQ(AssignFolds(23, 5, 7), folds);
    EXPECT_NE(AssignFolds(23, 5, 8), folds);
    // Fixed by the generator's definition, not by a library's shuffle.
    EXPECT_EQ(AssignFolds(6, 3, 1), (std::vector<int>{2, 0, 2, 1, 0, 1}));
}

TuneRequest CarsRequest()
{
    TuneRequest request;
    request.dataPath = LINGMINE_SOURCE_DIR "/examples/cars.dat";
    request.varPath = LINGMINE_SOURCE_DIR "/examples/cars.var";
    request.folds = 3;
    // One value each for r, gamma and range, two inference functions and one defuzzification make
    // two settings, hence two rows below.
    request.grid.rTexts = {"0.005"};
    request.grid.gammaTexts = {"0.2"};
    request.grid.ranges = {0};
    request.grid.inferences = {InferenceFunction::LogicalDeduction,
                               InferenceFunction::LogicalDeductionFallback};
    request.grid.defuzzes = {DefuzzFunction::SimpleDefuzzLingExpression};
    return request;
}

TEST(Tune, RanksEveryPairAndWritesTheBestMethodsIntoItsRuleBase)
{
    TuneHost host;
    TuneResult result;
    std::string error;
    ASSERT_TRUE(RunTune(CarsRequest(), host, result, error)) << error;
    EXPECT_EQ(result.records, 392);
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_FALSE(result.stopped);
    // The first row's RMSE lies below the mean over all rows.
    EXPECT_GT(result.meanRmse, result.rows.front().rmse);
    for (const TuneRow& row : result.rows) {
        EXPECT_EQ(row.records, 392);
        EXPECT_GT(row.covered, 0);
    }
    // Perception leaves its contradictions uncovered; the fallback covers them.
    const auto& ld = *std::find_if(result.rows.begin(), result.rows.end(), [](const TuneRow& r) {
        return r.inference == InferenceFunction::LogicalDeduction;
    });
    const auto& fallback =
        *std::find_if(result.rows.begin(), result.rows.end(), [](const TuneRow& r) {
            return r.inference == InferenceFunction::LogicalDeductionFallback;
        });
    // The fallback covers exactly what logical deduction covered plus the records it found
    // contradictory.
    EXPECT_EQ(fallback.covered, ld.covered + ld.contradictory);
    ASSERT_NE(result.best, nullptr);
    // The result base carries the first row's inference and defuzzification functions.
    EXPECT_EQ(result.best->inferenceMethod->function, result.rows.front().inference);
    EXPECT_EQ(result.best->defuzzMethod->function, result.rows.front().defuzz);
}

TEST(Tune, AStopKeepsOnlyCompletedSettingsAndAMissingFileIsAnError)
{
    TuneHost host;
    // The stop is true at the first ask, so no setting completes; RunTune still succeeds, but with
    // no rows and no best base.
    host.stop = [] { return true; };
    TuneResult result;
    std::string error;
    ASSERT_TRUE(RunTune(CarsRequest(), host, result, error)) << error;
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.rows.empty());
    EXPECT_EQ(result.best, nullptr);

    TuneRequest missing = CarsRequest();
    missing.varPath = LINGMINE_SOURCE_DIR "/examples/none.var";
    TuneHost quiet;
    EXPECT_FALSE(RunTune(missing, quiet, result, error));
    // The error names the missing variable file.
    EXPECT_NE(error.find("none.var"), std::string::npos) << error;
}

} // namespace
