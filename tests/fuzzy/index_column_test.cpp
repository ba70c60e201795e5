#include "fuzzy/index_column.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Cells(const IndexColumn& column)
{
    return std::vector<int>(column.begin(), column.end());
}

// Pool indices cycling through `distinct` values far apart, so that a
// column of many of them outgrows its byte codes.
std::vector<int> Cycle(int distinct, int count)
{
    std::vector<int> cells;
    for (int r = 0; r < count; ++r)
        cells.push_back((r * 7 % distinct) * 3 + 5);
    return cells;
}

TEST(IndexColumn, KeepsEveryIndexAsBytesOrInts)
{
    struct Case {
        int distinct;
        bool narrow;
    };
    for (const Case c :
         {Case{1, true}, Case{40, true}, Case{256, true}, Case{257, false}, Case{1000, false}}) {
        const std::vector<int> want = Cycle(c.distinct, 3000);
        IndexColumn pushed;
        for (const int index : want)
            pushed.push_back(index);
        IndexColumn set;
        set.resize(want.size());
        for (std::size_t r = want.size(); r-- > 0;)
            set.Set(r, want[r]);
        for (const IndexColumn* column : {&pushed, &set}) {
            EXPECT_EQ(Cells(*column), want) << c.distinct;
            EXPECT_EQ(column->Narrow(), c.narrow) << c.distinct;
        }
    }
}

TEST(IndexColumn, HugePoolIndexWidens)
{
    IndexColumn column;
    column.push_back(3);
    column.push_back(50'000'000);
    column.push_back(3);
    EXPECT_FALSE(column.Narrow());
    EXPECT_EQ(Cells(column), (std::vector<int>{3, 50'000'000, 3}));
}

TEST(IndexColumn, NumbersOfAFillBecomePoolIndices)
{
    struct Case {
        std::vector<int> before;  // cells already there
        std::vector<int> numbers; // the fill's own numbers
        std::vector<int> poolOf;  // pool index of each number
        bool narrow;
    };
    const Case cases[] = {
        {{}, {0, 1, 0, 2}, {0, 1, 2}, true},                // codes are the numbers
        {{}, {0, 1, 0, 2}, {7, 4, 9}, true},                // a fresh column elsewhere in the pool
        {{4, 9, 9}, {0, 1, 0}, {9, 12}, true},              // after cells of its own
        {{}, {0, 300, 1}, std::vector<int>(301, 0), false}, // numbers beyond a byte
        {{1}, {0, 1}, {1, 60'000'000}, false},              // an index beyond the table
    };
    for (const Case& c : cases) {
        IndexColumn column;
        std::vector<int> want = c.before;
        for (const int index : c.before)
            column.push_back(index);
        column.AppendNumbers(c.numbers.data(), c.numbers.size());
        column.MapNumbers(c.poolOf);
        for (const int number : c.numbers)
            want.push_back(c.poolOf[static_cast<std::size_t>(number)]);
        EXPECT_EQ(Cells(column), want);
        EXPECT_EQ(column.Narrow(), c.narrow);
    }
}

TEST(IndexColumn, CutBackBeforeTheNumbersForgetsThem)
{
    IndexColumn column;
    column.push_back(6);
    const std::vector<int> numbers{0, 1};
    column.AppendNumbers(numbers.data(), numbers.size());
    column.resize(1); // a stopped fill
    column.MapNumbers({8, 9});
    EXPECT_EQ(Cells(column), std::vector<int>{6});
}

} // namespace
