/*
 * Checks how BuildContextUniverse turns per-column low and high bounds into universe intervals. A
 * negative low widens the interval to [-m, m], where m is the larger magnitude. A constant
 * non-negative column makes the build return null. A selection list picks and renumbers columns,
 * and an index past the column count is refused.
 */
#include "mining/context_universe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fuzzy/universe.h"

namespace {

TEST(ContextUniverseTest, Intervals)
{
    struct Case {
        float low, high;
        bool built;
        double universeLow, universeHigh;
    };
    // Expected bounds are float literals, so the exact EXPECT_EQ matches widened single-precision
    // values; for example, -1 and 3 become [-3, 3].
    const Case cases[] = {
        {0.5f, 3.1f, true, 0.5f, 3.1f},
        {0, 10, true, 0, 10},
        {-2, 1, true, -2, 2},
        {-1, 3, true, -3, 3},
        {-1, -1, true, -1, 1}, // a constant negative column is judged on [-v, v]
        {3, 1, true, 3, 1},    // a reversed context is not refused
        {0, 0, false, 0, 0},
        {2.5f, 2.5f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " " << c.high);
        // The case sits between two good columns.
        const std::vector<float> low = {0, c.low, -4};
        const std::vector<float> high = {1, c.high, 2};
        const std::unique_ptr<CUniverse> universe = BuildContextUniverse(low, high, 3);
        ASSERT_EQ(universe != nullptr, c.built);
        if (!c.built)
            continue;
        ASSERT_EQ(universe->dimension, 3);
        EXPECT_EQ(universe->intervals[0].low, 0);
        EXPECT_EQ(universe->intervals[1].low, c.universeLow);
        EXPECT_EQ(universe->intervals[1].high, c.universeHigh);
        EXPECT_EQ(universe->intervals[2].low, -4);
        EXPECT_EQ(universe->intervals[2].high, 4);
    }
}

TEST(ContextUniverseTest, Selection)
{
    const std::vector<float> low = {0, 5, -1};
    const std::vector<float> high = {1, 5, 3};
    // The constant middle column only matters when selected.
    EXPECT_EQ(BuildContextUniverse(low, high, 3), nullptr);
    // Selecting columns 0 and 2 skips the constant column: column 2, [-1, 3], becomes the second
    // interval, widened to [-3, 3].
    const std::vector<int> outer = {0, 2};
    const auto universe = BuildContextUniverse(low, high, 3, &outer);
    ASSERT_NE(universe, nullptr);
    ASSERT_EQ(universe->dimension, 2);
    EXPECT_EQ(universe->intervals[1].low, -3);
    EXPECT_EQ(universe->intervals[1].high, 3);
    const std::vector<int> middle = {1};
    EXPECT_EQ(BuildContextUniverse(low, high, 3, &middle), nullptr);
    const std::vector<int> outside = {0, 3};
    EXPECT_EQ(BuildContextUniverse(low, high, 3, &outside), nullptr);
}

} // namespace
