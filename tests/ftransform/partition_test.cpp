/*
 * Tests TPartition, an evenly stepped interval with clamping and cell lookup; TFuzzyCovering,
 * which puts a membership shape on each partition node; and TNDimArray, a flat array of doubles
 * addressed by an index vector with the first index varying fastest. Lookup clamps to the grid, so
 * out-of-range, infinite and NaN inputs still give a valid cell, and CellCount reports -1 when the
 * product of sizes does not fit in an int.
 */
#include "ftransform/ndim_array.h"
#include "ftransform/partition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(PartitionTest, StepLimitIndex)
{
    // Four steps over 0..10 give step 2.5 and indices 0..4; Limit clamps into the interval.
    TPartition p(0, 10, 4);
    EXPECT_DOUBLE_EQ(p.Step(), 2.5);
    EXPECT_EQ(p.Limit(-3), 0);
    EXPECT_EQ(p.Limit(12), 10);
    const struct {
        double x;
        int index;
    } cases[] = {{-5, 0},
                 {0, 0},
                 {2.4999, 0},
                 {2.5, 1},
                 {6.25, 2},
                 {9.99, 3},
                 {10, 4},
                 {1e30, 4},
                 {-std::numeric_limits<double>::infinity(), 0},
                 {std::numeric_limits<double>::infinity(), 4},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(p.IndexOf(c.x), c.index) << c.x;

    // A reversed interval stays on the grid.
    TPartition reversed(10, 0, 4);
    // Only the range is checked: whatever cell is chosen must be one of 0..4.
    for (double x : {-1.0, 3.0, 11.0}) {
        int k = reversed.IndexOf(x);
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 4);
    }
}

TEST(PartitionTest, CoveringNodesAndMemberships)
{
    for (std::uint8_t kind = 0; kind <= 3; ++kind) {
        // Five nodes over 0..10 land on the same 2.5 grid as the four-step partition above.
        TFuzzyCovering c({0, 10, 5, kind});
        EXPECT_EQ(c.nodes, 5);
        const double positions[] = {0, 2.5, 5, 7.5, 10};
        for (int k = 0; k < 5; ++k)
            EXPECT_DOUBLE_EQ(c.NodePosition(k), positions[k]);
        EXPECT_DOUBLE_EQ(c.Membership(2, 5), 1);
        EXPECT_DOUBLE_EQ(c.Membership(1, 5), 0);
        EXPECT_EQ(c.IndexOf(-1), 0);
        EXPECT_EQ(c.IndexOf(11), 4);
        for (int i = 0; i <= 200; ++i) {
            // x runs 0..10 in 0.05 steps, nodes included.
            double x = i / 20.0;
            EXPECT_EQ(c.Membership(5, x), 0);
            // Node indices outside 0..4 have no membership anywhere.
            EXPECT_EQ(c.Membership(-1, x), 0);
            // Only the node at or below x and the next one can hold x, and
            // together all nodes hold it fully.
            double sum = 0;
            int at = c.IndexOf(x);
            for (int k = 0; k < 5; ++k) {
                double m = c.Membership(k, x);
                sum += m;
                if (k != at && k != at + 1) {
                    EXPECT_EQ(m, 0) << "kind " << int(kind) << " node " << k << " at " << x;
                }
            }
            EXPECT_NEAR(sum, 1, 1e-12) << "kind " << int(kind) << " at " << x;
        }
    }

    TFuzzyCovering tri({0, 10, 5, kCoverTriangular});
    EXPECT_DOUBLE_EQ(tri.Membership(2, 6.25), 0.5);
    EXPECT_DOUBLE_EQ(tri.Membership(3, 6.25), 0.5);
    // Just outside the interval the end nodes still reach.
    EXPECT_NEAR(tri.Membership(0, -0.5), 0.8, 1e-12);
    EXPECT_NEAR(tri.Membership(4, 10.5), 0.8, 1e-12);

    TFuzzyCovering unknown({0, 10, 5, 7});
    // Kind 7 is unknown: no shape is made, and memberships are 0 instead of failing.
    EXPECT_EQ(unknown.cover, nullptr);
    EXPECT_EQ(unknown.Membership(2, 5), 0);
}

TEST(NDimArrayTest, OffsetAndIteration)
{
    const int sizes[] = {2, 3};
    // Sizes 2 and 3 give 6 cells; offset of (1, 2) is 1 + 2 * 2 = 5, the first index varying
    // fastest.
    TNDimArray a(2, sizes);
    EXPECT_EQ(a.total, 6);
    const int i12[] = {1, 2};
    EXPECT_EQ(a.Offset(i12), 5);

    a.Zero();
    a.Set(i12, 7.5);
    EXPECT_EQ(a.data[5], 7.5);
    EXPECT_EQ(a.Get(i12), 7.5);

    std::vector<std::vector<int>> visited;
    // Begin, then Next until finished; Get with no index reads the current cell.
    for (a.Begin(); !a.finished; a.Next()) {
        visited.push_back(a.current);
        EXPECT_EQ(a.Get(), a.data[a.Offset(a.current.data())]);
    }
    const std::vector<std::vector<int>> expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(visited, expected);
    // After the last cell the iteration wraps current back to all zeros.
    EXPECT_EQ(a.current, (std::vector<int>{0, 0}));

    // A new iteration starts over.
    a.Begin();
    EXPECT_FALSE(a.finished);
    // Zero cleared every cell and only (1, 2) was set, so the first cell reads 0.
    EXPECT_EQ(a.Get(), 0);
}

TEST(NDimArrayTest, CellCount)
{
    const int fits[] = {1000, 1000, 2000};
    // 2e9 still fits in an int, but 3e9 does not, so CellCount gives -1. 65536^4 is 2^64, which is
    // also refused, even though it would wrap to 0 in 64 bits. Zero dimensions give the empty
    // product 1.
    EXPECT_EQ(TNDimArray::CellCount(3, fits), 2000000000);
    const int overflows[] = {1000, 1000, 3000};
    EXPECT_EQ(TNDimArray::CellCount(3, overflows), -1);
    const int many[] = {65536, 65536, 65536, 65536};
    EXPECT_EQ(TNDimArray::CellCount(4, many), -1);
    EXPECT_EQ(TNDimArray::CellCount(0, nullptr), 1);
}

} // namespace
