#include "mining/label_intervals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "mining/context_universe.h"
#include "mining/mining_host.h"

namespace {

struct Context {
    float low;
    float high;
};

// The settings of a one-antecedent base over [low, high], as a run makes them.
class OneColumn {
public:
    explicit OneColumn(Context c)
    {
        const std::vector<float> low{c.low, 0.0f};
        const std::vector<float> high{c.high, 1.0f};
        universe_ = BuildContextUniverse(low, high, 2);
        const std::vector<std::string> names{"x", "y"};
        const std::vector<int> roles{0, 1};
        base_ = std::make_unique<CRuleBase>(1, 1, names, roles, *universe_, kDiscretisation);
    }
    CLinguisticSettings& Settings()
    {
        return *static_cast<CLinguisticSettings*>(base_->GetSettings(0));
    }

private:
    std::unique_ptr<CUniverse> universe_;
    std::unique_ptr<CRuleBase> base_;
};

class LabelIntervals : public ::testing::TestWithParam<std::tuple<Context, int>> {};

// Every value must get from the intervals the label the engine gives the
// float nearest it: at each bound, on both sides of it, on the floats beside
// it, and at random, including far outside the context.
TEST_P(LabelIntervals, AgreeWithTheLabellingOfTheNearestFloat)
{
    const auto [context, range] = GetParam();
    OneColumn column(context);
    CLinguisticSettings& settings = column.Settings();
    const ColumnLabelling labelling = LabelColumn(settings, range);
    ASSERT_EQ(labelling.intervalLabel.size(), labelling.bounds.size() + 1);
    ASSERT_EQ(labelling.floatSteps.size(), labelling.bounds.size());
    ASSERT_EQ(labelling.labels.size(), labelling.representative.size());
    EXPECT_GE(labelling.labels.size(), 2u);

    auto check = [&](double x) {
        const int label = labelling.LabelOf(x);
        ASSERT_GE(label, 0) << x;
        // A float gets the same interval by the search among floats.
        const auto f = static_cast<float>(x);
        if (static_cast<double>(f) == x) {
            ASSERT_EQ(labelling.LabelOfFloat(f), label) << std::hexfloat << x;
        }
        // Any double: the counting of double columns labels the float nearest.
        ASSERT_EQ(labelling.LabelOfFloat(f), label) << "nearest float, " << std::hexfloat << x;
        ASSERT_EQ(labelling.labels[static_cast<std::size_t>(label)],
                  LabelOfValue(settings, range, x))
            << "at " << std::hexfloat << x;
    };
    for (std::size_t i = 0; i < labelling.bounds.size(); ++i) {
        const double b = labelling.bounds[i];
        if (i > 0) {
            EXPECT_LT(labelling.bounds[i - 1], b);
            EXPECT_NE(labelling.intervalLabel[i], labelling.intervalLabel[i + 1]);
        }
        double below = b;
        double above = b;
        for (int step = 0; step < 4; ++step) {
            check(below);
            check(above);
            below = std::nextafter(below, -INFINITY);
            above = std::nextafter(above, INFINITY);
        }
        const auto f = static_cast<float>(b);
        for (float g : {std::nextafter(f, -INFINITY), f, std::nextafter(f, INFINITY)})
            check(g);
    }
    for (std::size_t l = 0; l < labelling.labels.size(); ++l)
        EXPECT_EQ(LabelOfValue(settings, range, labelling.representative[l]), labelling.labels[l]);

    std::mt19937_64 random(12345);
    const double span = static_cast<double>(context.high) - context.low;
    std::uniform_real_distribution<double> near(context.low - span, context.high + span);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        check(near(random));
        const float f = std::bit_cast<float>(bits(random));
        if (!std::isnan(f))
            check(f);
    }
    // The floats on both sides of every edge between stretches, where the
    // rounding of the stretch's number decides which side a float falls.
    if (!labelling.bucketLabel.empty()) {
        for (std::size_t b = 0; b <= labelling.bucketLabel.size(); ++b) {
            auto f = static_cast<float>(labelling.bucketLow +
                                        static_cast<double>(b) / labelling.bucketScale);
            for (int step = 0; step < 3; ++step)
                f = std::nextafter(f, -INFINITY);
            for (int step = 0; step < 7; ++step, f = std::nextafter(f, INFINITY))
                check(f);
        }
    }
    for (double x :
         {0.0, -0.0, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
          double{INFINITY}, -double{INFINITY}, std::numeric_limits<double>::denorm_min()})
        check(x);
    EXPECT_EQ(labelling.LabelOf(NAN), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, LabelIntervals,
    ::testing::Combine(::testing::Values(Context{3.0f, 8.0f}, Context{1613.0f, 5140.0f},
                                         Context{-7.1f, 18.3f}, Context{0.0f, 55.9f},
                                         Context{-1.0e30f, 3.0e29f}, Context{1.0e-30f, 3.0e-30f},
                                         Context{16777216.0f, 16777230.0f}),
                       ::testing::Values(0, 1, 2)));

// Where two floats' midpoint is the bound, the conversion's ties-to-even
// decides its side: the bound is inclusive exactly when the float below has
// the even significand.
TEST(LabelIntervalsTies, TheMidpointGoesWhereTheConversionRoundsIt)
{
    OneColumn column({0.0f, 1.0f});
    const ColumnLabelling labelling = LabelColumn(column.Settings(), 2);
    ASSERT_FALSE(labelling.bounds.empty());
    for (std::size_t i = 0; i < labelling.bounds.size(); ++i) {
        const double b = labelling.bounds[i];
        const auto rounded = static_cast<float>(b);
        // b is never a float itself: it lies halfway between two.
        EXPECT_NE(static_cast<double>(rounded), b);
        const bool roundsDown = static_cast<double>(rounded) < b;
        EXPECT_EQ(labelling.inclusive[i] != 0, roundsDown) << std::hexfloat << b;
    }
}

} // namespace

namespace {

// Every float of a context, one by one: no step of the labelling is missed
// between the samples the search starts from.
TEST(LabelIntervalsExhaustive, EveryFloatOfAContextGetsItsLabel)
{
    // 2^18 floats: sixteen times as many as the search's even samples.
    OneColumn column({1024.0f, 1056.0f});
    CLinguisticSettings& settings = column.Settings();
    const ColumnLabelling labelling = LabelColumn(settings, 2);
    // Most floats take their label from their stretch, a few are searched:
    // both roads are walked float by float.
    ASSERT_FALSE(labelling.bucketLabel.empty());
    const auto searched =
        std::count(labelling.bucketLabel.begin(), labelling.bucketLabel.end(), -1);
    EXPECT_GT(searched, 0);
    EXPECT_LT(static_cast<std::size_t>(searched), labelling.bucketLabel.size() / 10);
    CLingTerm term;
    std::string text;
    for (float f = 1023.99f; f <= 1056.01f; f = std::nextafter(f, INFINITY)) {
        const int label = labelling.LabelOf(f);
        ASSERT_GE(label, 0);
        ASSERT_EQ(labelling.LabelOfFloat(f), label) << f;
        term = CLingTerm();
        settings.DescribeValue(f, term, 2);
        term.PrintAbbreviated(text);
        ASSERT_EQ(labelling.labels[static_cast<std::size_t>(label)], text) << f;
    }
}

} // namespace
