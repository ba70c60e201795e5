/*
 * Checks parametric fuzzy sets, which are triangle, trapezoid, quadratic and Gaussian shapes given
 * by breakpoints and universe bounds, and alpha-cut sets, which hold a list of levels, each with
 * its cut. The tests trace membership at chosen points and alpha cuts as a single interval. They
 * also check how moving a universe bound rescales the parameters and the order in which parameters
 * are read and written. Last, they cover converting parametric and discrete sets into alpha-cut
 * sets, whose membership is the highest level reached by an unbroken upward scan of cuts.
 */
#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/fuzzy_param_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

double At(const CFuzzySet& set, double x)
{
    return set.Membership(&x);
}

// Sizes the buffer from GetParamCount, so GetParams has exactly that many slots to fill.
std::vector<double> Params(const CFuzzyParamSet& set)
{
    std::vector<double> p(static_cast<size_t>(set.GetParamCount()));
    set.GetParams(p.data());
    return p;
}

// The single interval of a one-box cut.
CInterval Only(const CAlphaCut& cut)
{
    // Asserts a single one-dimensional box before reading it.
    EXPECT_EQ(cut.boxCount, 1);
    EXPECT_EQ(cut.dimension, 1);
    return cut.boxes[0][0];
}

TEST(ParamSet, MembershipOfEveryShape)
{
    // Shape parameters come first, then the universe bounds; the triangle rises linearly from 0 to
    // 1 at 1 and falls back to 0 at 2, so 1.75 gives 0.25.
    const CFuzzyTriangSet tri(0, 1, 2, 0, 2);
    // Equal first two or last two parameters give a vertical side: leftEdge is 1 at 1 but 0 just
    // below it.
    const CFuzzyTriangSet leftEdge(1, 1, 2, 0, 2);
    const CFuzzyTriangSet rightEdge(0, 1, 1, 0, 2);
    // Plateau of 1 over [1, 2] with linear sides, so 2.5 gives 0.5.
    const CFuzzyTrapezoidSet trap(0, 1, 2, 3, 0, 3);
    // Each side is two parabolic pieces that meet at 0.5 at the second or fifth parameter: 0.5
    // gives 0.125 and 1.5 gives 0.875, with a plateau over [2, 3].
    const CFuzzyQuadraticSet quad(0, 1, 2, 3, 4, 5, 0, 5);
    const CFuzzyQuadraticSet steep(0, 1, 2, 3, 4, 4, 0, 5);
    // The expected values fit exp(-d * d / s), with d the distance to the plateau [2, 3] and s the
    // first parameter on the left and the fourth on the right; wide at 0 gives exp(-4 / 2).
    const CFuzzyGaussianSet gauss(1, 2, 3, 1, 0, 5);
    const CFuzzyGaussianSet wide(2, 2, 3, 0.5, 0, 5);
    struct Case {
        const CFuzzySet* set;
        double x, expected;
    };
    const Case cases[] = {
        {&tri, -1, 0},
        {&tri, 0, 0},
        {&tri, 0.5, 0.5},
        {&tri, 1, 1},
        {&tri, 1.75, 0.25},
        {&tri, 2, 0},
        {&tri, 2.5, 0},
        {&leftEdge, 1, 1},
        {&leftEdge, 0.9, 0},
        {&rightEdge, 1, 1},
        {&rightEdge, 1.1, 0},
        {&trap, 0, 0},
        {&trap, 0.25, 0.25},
        {&trap, 1, 1},
        {&trap, 1.5, 1},
        {&trap, 2, 1},
        {&trap, 2.5, 0.5},
        {&trap, 3, 0},
        {&trap, 3.5, 0},
        {&quad, -1, 0},
        {&quad, 0, 0},
        {&quad, 0.5, 0.125},
        {&quad, 1, 0.5},
        {&quad, 1.5, 0.875},
        {&quad, 2, 1},
        {&quad, 2.5, 1},
        {&quad, 3, 1},
        {&quad, 3.5, 0.875},
        {&quad, 4, 0.5},
        {&quad, 4.5, 0.125},
        {&quad, 5, 0},
        {&quad, 6, 0},
        {&steep, 4, 0.5},
        {&gauss, 1, std::exp(-1.0)},
        {&gauss, 2.5, 1},
        {&gauss, 4, std::exp(-1.0)},
        {&gauss, 5, std::exp(-4.0)},
        {&wide, 0, std::exp(-2.0)},
        {&wide, 3.5, std::exp(-0.5)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(At(*c.set, c.x), c.expected) << c.set->GetTypeName() << " at " << c.x;
}

TEST(ParamSet, AlphaCutsOfEveryShape)
{
    const CFuzzyTriangSet tri(0, 1, 2, 0, 2);
    const CFuzzyTrapezoidSet trap(0, 1, 2, 3, 0, 3);
    const CFuzzyQuadraticSet quad(0, 1, 2, 3, 4, 5, 0, 5);
    const CFuzzyGaussianSet gauss(1, 2, 3, 1, 0, 5);
    struct Case {
        const CFuzzySet* set;
        double alpha, low, high;
    };
    // A cut's ends are where the shape reaches alpha: the triangle reaches 0.5 at 0.5 and 1.5, and
    // the Gaussian reaches exp(-1) at distance 1 from its plateau.
    const Case cases[] = {
        {&tri, 0, 0, 2},
        {&tri, 0.5, 0.5, 1.5},
        {&tri, 1, 1, 1},
        {&trap, 0, 0, 3},
        {&trap, 0.5, 0.5, 2.5},
        {&trap, 1, 1, 2},
        {&quad, 0, 0, 5},
        {&quad, 0.125, 0.5, 4.5},
        {&quad, 0.5, 1, 4},
        {&quad, 0.875, 1.5, 3.5},
        {&quad, 1, 2, 3},
        {&gauss, 1, 2, 3},
        {&gauss, std::exp(-1.0), 1, 4},
        {&gauss, std::exp(-4.0), 0, 5},
    };
    for (const Case& c : cases) {
        const CInterval iv = Only(c.set->AlphaCut(c.alpha));
        EXPECT_NEAR(iv.low, c.low, 1e-12) << c.set->GetTypeName() << " at " << c.alpha;
        EXPECT_NEAR(iv.high, c.high, 1e-12) << c.set->GetTypeName() << " at " << c.alpha;
    }
}

TEST(ParamSet, GaussianCutDependsOnTheLevel)
{
    const CFuzzyGaussianSet gauss(0.7, 2, 3, 1.9, 0, 10);
    // The ends of every cut lie where the membership equals the level, and
    // higher levels give nested, narrower cuts.
    double lastWidth = 1e300;
    for (double alpha : {0.05, 0.2, 0.5, 0.9}) {
        const CInterval iv = Only(gauss.AlphaCut(alpha));
        EXPECT_NEAR(At(gauss, iv.low), alpha, 1e-12);
        EXPECT_NEAR(At(gauss, iv.high), alpha, 1e-12);
        EXPECT_LT(iv.high - iv.low, lastWidth);
        lastWidth = iv.high - iv.low;
    }
    const double far = 1e6;
    EXPECT_EQ(gauss.AlphaCut(0).Contains(&far), 1); // every point reaches 0
    const double kernel = 2.5;
    EXPECT_EQ(gauss.AlphaCut(1.5).Contains(&kernel), 0); // no point reaches 1.5
}

TEST(ParamSet, BoundChangesKeepTheShapeInPlace)
{
    CFuzzyTriangSet grow(0, 5, 10, 0, 10);
    // SetHigh scales the parameters about the fixed low bound by the ratio of widths; [0, 10] to
    // [0, 20] doubles each.
    EXPECT_EQ(grow.SetHigh(20), 20);
    EXPECT_EQ(Params(grow), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(grow.GetHigh(), 20);

    CFuzzyTriangSet shift(0, 5, 10, 0, 10);
    // SetLow scales about the fixed high bound: [0, 10] to [-10, 10] maps x to 10 - 2 * (10 - x),
    // so 0, 5, 10 become -10, 0, 10.
    EXPECT_EQ(shift.SetLow(-10), -10);
    EXPECT_EQ(Params(shift), (std::vector<double>{-10, 0, 10}));
    EXPECT_EQ(shift.GetLow(), -10);

    CFuzzyTrapezoidSet trap(1, 2, 3, 4, 0, 10);
    trap.SetHigh(20);
    EXPECT_EQ(Params(trap), (std::vector<double>{2, 4, 6, 8}));
    trap.SetLow(10); // [0, 20] -> [10, 20]: halves distances from the top
    EXPECT_EQ(Params(trap), (std::vector<double>{11, 12, 13, 14}));

    CFuzzyQuadraticSet quad(0, 1, 2, 3, 4, 5, 0, 5);
    quad.SetHigh(10);
    EXPECT_EQ(Params(quad), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    // The stretched quadratic reads at 1 what the original read at 0.5.
    EXPECT_DOUBLE_EQ(At(quad, 1), 0.125);

    // Spreads scale by the ratio itself, not by its square.
    CFuzzyGaussianSet up(1, 4, 6, 2, 0, 10);
    up.SetHigh(20);
    // Positions and both spreads double: 1, 4, 6, 2 become 2, 8, 12, 4.
    EXPECT_EQ(Params(up), (std::vector<double>{2, 8, 12, 4}));
    CFuzzyGaussianSet down(1, 4, 6, 2, 0, 10);
    down.SetLow(-10);
    // Positions map as 10 - 2 * (10 - x), so 4 and 6 become -2 and 2, while the spreads still
    // double.
    EXPECT_EQ(Params(down), (std::vector<double>{2, -2, 2, 4}));
    EXPECT_EQ(down.GetLow(), -10);
    EXPECT_EQ(down.GetHigh(), 10);
}

TEST(ParamSet, ParametersRoundTripInOrder)
{
    // Built from bounds alone, each shape starts with all parameters at 0.
    std::unique_ptr<CFuzzyParamSet> sets[] = {
        std::make_unique<CFuzzyTriangSet>(0, 1),
        std::make_unique<CFuzzyTrapezoidSet>(0, 1),
        std::make_unique<CFuzzyQuadraticSet>(0, 1),
        std::make_unique<CFuzzyGaussianSet>(0, 1),
    };
    const std::string names[] = {"triang", "trapezoid", "quadratic", "gaussian"};
    const int counts[] = {3, 4, 6, 4};
    const double source[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    for (int i = 0; i < 4; ++i) {
        CFuzzyParamSet& set = *sets[i];
        EXPECT_EQ(set.GetTypeName(), names[i]);
        ASSERT_EQ(set.GetParamCount(), counts[i]);
        EXPECT_EQ(Params(set), std::vector<double>(static_cast<size_t>(counts[i]), 0.0));
        // SetParams reads only the first GetParamCount values of source, in the order GetParams
        // writes them.
        set.SetParams(source);
        EXPECT_EQ(Params(set), std::vector<double>(source, source + counts[i]));
    }
    const CFuzzyTriangSet t(0, 1);
    const CFuzzyTriangSet copy(t);
    // A copy gets a universe object of its own.
    EXPECT_NE(copy.universe.get(), t.universe.get());
}

TEST(AlphaCutSet, FromATriangle)
{
    const CFuzzyTriangSet tri(0, 1, 2, -1, 3);
    // With no levels given, n levels are spread evenly as k / n for k = 1..n, and the bounds are
    // the triangle's.
    const std::unique_ptr<CFuzzyACutSet> set = tri.ToAlphaCutSet(4, nullptr);
    EXPECT_STREQ(set->GetTypeName(), "alfacut");
    EXPECT_EQ(set->levelCount, 4);
    EXPECT_EQ(set->levels, (std::vector<double>{0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(set->GetLow(), -1);
    EXPECT_EQ(set->GetHigh(), 3);
    const double ends[4][2] = {{0.25, 1.75}, {0.5, 1.5}, {0.75, 1.25}, {1, 1}};
    for (int k = 1; k <= 4; ++k) {
        // GetCut numbers levels from 1, and each cut lies where the triangle reaches that level.
        const CInterval iv = Only(set->GetCut(k));
        EXPECT_DOUBLE_EQ(iv.low, ends[k - 1][0]);
        EXPECT_DOUBLE_EQ(iv.high, ends[k - 1][1]);
    }
    struct Case {
        double x, expected;
    };
    // The scan runs upward: 1.6 lies in the 0.25 cut [0.25, 1.75] but not in the 0.5 cut [0.5,
    // 1.5]; 1.3 stops at 0.5; 0.1 lies in none.
    for (const Case& c : {Case{1.6, 0.25}, Case{0.1, 0}, Case{1, 1}, Case{1.3, 0.5}})
        EXPECT_EQ(At(*set, c.x), c.expected) << c.x;

    // An alpha between levels gives the cut of the highest level not above it, so 0.6 yields the
    // 0.5 cut.
    const CInterval at06 = Only(set->AlphaCut(0.6));
    EXPECT_EQ(at06.low, 0.5);
    EXPECT_EQ(at06.high, 1.5);
    const CInterval at1 = Only(set->AlphaCutEx(1, 7));
    EXPECT_EQ(at1.low, 1);
    const double mid = 1;
    EXPECT_EQ(set->AlphaCut(0.1).Contains(&mid), 0); // below the lowest level: empty
    EXPECT_EQ(set->AlphaCut(5).Contains(&mid), 1);   // above the top: the top cut
}

TEST(AlphaCutSet, ExplicitLevelsAndCuts)
{
    const double levels[] = {0.2, 0.5, 1};
    const CAlphaCut cuts[] = {CAlphaCut(0.0, 10.0), CAlphaCut(5.0, 6.0), CAlphaCut(0.0, 10.0)};
    CFuzzyACutSet set(3, levels, cuts, 0, 10);
    // The scan stops at the first cut that misses, even if a later one holds x.
    EXPECT_EQ(At(set, 1), 0.2);
    EXPECT_EQ(At(set, 5.5), 1);
    EXPECT_EQ(set.MembershipEx(std::vector<double>{11}.data(), 3), 0);
    // Only the bound changes.
    set.SetHigh(20);
    EXPECT_EQ(set.GetHigh(), 20);
    EXPECT_EQ(At(set, 5.5), 1);

    // Without levels the defaults are k / n; without cuts every cut holds nothing, so membership
    // is 0.
    const CFuzzyACutSet blank(2, nullptr, nullptr, 0, 1);
    EXPECT_EQ(blank.levels, (std::vector<double>{0.5, 1}));
    EXPECT_EQ(At(blank, 0.5), 0);

    const double mine[] = {0.1, 0.9};
    // Given levels are used as they stand; at 0.9 the quadratic's rising side solves 1 - 2 * ((2 -
    // x) / 2) ^ 2 = 0.9, so x = 2 - sqrt(0.2).
    const std::unique_ptr<CFuzzyACutSet> q =
        CFuzzyQuadraticSet(0, 1, 2, 3, 4, 5, 0, 5).ToAlphaCutSet(2, mine);
    EXPECT_EQ(q->levels, (std::vector<double>(mine, mine + 2)));
    EXPECT_NEAR(Only(q->GetCut(2)).low, 2 - std::sqrt(0.2), 1e-12);
}

TEST(AlphaCutSet, FromADiscreteSet)
{
    const double values[] = {0, 0.5, 1, 0.5, 0};
    const CFuzzyDiscreteSet d(5, values, 0, 4);
    // Two default levels, 0.5 and 1: point 1 holds 0.5 and point 2 holds 1.
    const std::unique_ptr<CFuzzyACutSet> set = d.ToAlphaCutSet(2, nullptr);
    EXPECT_EQ(At(*set, 1), 0.5);
    EXPECT_EQ(At(*set, 2), 1);
    EXPECT_EQ(At(*set, 0), 0);
}

TEST(FuzzySet, TypeNames)
{
    const CFuzzyDiscreteSet d(2, nullptr, 0, 1);
    const CCompressedFuzzyDiscreteSet c(d);
    const CFuzzyACutSet a(1, nullptr, nullptr, 0, 1);
    EXPECT_STREQ(d.GetTypeName(), "discrete");
    EXPECT_STREQ(c.GetTypeName(), "ocmpset");
    EXPECT_STREQ(a.GetTypeName(), "alfacut");
    // The qualified call skips the override and returns the base name.
    EXPECT_STREQ(static_cast<const CFuzzySet&>(a).CFuzzySet::GetTypeName(), "noname");
}

} // namespace
