/*
 * Checks discrete fuzzy sets, which store one membership value per grid point of a universe in
 * linear order with dimension 0 varying fastest. The tests cover reading by interpolation in one
 * dimension and by nearest grid point in several, index stepping, sampling other sets with
 * Discretize, and the compressed form that keeps only the stretch between the first and last
 * nonzero point. They also cover the temporary flag that lets AssignFrom take over and delete a
 * heap source, and alpha cuts built from runs of grid points. CRecordingSet logs the points
 * Discretize asks about, and At, ValueAt and Table read a set by coordinate, by grid index and in
 * full.
 */
#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/fuzzy_param_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Records every point at which its membership is asked.
class CRecordingSet : public CFuzzySet {
public:
    explicit CRecordingSet(const CUniverse& u) : CFuzzySet(u) {}
    // Copies as many coordinates as the universe has dimensions, so tests can check both the order
    // of sampling and the exact coordinates; returning 0 makes every table it produces all zero.
    double Membership(const double* x) const override
    {
        points.emplace_back(x, x + universe->dimension);
        return 0;
    }
    // Returns an empty cut; only Membership matters to these tests.
    CAlphaCut AlphaCut(double) const override { return CAlphaCut(); }
    // Mutable because Membership is const and the tests build the set as const.
    mutable std::vector<std::vector<double>> points;
};

// Wraps a scalar as a one-coordinate point, so it suits one-dimensional sets only.
double At(const CFuzzySet& set, double x)
{
    return set.Membership(&x);
}

// Reads the stored value at a grid index, with no interpolation.
double ValueAt(const CFuzzyDiscreteSet& set, int i)
{
    return set.ValueAt(&i);
}

// Reads every linear index from 0 to total - 1; for a compressed set this rebuilds the full table,
// zeros included.
std::vector<double> Table(const CFuzzyDiscreteSet& set)
{
    std::vector<double> out;
    for (int i = 0; i < set.total; ++i)
        out.push_back(ValueAt(set, i));
    return out;
}

// Peak at index 2; on the universe [0, 4] the five points sit one unit apart.
const double kPeak[] = {0, 0.5, 1, 0.5, 0};

TEST(DiscreteSet, OneDimensionalMembershipInterpolates)
{
    const CFuzzyDiscreteSet set(5, kPeak, 0, 4);
    EXPECT_STREQ(set.GetTypeName(), "discrete");
    EXPECT_EQ(set.total, 5);
    struct Case {
        double x, expected;
    };
    // Between grid points the value is interpolated: 1.5 lies halfway between point 1 (0.5) and
    // point 2 (1), giving 0.75, and 3.5 lies between 0.5 and 0, giving 0.25.
    const Case cases[] = {
        {1.5, 0.75}, {2, 1},    {3.5, 0.25}, {0, 0},
        {4, 0},      {-0.5, 0}, {4.5, 0},    {NAN, 0}, // outside the universe: no membership
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(At(set, c.x), c.expected) << c.x;

    // The last grid point is read alone, not mixed with a point past the end.
    const double rising[] = {0, 0, 0, 0, 0.7};
    const CFuzzyDiscreteSet edge(5, rising, 0, 4);
    EXPECT_EQ(At(edge, 4), 0.7);
}

TEST(DiscreteSet, SeveralDimensionsRoundToTheNearestPoint)
{
    const int counts[] = {3, 2};
    const CInterval ivs[] = {{0, 2}, {0, 1}};
    const double values[] = {0, 1, 2, 3, 4, 5}; // dimension 0 fastest
    // Value k sits at grid point (k % 3, k / 3), since the linear index is i0 + 3 * i1; spacing is
    // 1 in both dimensions.
    const CFuzzyDiscreteSet set(counts, values, CUniverse(ivs, 2));
    EXPECT_EQ(set.total, 6);
    struct Case {
        double x0, x1, expected;
    };
    // Each coordinate rounds to its nearest grid point: (0.9, 0.2) goes to (1, 0), index 1; (1.6,
    // 0.7) goes to (2, 1), index 2 + 3 = 5; (0.4, 0.6) goes to (0, 1), index 3; 2.6 lies outside
    // [0, 2] and gives 0.
    const Case cases[] = {
        {0.9, 0.2, 1}, {1.6, 0.7, 5}, {0.4, 0.6, 3}, {0, 1, 3}, {2, 0, 2}, {2.6, 0, 0},
    };
    for (const Case& c : cases) {
        const double x[] = {c.x0, c.x1};
        EXPECT_EQ(set.Membership(x), c.expected) << c.x0 << "," << c.x1;
    }
    const int index[] = {1, 1};
    // (1, 1) is linear index 1 + 3 * 1 = 4.
    EXPECT_EQ(set.ValueAt(index), 4);
}

TEST(DiscreteSet, NextIndexVisitsDimensionZeroFirst)
{
    const int counts[] = {2, 2};
    // No values are given, since only the index arithmetic is tested.
    const CFuzzyDiscreteSet set(counts, nullptr, CUniverse(0, 1, 2));
    int index[] = {0, 0};
    std::vector<std::pair<int, int>> seen;
    bool more = true;
    // NextIndex advances like an odometer with dimension 0 fastest and returns false once it wraps
    // past the last point, leaving the index back at all zeros.
    while (more) {
        seen.emplace_back(index[0], index[1]);
        more = set.NextIndex(index);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(index[0], 0);
    EXPECT_EQ(index[1], 0);
}

TEST(DiscreteSet, DiscretizeSamplesEveryGridPointUpToTheExactBound)
{
    {
        const CRecordingSet set(CUniverse(0, 1));
        const int n = 11;
        // Eleven points over [0, 1] step by (1 - 0) / (11 - 1) = 0.1.
        auto d = set.Discretize(&n);
        ASSERT_EQ(set.points.size(), 11u);
        for (int k = 0; k < 11; ++k)
            EXPECT_DOUBLE_EQ(set.points[static_cast<size_t>(k)][0], k / 10.0);
        // The last sample must be the bound itself, not a value rounded just below or above it.
        EXPECT_EQ(set.points.back()[0], 1.0);
        // The result of Discretize starts unmarked and keeps the source's bounds.
        EXPECT_FALSE(d->IsTemporary());
        EXPECT_EQ(d->GetLow(), 0);
        EXPECT_EQ(d->GetHigh(), 1);
    }
    {
        // 0.3 + 3 * 0.6 / 3 computes to just above 0.9.
        const CRecordingSet set(CUniverse(0.3, 0.9));
        const int n = 4;
        // Four points step by 0.2, and the last must still compare exactly equal to 0.9.
        auto d = set.Discretize(&n);
        ASSERT_EQ(set.points.size(), 4u);
        EXPECT_EQ(set.points.back()[0], 0.9);
    }
}

TEST(DiscreteSet, DiscretizeTwoDimensionsInLinearOrder)
{
    const CInterval ivs[] = {{0, 2}, {10, 20}};
    const CRecordingSet set(CUniverse(ivs, 2));
    const int counts[] = {3, 2};
    // One count per dimension; samples come in linear order, so x0 runs through 0, 1, 2 for x1 =
    // 10 and again for x1 = 20.
    auto d = set.Discretize(counts);
    EXPECT_EQ(d->total, 6);
    EXPECT_EQ(d->universe->dimension, 2);
    const std::vector<std::vector<double>> expected = {{0, 10}, {1, 10}, {2, 10},
                                                       {0, 20}, {1, 20}, {2, 20}};
    EXPECT_EQ(set.points, expected);
}

TEST(DiscreteSet, DiscretizeOfAShapeKeepsItsValues)
{
    const CFuzzyTriangSet tri(0, 1, 2, 0, 4);
    const int n = 9;
    // Nine points over [0, 4] sit at 0, 0.5, ..., 4; the triangle is 0.5 at 0.5, 1 at 1, and 0
    // from 2 on.
    auto d = tri.Discretize(&n);
    EXPECT_EQ(Table(*d), (std::vector<double>{0, 0.5, 1, 0.5, 0, 0, 0, 0, 0}));
    // 0.75 lies halfway between 0.5 (value 0.5) and 1 (value 1), matching the triangle itself.
    EXPECT_DOUBLE_EQ(At(*d, 0.75), 0.75);
}

TEST(DiscreteSet, NonZeroBoundsAndSums)
{
    const double zeros[] = {0, 0, 0};
    const CFuzzyDiscreteSet none(3, zeros, 0, 1);
    // With no nonzero value, FirstNonZero returns total and LastNonZero returns -1, so a loop from
    // first to last runs zero times.
    EXPECT_EQ(none.FirstNonZero(), 3);
    EXPECT_EQ(none.LastNonZero(), -1);

    const CFuzzyDiscreteSet set(5, kPeak, 0, 4);
    EXPECT_EQ(set.FirstNonZero(), 1);
    EXPECT_EQ(set.LastNonZero(), 3);
    // Sum 0.5 + 1 + 0.5 = 2; squares 0.25 + 1 + 0.25 = 1.5.
    EXPECT_DOUBLE_EQ(set.SumOfValues(), 2);
    EXPECT_DOUBLE_EQ(set.SumOfSquares(), 1.5);
}

TEST(DiscreteSet, SetValuesAndBoundsAreIndependent)
{
    // A null value array leaves values empty; SetValues later copies total values.
    CFuzzyDiscreteSet set(5, nullptr, 0, 4);
    EXPECT_TRUE(set.values.empty());
    set.SetValues(kPeak);
    EXPECT_EQ(Table(set), std::vector<double>(kPeak, kPeak + 5));
    // The bound setters return the new bound and leave the stored table untouched.
    EXPECT_EQ(set.SetHigh(8), 8);
    EXPECT_EQ(set.SetLow(4), 4);
    EXPECT_EQ(set.GetLow(), 4);
    EXPECT_EQ(set.GetHigh(), 8);
    EXPECT_EQ(Table(set), std::vector<double>(kPeak, kPeak + 5));
    // On [4, 8] the points are again one unit apart, so 5.5 lies halfway between points 1 and 2.
    EXPECT_DOUBLE_EQ(At(set, 5.5), 0.75); // same shape on the new bounds
    set.SetValues(nullptr);
    EXPECT_TRUE(set.values.empty());
}

// Nonzero only from index 2 to index 4.
const double kStretch[] = {0, 0, 0.3, 1, 0.2, 0};

TEST(CompressedSet, KeepsOnlyTheNonZeroStretch)
{
    const CFuzzyDiscreteSet plain(6, kStretch, 0, 5);
    // Compression keeps the first and last nonzero index and the values between them, while total
    // and counts still describe the full grid of six.
    const CCompressedFuzzyDiscreteSet c(plain);
    EXPECT_STREQ(c.GetTypeName(), "ocmpset");
    EXPECT_EQ(c.first, 2);
    EXPECT_EQ(c.last, 4);
    EXPECT_EQ(c.values, (std::vector<double>{0.3, 1, 0.2}));
    EXPECT_EQ(c.total, 6);
    EXPECT_EQ(c.counts, std::vector<int>{6});
    EXPECT_EQ(c.FirstNonZero(), 2);
    EXPECT_EQ(c.LastNonZero(), 4);
    // Points outside the stored stretch, such as 0, 1.5 and 5, must read 0 just as they do in the
    // plain set.
    EXPECT_EQ(Table(c), Table(plain));
    for (double x : {0.0, 1.5, 2.5, 3.25, 4.0, 4.5, 5.0})
        EXPECT_EQ(At(c, x), At(plain, x)) << x;
    EXPECT_EQ(At(c, -1), 0);
    EXPECT_EQ(At(c, 7), 0);
    EXPECT_DOUBLE_EQ(c.SumOfValues(), plain.SumOfValues());
    EXPECT_DOUBLE_EQ(c.SumOfSquares(), plain.SumOfSquares());

    // Copies: a compressed copy stays compressed, a plain copy is expanded.
    const CCompressedFuzzyDiscreteSet again(c);
    EXPECT_EQ(again.first, 2);
    EXPECT_EQ(again.values.size(), 3u);
    // Building a plain set from a compressed one fills the zeros back in.
    const CFuzzyDiscreteSet expanded(c);
    EXPECT_EQ(expanded.values, std::vector<double>(kStretch, kStretch + 6));
}

TEST(CompressedSet, AllZeroStoresNothing)
{
    const CFuzzyDiscreteSet zero(4, std::vector<double>(4, 0.0).data(), 0, 1);
    // All zero: compression leaves last at -1, FirstNonZero at total (4) and values empty, and
    // expansion restores four zeros.
    const CCompressedFuzzyDiscreteSet c(zero);
    EXPECT_EQ(c.last, -1);
    EXPECT_EQ(c.FirstNonZero(), 4);
    EXPECT_TRUE(c.values.empty());
    EXPECT_EQ(At(c, 0.5), 0);
    EXPECT_EQ(c.SumOfValues(), 0);
    const CFuzzyDiscreteSet expanded(c);
    EXPECT_EQ(expanded.values, std::vector<double>(4, 0.0));
}

TEST(TemporaryProtocol, MarkAndUnmark)
{
    CFuzzyDiscreteSet set(2, nullptr, 0, 1);
    EXPECT_FALSE(set.IsTemporary());
    // MarkTemporary and UnmarkTemporary each return the flag's new value.
    EXPECT_TRUE(set.MarkTemporary());
    EXPECT_TRUE(set.IsTemporary());
    EXPECT_FALSE(CFuzzyDiscreteSet(set).IsTemporary()); // a copy starts unmarked
    EXPECT_FALSE(set.UnmarkTemporary());
    EXPECT_FALSE(set.IsTemporary());
}

TEST(AssignFrom, TakesOverATemporaryAndDeletesIt)
{
    // Heap-allocated because AssignFrom deletes a source marked temporary.
    auto* src = new CFuzzyDiscreteSet(5, kPeak, 0, 4);
    src->MarkTemporary();
    const double* storage = src->values.data();
    const CUniverse* universe = src->universe.get();

    CFuzzyDiscreteSet dst(2, kPeak, 10, 20);
    EXPECT_EQ(dst.AssignFrom(src), &dst); // src is gone: the sanitizer build checks it
    // The storage and universe of a temporary source are moved, not copied: the pointers recorded
    // above reappear in dst, along with its total, counts and bounds.
    EXPECT_EQ(dst.values.data(), storage);
    EXPECT_EQ(dst.universe.get(), universe);
    EXPECT_EQ(dst.total, 5);
    EXPECT_EQ(dst.counts, std::vector<int>{5});
    EXPECT_EQ(dst.GetHigh(), 4);
    EXPECT_DOUBLE_EQ(At(dst, 1.5), 0.75);
}

TEST(AssignFrom, CopiesAKeptSet)
{
    CFuzzyDiscreteSet src(5, kPeak, 0, 4);
    CFuzzyDiscreteSet dst;
    dst.MarkTemporary();
    // An unmarked source is copied deeply: dst gets its own storage and universe, loses its own
    // temporary mark, and later changes to src do not reach it.
    dst.AssignFrom(&src);
    EXPECT_FALSE(dst.IsTemporary());
    EXPECT_EQ(dst.values, src.values);
    EXPECT_NE(dst.values.data(), src.values.data());
    EXPECT_NE(dst.universe.get(), src.universe.get());
    src.values[2] = 0.25;
    src.SetHigh(40);
    EXPECT_EQ(ValueAt(dst, 2), 1);
    EXPECT_EQ(dst.GetHigh(), 4);

    dst.AssignFrom(&dst); // assigning a set to itself keeps it
    EXPECT_EQ(dst.values, std::vector<double>(kPeak, kPeak + 5));
}

TEST(AssignFrom, CompressedSourcesAndTargetsStayConsistent)
{
    const CFuzzyDiscreteSet plain(6, kStretch, 0, 5);

    // A compressed source, kept or temporary, arrives as its full table.
    CFuzzyDiscreteSet a;
    CCompressedFuzzyDiscreteSet kept(plain);
    a.AssignFrom(&kept);
    EXPECT_EQ(a.values, plain.values);
    // Heap-allocated since AssignFrom deletes it after use.
    auto* temp = new CCompressedFuzzyDiscreteSet(plain);
    temp->MarkTemporary();
    CFuzzyDiscreteSet b;
    b.AssignFrom(temp);
    EXPECT_EQ(b.values, plain.values);

    // A compressed target keeps only the stretch of what it receives.
    const double other[] = {0.5, 0, 0, 0, 0, 0, 0.25};
    auto* fresh = new CFuzzyDiscreteSet(7, other, 0, 6);
    fresh->MarkTemporary();
    CCompressedFuzzyDiscreteSet c(plain);
    // Both ends of other are nonzero, so the recompressed stretch spans all seven points.
    c.AssignFrom(fresh);
    EXPECT_EQ(c.first, 0);
    EXPECT_EQ(c.last, 6);
    EXPECT_EQ(Table(c), std::vector<double>(other, other + 7));
    CCompressedFuzzyDiscreteSet d(plain);
    // a holds plain's full table, so d recompresses it to the stretch 2..4.
    d.AssignFrom(&a);
    EXPECT_EQ(d.first, 2);
    EXPECT_EQ(d.values.size(), 3u);
    EXPECT_EQ(Table(d), plain.values);
}

TEST(DiscreteAlphaCut, RunsOfReachingGridPoints)
{
    const double values[] = {0, 0.3, 1, 0.6, 0, 0.8};
    const CFuzzyDiscreteSet set(6, values, 0, 5);
    // Each maximal run of consecutive points with value at least alpha becomes one box; on [0, 5]
    // with six points, index and coordinate coincide. At 0.5, points 2 (1), 3 (0.6) and 5 (0.8)
    // qualify, giving [2, 3] and [5, 5].
    const CAlphaCut half = set.AlphaCut(0.5);
    ASSERT_EQ(half.boxCount, 2);
    EXPECT_EQ(half.boxes[0][0].low, 2);
    EXPECT_EQ(half.boxes[0][0].high, 3);
    EXPECT_EQ(half.boxes[1][0].low, 5);
    EXPECT_EQ(half.boxes[1][0].high, 5);

    // The comparison is inclusive, and only point 2 reaches 1.
    const CAlphaCut top = set.AlphaCut(1);
    ASSERT_EQ(top.boxCount, 1);
    EXPECT_EQ(top.boxes[0][0].low, 2);
    EXPECT_EQ(top.boxes[0][0].high, 2);

    // At 0 every point qualifies, zeros included, so one box covers the whole grid.
    const CAlphaCut all = set.AlphaCut(0);
    ASSERT_EQ(all.boxCount, 1);
    EXPECT_EQ(all.boxes[0][0].low, 0);
    EXPECT_EQ(all.boxes[0][0].high, 5);

    // No point reaches 1.1, so the cut holds nothing.
    for (double x : {0.0, 2.0, 5.0})
        EXPECT_EQ(set.AlphaCut(1.1).Contains(&x), 0);

    // The compressed form gives the same cut.
    const CCompressedFuzzyDiscreteSet c(set);
    const CAlphaCut ch = c.AlphaCut(0.5);
    ASSERT_EQ(ch.boxCount, 2);
    EXPECT_EQ(ch.boxes[1][0].low, 5);
    // The compressed form stores only points 1 to 5 here, yet its cut at 0 still starts at point
    // 0.
    const CAlphaCut czero = c.AlphaCut(0);
    ASSERT_EQ(czero.boxCount, 1);
    EXPECT_EQ(czero.boxes[0][0].low, 0);
}

TEST(DiscreteAlphaCut, TwoDimensionsRunsPerRow)
{
    const int counts[] = {3, 2};
    const CInterval ivs[] = {{0, 2}, {0, 1}};
    const double values[] = {0, 1, 1, 1, 0, 0};
    const CFuzzyDiscreteSet set(counts, values, CUniverse(ivs, 2));
    // Runs are found row by row: row x1 = 0 holds 0, 1, 1, giving points 1..2, and row x1 = 1
    // holds 1, 0, 0, giving point 0 alone.
    const CAlphaCut cut = set.AlphaCut(0.5);
    ASSERT_EQ(cut.boxCount, 2);
    EXPECT_EQ(cut.dimension, 2);
    const double in1[] = {1.5, 0}, in2[] = {0, 1}, out1[] = {0, 0}, out2[] = {1, 1};
    EXPECT_EQ(cut.Contains(in1), 1);
    EXPECT_EQ(cut.Contains(in2), 1);
    EXPECT_EQ(cut.Contains(out1), 0);
    EXPECT_EQ(cut.Contains(out2), 0);
    // A cut with no boxes still reports the set's dimension.
    EXPECT_EQ(set.AlphaCut(2).dimension, 2);
}

} // namespace
