/*
 * Tests the fuzzy-transform learner and the quality sums built on it. FTr_learn is filled by
 * Reset, then one Learn per row, then Compute, which turns the gathered numerator and denominator
 * sums into components that Evaluate reads back. TFTransform's neighbour iteration walks the cells
 * around a point, and each node's fuzzy set can be exported and added to a rule base as an
 * approximation term. TQualitySums is checked against a literal per-cell pass over the records, in
 * its two-pass and held modes, and it must refuse passes that stop early or give a record count
 * other than the one learned.
 */
#include "ftransform/cell_quality.h"
#include "ftransform/ftransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/settings.h"
#include "fuzzy/universe.h"

namespace {

// Copies a parameter set's values into a vector sized by GetParamCount, so a whole parameter list
// compares in one EXPECT_EQ.
std::vector<double> Params(const CFuzzyParamSet& set)
{
    std::vector<double> p(static_cast<std::size_t>(set.GetParamCount()));
    set.GetParams(p.data());
    return p;
}

TEST(FTransformTest, RecordsOnNodesGiveMeansAndShares)
{
    // All four covering kinds must give the same numbers here, because every record lies exactly
    // on a node.
    for (std::uint8_t kind = 0; kind <= 3; ++kind) {
        // Fields are low, high, node count and kind: five nodes over 0..10 sit at 0, 2.5, 5, 7.5
        // and 10.
        CoveringParams p{0, 10, 5, kind};
        // Node 1 (2.5) gets 1 and 3, node 4 (10) gets 7, node 0 gets 2;
        // nodes 2 and 3 stay empty.
        const std::vector<std::vector<double>> rows = {{2.5, 1}, {0, 2}, {10, 7}, {2.5, 3}};
        // One input variable; each row's element at index dims (here 1) is the value being
        // approximated.
        FTr_learn l(1, &p, static_cast<int>(rows.size()), 0);
        l.Reset();
        for (const auto& row : rows)
            l.Learn(row.data());
        // Compute runs once, after every Learn call, and fills components, defined and support
        // from the gathered sums.
        l.Compute();
        // Node 1 gets values 1 and 3, so its mean is 2; node 0 gets only 2 and node 4 only 7.
        // Empty nodes keep component 0 and are marked undefined.
        const double component[] = {2, 2, 0, 0, 7};
        const double defined[] = {1, 1, 0, 0, 1};
        // Share is the fraction of the four records a node holds: node 1 holds two of them, so 2 /
        // 4 = 0.5.
        const double share[] = {0.25, 0.5, 0, 0, 0.25};
        const int counts[] = {1, 2, 0, 0, 1};
        for (int k = 0; k < 5; ++k) {
            EXPECT_DOUBLE_EQ(l.components->data[k], component[k]) << int(kind) << " " << k;
            EXPECT_EQ(l.defined->data[k], defined[k]) << int(kind) << " " << k;
            EXPECT_DOUBLE_EQ(l.support->data[k], share[k]) << int(kind) << " " << k;
            EXPECT_EQ(l.nodeCounts[0][k], counts[k]) << int(kind) << " " << k;
        }
        // IndexOf gives the node at or below x, which for these on-node records is the node
        // itself, so Evaluate must return that node's component.
        for (const auto& row : rows)
            EXPECT_DOUBLE_EQ(l.Evaluate(row.data()), component[l.coverings[0]->IndexOf(row[0])]);
    }
}

TEST(FTransformTest, PointBetweenNodesSharesItsWeight)
{
    // 6.25 lies halfway between node 2 (5) and node 3 (7.5), so a triangular shape gives each node
    // membership 0.5.
    CoveringParams p{0, 10, 5, kCoverTriangular};
    FTr_learn l(1, &p, 1, 0);
    l.Reset();
    const double row[] = {6.25, 4};
    l.Learn(row);
    l.Compute();
    // Each denominator holds the membership 0.5, and each numerator holds 0.5 times the value 4,
    // which is 2.
    EXPECT_DOUBLE_EQ(l.denominator->data[2], 0.5);
    EXPECT_DOUBLE_EQ(l.denominator->data[3], 0.5);
    EXPECT_DOUBLE_EQ(l.numerator->data[3], 2);
    EXPECT_EQ(l.nodeCounts[0], (std::vector<int>{0, 0, 1, 1, 0}));
    // Both nodes hold the only record, so each one's share is 1 / 1.
    EXPECT_EQ(l.support->data[2], 1);
    EXPECT_EQ(l.support->data[3], 1);
    // The two halves recombine: (2 + 2) / (0.5 + 0.5) gives back the value 4.
    EXPECT_DOUBLE_EQ(l.Evaluate(row), 4);

    // Reset clears what Learn gathered.
    l.Reset();
    // Reset clears the node counts, the shares and the denominators; it does not just rewind a
    // counter.
    EXPECT_EQ(l.nodeCounts[0], (std::vector<int>(5, 0)));
    EXPECT_EQ(l.support->data[2], 0);
    EXPECT_EQ(l.denominator->data[2], 0);
}

TEST(FTransformTest, NeighbourIterationAndWeights)
{
    // First variable has step 2.5 over 0..10; the second has three nodes over -1..1 at -1, 0 and
    // 1.
    const CoveringParams p[] = {{0, 10, 5, kCoverQuadratic}, {-1, 1, 3, kCoverQuadratic}};
    TFTransform t(2, p);
    // Inside the grid: the 2 x 2 cells around the point, first variable fastest.
    const double inside[] = {3, 0.5, 0};
    std::vector<std::vector<int>> cells;
    for (t.BeginNeighbours(inside); !t.finished; t.NextNeighbour())
        cells.push_back(t.cellIndex);
    // 3 lies in cell 1 of the first variable (2.5..5) and 0.5 in cell 1 of the second (0..1), so
    // cells 1 and 2 are visited on each axis.
    EXPECT_EQ(cells, (std::vector<std::vector<int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // On the last node of both variables there is no next node.
    const double corner[] = {10, 1, 0};
    cells.clear();
    for (t.BeginNeighbours(corner); !t.finished; t.NextNeighbour())
        cells.push_back(t.cellIndex);
    // Both coordinates are on the last node (index 4 and 2), so no higher neighbour exists and
    // only one cell is visited.
    EXPECT_EQ(cells, (std::vector<std::vector<int>>{{4, 2}}));

    // The weights of the cells around a point sum to 1, and Evaluate of a
    // constant function is that constant.
    t.Reset();
    // A fixed seed keeps the 50 random rows the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int j = 0; j < 50; ++j) {
        // Every row carries the same value 3.5, so the learned function is constant.
        const double row[] = {10 * u(random), 2 * u(random) - 1, 3.5};
        t.AddRow(row);
        double sum = 0;
        for (t.BeginNeighbours(row); !t.finished; t.NextNeighbour())
            sum += t.Weight(row, t.cellIndex.data());
        EXPECT_NEAR(sum, 1, 1e-12);
    }
    t.Compute();
    const double somewhere[] = {4.2, -0.3, 0};
    EXPECT_NEAR(t.Evaluate(somewhere), 3.5, 1e-12);
}

TEST(FTransformTest, NodeSets)
{
    const CoveringParams tri{0, 5, 3, kCoverTriangular};
    const CoveringParams quad{0, 5, 3, kCoverQuadratic};
    const CoveringParams sinus{0, 5, 3, kCoverSinusoidal};
    // Three nodes over 0..5 sit at 0, 2.5 and 5; the same layout is tried with three shape kinds.
    FTr_learn l0(1, &tri, 1, 0), l1(1, &quad, 1, 0), l2(1, &sinus, 1, 0);
    // Starts at -2 so the test shows that NodeSet writes the kind.
    int kind = -2;

    auto s = l0.NodeSet(0, 0, kind);
    ASSERT_TRUE(s);
    EXPECT_EQ(kind, 0);
    EXPECT_STREQ(s->GetTypeName(), "triang");
    // Triangular parameters are left foot, peak and right foot; the first node's left foot is
    // clipped to the low end, so foot and peak coincide at 0.
    EXPECT_EQ(Params(*s), (std::vector<double>{0, 0, 2.5}));
    EXPECT_EQ(s->GetLow(), 0);
    EXPECT_EQ(s->GetHigh(), 5);
    EXPECT_EQ(Params(*l0.NodeSet(0, 1, kind)), (std::vector<double>{0, 2.5, 5}));
    EXPECT_EQ(Params(*l0.NodeSet(0, 2, kind)), (std::vector<double>{2.5, 5, 5}));

    s = l1.NodeSet(0, 1, kind);
    ASSERT_TRUE(s);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(s->GetTypeName(), "quadratic");
    // Six quadratic parameters for the middle node: feet at the neighbouring nodes 0 and 5,
    // crossovers halfway at 1.25 and 3.75, and the peak 2.5 given twice.
    EXPECT_EQ(Params(*s), (std::vector<double>{0, 1.25, 2.5, 2.5, 3.75, 5}));
    EXPECT_EQ(Params(*l1.NodeSet(0, 0, kind)), (std::vector<double>{0, 0, 0, 0, 1.25, 2.5}));
    EXPECT_EQ(Params(*l1.NodeSet(0, 2, kind)), (std::vector<double>{2.5, 3.75, 5, 5, 5, 5}));

    // Sinusoidal nodes give no set, and neither do node indices outside 0..2.
    EXPECT_FALSE(l2.NodeSet(0, 1, kind));
    EXPECT_FALSE(l1.NodeSet(0, 3, kind));
    EXPECT_FALSE(l1.NodeSet(0, -1, kind));
}

TEST(FTransformTest, ApproxTermsAddedOnceByExactPeak)
{
    // Antecedent context reaching below 0: the rule base judges it on the
    // symmetric universe, and the user term lives there.
    CUniverse contexts(std::vector<CInterval>{{-4, 4}, {0, 1}});
    const std::string names[] = {"x", "y"};
    const int roles[] = {0, 1};
    CRuleBase base(1, 1, names, roles, contexts, 301);
    // Step (4 - -2) / 4 = 1.5, so node 3 is at 2.5 with neighbours at 1 and 4.
    const CoveringParams p{-2, 4, 5, kCoverQuadratic}; // nodes -2, -0.5, 1, 2.5, 4
    FTr_learn l(1, &p, 1, 0);

    int kind = -1;
    auto set = l.NodeSet(0, 3, kind);
    // The rule base is matched by the exact peak: before adding there is none, and afterwards the
    // next double above 2.5 and the node at 1 still find nothing.
    EXPECT_FALSE(FTr_learn::HasApproxTerm(base, 0, 2.5, kind));
    FTr_learn::AddApproxTerm(base, 0, *set, kind);
    EXPECT_TRUE(FTr_learn::HasApproxTerm(base, 0, 2.5, kind));
    EXPECT_FALSE(FTr_learn::HasApproxTerm(base, 0, std::nextafter(2.5, 3.0), kind));
    EXPECT_FALSE(FTr_learn::HasApproxTerm(base, 0, 1, kind));

    auto* settings = dynamic_cast<CBasicSettings*>(base.GetSettings(0));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(static_cast<int>(settings->userTerms.size()), 1);
    const auto* term = settings->userTerms[0].get();
    EXPECT_EQ(term->names, (std::vector<std::string>{"approx_2.500"}));
    const auto* added = dynamic_cast<const CFuzzyParamSet*>(term->element.get());
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->GetTypeName(), "quadratic");
    // The added term keeps the node's shape between its neighbouring nodes 1 and 4, peak at 2.5.
    EXPECT_EQ(Params(*added), (std::vector<double>{1, 1.75, 2.5, 2.5, 3.25, 4}));
    // Its bounds are those of the variable's context, -4..4, not of the covering range -2..4.
    EXPECT_EQ(added->GetLow(), -4);
    EXPECT_EQ(added->GetHigh(), 4);

    // A triangular node at the same place is told apart by its own peak slot.
    const CoveringParams pt{-2, 4, 5, kCoverTriangular};
    FTr_learn lt(1, &pt, 1, 0);
    auto tri = lt.NodeSet(0, 0, kind);
    EXPECT_FALSE(FTr_learn::HasApproxTerm(base, 0, -2, kind));
    FTr_learn::AddApproxTerm(base, 0, *tri, kind);
    EXPECT_TRUE(FTr_learn::HasApproxTerm(base, 0, -2, kind));
    // The name is "approx_" followed by the peak with three decimals, sign included.
    EXPECT_EQ(settings->userTerms[1]->names, (std::vector<std::string>{"approx_-2.000"}));
    EXPECT_EQ(ApproxTermName(0.5), "approx_0.500");
}

TEST(FTransformTest, NodeCountsAskEveryNode)
{
    std::mt19937 random(5);
    // Draws reach 0.2 beyond both ends of the covering range 0.1..0.9, so the end nodes are tried
    // outside it too.
    std::uniform_real_distribution<double> u(-0.2, 1.2);
    for (std::uint8_t kind = 0; kind <= 3; ++kind) {
        // Nine nodes over 0.1..0.9 sit 0.1 apart.
        const CoveringParams p{0.1, 0.9, 9, kind};
        const TFuzzyCovering c(p);
        FTr_learn l(1, &p, 1, 0);
        l.Reset();
        std::vector<int> expected(9, 0);
        for (int j = 0; j < 3000; ++j) {
            // Inside, outside and exactly on nodes.
            double x = j % 4 == 0 ? c.NodePosition(j % 9) : u(random);
            const double row[] = {x, 0};
            l.Learn(row);
            for (int k = 0; k < 9; ++k)
                expected[k] += c.Membership(k, x) > 1e-8;
        }
        EXPECT_EQ(l.nodeCounts[0], expected) << int(kind);
    }
}

// The literal quality sums: one pass over all records per cell.
TCellQuality LiteralSums(FTr_learn& l, const std::vector<std::vector<double>>& rows,
                         const int* cell)
{
    // s1 and s2 weight the squared distances from the cell's component by the record's weight in
    // the cell, s3 and s4 add them unweighted over records with positive weight, and s5 and s6 add
    // them over every record. The F sums measure the approximation, the y sums the record's own
    // value.
    TCellQuality q;
    const double c = l.components->Get(cell);
    for (const auto& row : rows) {
        const double w = l.Weight(row.data(), cell);
        const double F = l.Evaluate(row.data());
        const double y = row[static_cast<std::size_t>(l.dims)];
        const double dF = (F - c) * (F - c);
        const double dy = (y - c) * (y - c);
        q.s1 += w * dF;
        q.s2 += w * dy;
        if (w > 0) {
            q.s3 += dF;
            q.s4 += dy;
        }
        q.s5 += dF;
        q.s6 += dy;
    }
    return q;
}

// Every row, each time it is asked.
TRecordPass PassOver(const std::vector<std::vector<double>>& rows)
{
    // The pass holds rows by reference, so rows must outlive it; returning true reports that the
    // pass ran to its end.
    return [&rows](const TRecordSink& take) {
        for (const auto& row : rows)
            take(row.data());
        return true;
    };
}

// Builds and computes a learner from the given coverings, then compares both TQualitySums modes
// with LiteralSums on every cell.
void ExpectSameSums(std::vector<CoveringParams> params,
                    const std::vector<std::vector<double>>& rows)
{
    const int dims = static_cast<int>(params.size());
    FTr_learn l(dims, params.data(), static_cast<int>(rows.size()), 0);
    l.Reset();
    for (const auto& row : rows)
        l.Learn(row.data());
    l.Compute();
    // Both ways: two passes, and one holding the approximations.
    TQualitySums twice;
    TQualitySums held;
    ASSERT_TRUE(twice.Accumulate(l, static_cast<int>(rows.size()), PassOver(rows)));
    // The trailing true selects the held mode, which takes a single pass.
    ASSERT_TRUE(held.Accumulate(l, static_cast<int>(rows.size()), PassOver(rows), true));
    for (l.components->Begin(); !l.components->finished; l.components->Next()) {
        const int* cell = l.components->current.data();
        const TCellQuality a = LiteralSums(l, rows, cell);
        const TCellQuality b = twice.Get(l.components->Offset(cell), l.components->Get());
        const TCellQuality h = held.Get(l.components->Offset(cell), l.components->Get());
        const std::string where = "cell offset " + std::to_string(l.components->Offset(cell));
        // The two modes must agree byte for byte on the whole record, s5 and s6 included.
        EXPECT_EQ(std::memcmp(&b, &h, sizeof b), 0) << where;
        // These decide acceptance and marks: bit for bit.
        EXPECT_EQ(a.s1, b.s1) << where;
        EXPECT_EQ(a.s2, b.s2) << where;
        EXPECT_EQ(a.s3, b.s3) << where;
        EXPECT_EQ(a.s4, b.s4) << where;
        // s5 and s6 only need to agree to a relative 1e-12, but whether each is zero must agree
        // exactly.
        EXPECT_NEAR(a.s5, b.s5, 1e-12 * a.s5) << where;
        EXPECT_NEAR(a.s6, b.s6, 1e-12 * a.s6) << where;
        EXPECT_EQ(a.s5 == 0, b.s5 == 0) << where;
        EXPECT_EQ(a.s6 == 0, b.s6 == 0) << where;
    }
}

TEST(FTransformTest, QualitySumsMatchThePassPerCell)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> u(0, 1);
    for (std::uint8_t kind = 0; kind <= 3; ++kind) {
        // Points anywhere, points exactly on nodes (where rounding may let a
        // third node hold a point a little), and points on the ends.
        std::vector<CoveringParams> params = {
            {0.1, 0.7, 7, kind}, {-3, 5, 4, kind}, {0, 1, 2, kind}};
        std::vector<std::vector<double>> rows;
        for (int j = 0; j < 400; ++j) {
            std::vector<double> row(4);
            for (int i = 0; i < 3; ++i) {
                const TFuzzyCovering c(params[i]);
                double x = params[i].low + u(random) * (params[i].high - params[i].low);
                if (j % 3 == 1)
                    x = c.NodePosition(static_cast<int>(u(random) * c.nodes));
                row[i] = x;
            }
            // floor(u * 8) is 0..7, so values are multiples of 0.25 from -1 up to 0.75.
            row[3] = std::floor(u(random) * 8) / 4 - 1; // few distinct values
            rows.push_back(row);
        }
        ExpectSameSums(params, rows);
    }
}

TEST(FTransformTest, QualitySumsOfConstantCells)
{
    // Every record on a node with the same value: each cell's component
    // equals its records' values, so s2 and s4 are 0, and s6 is 0 because
    // the whole succedent is constant.
    std::vector<std::vector<double>> rows = {{0, 5, 2}, {10, 5, 2}, {5, 0, 2}, {5, 5, 2}};
    ExpectSameSums({{0, 10, 3, kCoverTriangular}, {0, 5, 2, kCoverQuadratic}}, rows);

    const std::vector<CoveringParams> p = {{0, 10, 3, kCoverTriangular},
                                           {0, 5, 2, kCoverQuadratic}};
    FTr_learn l(2, p.data(), 4, 0);
    l.Reset();
    for (const auto& row : rows)
        l.Learn(row.data());
    l.Compute();
    TQualitySums sums;
    ASSERT_TRUE(sums.Accumulate(l, 4, PassOver(rows)));
    // Node 2 of the first variable is at 10 and node 1 of the second at 5.
    const int cell[] = {2, 1}; // (10, 5)
    const TCellQuality q = sums.Get(l.components->Offset(cell), l.components->Get(cell));
    EXPECT_EQ(q.s2, 0);
    EXPECT_EQ(q.s4, 0);
    EXPECT_EQ(q.s6, 0);
}

// A pass cut short (a stop), or passes that do not give the records
// learned (a file changed between its readings), leave no sums to use.
TEST(FTransformTest, QualitySumsRefuseAShortOrChangedPass)
{
    const CoveringParams p{0, 1, 3, kCoverQuadratic};
    const std::vector<std::vector<double>> rows = {{0.2, 1}, {0.5, 2}, {0.9, 3}};
    FTr_learn l(1, &p, 3, 0);
    l.Reset();
    for (const auto& row : rows)
        l.Learn(row.data());
    l.Compute();
    TQualitySums sums;
    int passes = 0;
    // The first pass gives one row and completes; the second reports a stop by returning false.
    const TRecordPass stopped = [&](const TRecordSink& take) {
        take(rows[0].data());
        return ++passes != 2;
    };
    EXPECT_FALSE(sums.Accumulate(l, 1, stopped));
    // Two calls show that a failure in the second pass is still noticed after the first succeeds.
    EXPECT_EQ(passes, 2);
    // Four records asked for, while the learner was given three.
    EXPECT_FALSE(sums.Accumulate(l, 4, PassOver(rows)));
    passes = 0;
    // The first pass gives all three rows and every later pass only two, as if the source lost a
    // record between readings.
    const TRecordPass shorter = [&](const TRecordSink& take) {
        for (std::size_t j = 0; j < rows.size() - (passes > 0 ? 1 : 0); ++j)
            take(rows[j].data());
        ++passes;
        return true;
    };
    EXPECT_FALSE(sums.Accumulate(l, 3, shorter));
    // The same sums object accepts a correct pass after earlier refusals.
    EXPECT_TRUE(sums.Accumulate(l, 3, PassOver(rows)));
    // Held: one pass, which must give the records learned.
    const TRecordPass stoppedAtOnce = [&](const TRecordSink& take) {
        take(rows[0].data());
        return false;
    };
    // In held mode a single stopped pass is enough to fail.
    EXPECT_FALSE(sums.Accumulate(l, 1, stoppedAtOnce, true));
    // Counts of 2 and 4 both differ from the three records learned, so both are refused even
    // though every row is given.
    EXPECT_FALSE(sums.Accumulate(l, 2, PassOver(rows), true));
    EXPECT_FALSE(sums.Accumulate(l, 4, PassOver(rows), true));
    EXPECT_TRUE(sums.Accumulate(l, 3, PassOver(rows), true));
}

} // namespace
