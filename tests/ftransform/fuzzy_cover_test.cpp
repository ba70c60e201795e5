/*
 * Checks the single membership shapes made by CreateCover over an interval: values at feet,
 * crossovers and peaks for each of the four kinds, their type names and the valid kind range, the
 * break points the bell and quadratic shapes derive from their bounds, that two shapes one
 * half-width apart sum to 1, and that NaN has membership 0.
 */
#include "ftransform/fuzzy_cover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ShapePoint {
    int kind;
    double x;
    double expected;
};

// Shapes over [-1, 1]: the feet, the crossovers, the flat top of the bell.
TEST(FuzzyCoverTest, ShapesOverUnitInterval)
{
    // Over -1..1 every shape peaks at 0 and is 0 from the feet at -1 and 1 outward; the bell keeps
    // 1 over -0.2..0.2 and reaches 0 already at ±0.8.
    const ShapePoint cases[] = {
        {kCoverTriangular, -1, 0},         {kCoverTriangular, -0.5, 0.5},
        {kCoverTriangular, 0, 1},          {kCoverTriangular, 0.75, 0.25},
        {kCoverTriangular, 1, 0},          {kCoverTriangular, 1.01, 0},
        {kCoverQuadratic, -1, 0},          {kCoverQuadratic, -0.75, 0.125},
        {kCoverQuadratic, -0.5, 0.5},      {kCoverQuadratic, -0.25, 0.875},
        {kCoverQuadratic, 0, 1},           {kCoverQuadratic, 0.5, 0.5},
        {kCoverQuadratic, 1, 0},           {kCoverQuadratic, -1.5, 0},
        {kCoverSinusoidal, -1, 0},         {kCoverSinusoidal, 0, 1},
        {kCoverSinusoidal, -0.5, 0.5},     {kCoverSinusoidal, 1, 0},
        {kCoverSinusoidal, 2, 0},          {kCoverFuzzyNumber, -0.2, 1},
        {kCoverFuzzyNumber, 0, 1},         {kCoverFuzzyNumber, 0.2, 1},
        {kCoverFuzzyNumber, -0.5, 0.5},    {kCoverFuzzyNumber, 0.5, 0.5},
        {kCoverFuzzyNumber, -0.8, 0},      {kCoverFuzzyNumber, -0.95, 0},
        {kCoverFuzzyNumber, 0.8, 0},       {kCoverFuzzyNumber, 0.35, 0.875},
        {kCoverFuzzyNumber, -0.65, 0.125},
    };
    for (const auto& c : cases) {
        auto cover = CreateCover(c.kind, -1, 1);
        ASSERT_NE(cover, nullptr);
        EXPECT_NEAR(cover->Membership(c.x), c.expected, 1e-12)
            << cover->TypeName() << " at " << c.x;
    }
}

TEST(FuzzyCoverTest, KindsAndNames)
{
    EXPECT_STREQ(CreateCover(0, -1, 1)->TypeName(), "triangular");
    EXPECT_STREQ(CreateCover(1, -1, 1)->TypeName(), "quadratic");
    EXPECT_STREQ(CreateCover(2, -1, 1)->TypeName(), "sinusoidal");
    EXPECT_STREQ(CreateCover(3, -1, 1)->TypeName(), "fuzzynumber");
    // Kinds outside 0..3 give no cover.
    EXPECT_EQ(CreateCover(4, -1, 1), nullptr);
    EXPECT_EQ(CreateCover(-1, -1, 1), nullptr);

    TFuzzyNumberCover bell(2, 12); // asymmetric placement keeps the widths
    // Over 2..12 the peak is the midpoint 7 and the left width is half the span, 5.
    EXPECT_DOUBLE_EQ(bell.peak, 7);
    EXPECT_DOUBLE_EQ(bell.leftWidth, 5);
    EXPECT_DOUBLE_EQ(bell.q1, 3);
    EXPECT_DOUBLE_EQ(bell.p2, 8);
    TFuzzyQuadraticCover q(0, 4);
    // The crossovers lie halfway between each foot and the peak at 2.
    EXPECT_DOUBLE_EQ(q.leftMid, 1);
    EXPECT_DOUBLE_EQ(q.rightMid, 3);
}

// Two neighbouring shapes one half-width apart sum to 1 everywhere between
// them: what makes a uniform partition out of them.
TEST(FuzzyCoverTest, NeighboursSumToOne)
{
    for (int kind = 0; kind <= 3; ++kind) {
        auto cover = CreateCover(kind, -1, 1);
        for (int i = 0; i <= 100; ++i) {
            // x runs 0..1 in 0.01 steps; Membership(x - 1) is the same shape moved one half-width
            // to the right.
            double x = i / 100.0;
            EXPECT_NEAR(cover->Membership(x) + cover->Membership(x - 1), 1, 1e-12)
                << cover->TypeName() << " at " << x;
        }
    }
}

TEST(FuzzyCoverTest, NaNHasNoMembership)
{
    // Every kind must give exactly 0 for NaN.
    for (int kind = 0; kind <= 3; ++kind)
        EXPECT_EQ(CreateCover(kind, -1, 1)->Membership(std::nan("")), 0) << kind;
}

} // namespace
