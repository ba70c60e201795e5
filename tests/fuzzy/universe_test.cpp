/*
 * Checks that CUniverse can be built from an interval array, from one pair of bounds, or from
 * bounds repeated for each dimension, and that a copy does not share intervals with its source.
 * Also checks CAlphaCut membership: a point is inside when every coordinate lies within the closed
 * bounds of some box. Default and newly sized cuts contain nothing. Copying and assignment,
 * including self-assignment, keep separate boxes.
 */
#include "fuzzy/alpha_cut.h"
#include "fuzzy/universe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Universe, IntervalsAndDeepCopy)
{
    const CInterval ivs[] = {{0, 10}, {-1, 1}};
    CUniverse u(ivs, 2);
    EXPECT_EQ(u.dimension, 2);
    EXPECT_EQ(u.intervals[0].low, 0);
    EXPECT_EQ(u.intervals[0].high, 10);
    EXPECT_EQ(u.intervals[1].low, -1);

    CUniverse copy(u);
    // Changing the source after copying proves the copy has its own intervals; a shared array
    // would make it read 99.
    u.intervals[0].high = 99;
    EXPECT_EQ(copy.intervals[0].high, 10);
    EXPECT_EQ(copy.dimension, 2);

    const CUniverse literal(0, 10); // two int literals: bounds, not an array
    EXPECT_EQ(literal.dimension, 1);
    EXPECT_EQ(literal.intervals[0].high, 10);

    CUniverse same(2.5, 7.5, 3);
    EXPECT_EQ(same.dimension, 3);
    EXPECT_EQ(same.intervals[2].low, 2.5);
    EXPECT_EQ(same.intervals[2].high, 7.5);
}

TEST(AlphaCut, ContainsIncludesBothBounds)
{
    const CAlphaCut cut(2.0, 5.0);
    struct Case {
        double x;
        int inside;
    };
    // nextafter gives the doubles one step outside each bound, which tests that both ends are
    // closed; NaN fails both comparisons, so it is outside.
    const Case cases[] = {
        {2, 1},   {5, 1}, {3.5, 1}, {std::nextafter(2.0, 0.0), 0}, {std::nextafter(5.0, 9.0), 0},
        {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut.Contains(&c.x), c.inside) << c.x;
}

TEST(AlphaCut, DefaultAndEmptyCutsContainNothing)
{
    const CAlphaCut none;
    EXPECT_EQ(none.boxCount, 1);
    EXPECT_EQ(none.dimension, 1);
    for (double x : {-1.0, 0.0, 1.0})
        EXPECT_EQ(none.Contains(&x), 0) << x;

    const CAlphaCut empty(3, 2);
    EXPECT_EQ(empty.boxCount, 3);
    const double p[] = {0, 0};
    EXPECT_EQ(empty.Contains(p), 0);
}

TEST(AlphaCut, UnionOfBoxes)
{
    // The boxes [0,1] and [3,4]: 2.0 lies in the gap between them and 4.5 lies past the second.
    CAlphaCut cut(2, 1);
    cut.boxes[0][0] = {0, 1};
    cut.boxes[1][0] = {3, 4};
    for (double x : {0.5, 3.5, 4.0})
        EXPECT_EQ(cut.Contains(&x), 1) << x;
    for (double x : {2.0, 4.5})
        EXPECT_EQ(cut.Contains(&x), 0) << x;

    // Two dimensions: every coordinate must be inside.
    CAlphaCut box(1, 2);
    box.boxes[0][0] = {0, 1};
    box.boxes[0][1] = {10, 20};
    // in sits exactly on a bound in each dimension; out has its first coordinate inside but 21
    // beyond [10,20], so the whole point is outside.
    const double in[] = {1, 10}, out[] = {0.5, 21};
    EXPECT_EQ(box.Contains(in), 1);
    EXPECT_EQ(box.Contains(out), 0);
}

TEST(AlphaCut, CopiesAreDeep)
{
    CAlphaCut a(2, 1);
    a.boxes[0][0] = {0, 1};
    a.boxes[1][0] = {3, 4};
    // b starts as 7 boxes of 7 dimensions, so assignment must replace both counts.
    CAlphaCut b(7, 7);
    b = a;
    CAlphaCut c(b);
    // Moving a's second box leaves 3.5 outside a, while b and c keep [3,4].
    a.boxes[1][0] = {10, 11};
    const double x = 3.5;
    EXPECT_EQ(b.boxCount, 2);
    EXPECT_EQ(b.dimension, 1);
    EXPECT_EQ(b.Contains(&x), 1);
    EXPECT_EQ(c.Contains(&x), 1);
    EXPECT_EQ(a.Contains(&x), 0);
    const CAlphaCut& alias = b;
    b = alias; // self-assignment keeps the boxes
    EXPECT_EQ(b.Contains(&x), 1);
}

} // namespace
