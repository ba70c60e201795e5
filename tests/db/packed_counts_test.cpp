#include "db/packed_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mining/label_intervals.h"

namespace {

struct Shape {
    int columns;
    int parts;
    int range;
};

// Values on a coarse grid (keys repeat), a few outside the context and a few
// missing.
std::vector<std::vector<double>> Columns(int width, int records, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grid(-30, 1030);
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(width));
    for (auto& column : columns)
        for (int r = 0; r < records; ++r)
            column.push_back(r % 97 == 5 ? std::nan("") : grid(random) / 10.0);
    return columns;
}

// What a table's full-length hypotheses say: the four-fold tables, their
// records and their labels as texts.
std::vector<std::string> Hypotheses(const CountTable& table)
{
    std::vector<std::string> out;
    for (const CountedHypothesis& h : FullHypotheses(table)) {
        std::string line = std::to_string(h.table.representative) + ":" +
                           std::to_string(h.table.a) + "," + std::to_string(h.table.b) + "," +
                           std::to_string(h.table.c) + "," + std::to_string(h.table.d);
        for (std::size_t v = 0; v < h.codes.size(); ++v)
            line += " " + table.Labels(static_cast<int>(v))[h.codes[v]];
        out.push_back(line);
    }
    return out;
}

class PackedCountsOfParts : public ::testing::TestWithParam<Shape> {};

// Parts counted apart under packed keys and merged give the table the
// text-labelled counting of the whole gives: counts, first records, labels.
TEST_P(PackedCountsOfParts, MergeToTheCountsOfTheWhole)
{
    const Shape shape = GetParam();
    const int records = 2000;
    const auto columns = Columns(shape.columns, records, 7u + static_cast<unsigned>(shape.parts));
    std::vector<std::string> names;
    std::vector<float> low;
    std::vector<float> high;
    std::vector<int> order;
    for (int c = 0; c < shape.columns; ++c) {
        names.push_back("v" + std::to_string(c));
        low.push_back(0.0f);
        high.push_back(100.0f);
        order.push_back(c);
    }
    const auto labellings = LabelTableColumns(names, low, high, order, shape.range);
    ASSERT_TRUE(labellings);
    std::vector<const ColumnLabelling*> labellingOf;
    std::vector<std::vector<std::string>> labels;
    std::vector<std::unique_ptr<VariableLabels>> texts;
    std::vector<const VariableLabels*> textOf;
    for (const ColumnLabelling& l : *labellings) {
        labellingOf.push_back(&l);
        labels.push_back(l.labels);
        texts.push_back(std::make_unique<VariableLabels>(0.0, 100.0, shape.range));
        textOf.push_back(texts.back().get());
    }
    const std::vector<std::string> antecedents(names.begin(), names.end() - 1);
    const std::vector<std::string> succedents{names.back()};

    CountTable whole(antecedents, succedents);
    std::vector<const double*> all;
    for (const auto& column : columns)
        all.push_back(column.data());
    LeftOut wholeLeftOut;
    ASSERT_TRUE(CountColumns(whole, all, records, textOf, 0, wholeLeftOut));

    std::vector<PackedCounts> parts(static_cast<std::size_t>(shape.parts));
    std::int64_t kept = 0;
    std::int64_t leftOut = 0;
    for (int p = 0; p < shape.parts; ++p) {
        const int from = records * p / shape.parts;
        const int to = records * (p + 1) / shape.parts;
        std::vector<const double*> slice;
        for (const auto& column : columns)
            slice.push_back(column.data() + from);
        LeftOut partLeftOut;
        ASSERT_TRUE(CountPacked(slice, static_cast<std::size_t>(to - from), labellingOf, kept,
                                parts[static_cast<std::size_t>(p)], partLeftOut));
        kept += (to - from) - partLeftOut.records;
        leftOut += partLeftOut.records;
    }
    EXPECT_EQ(leftOut, wholeLeftOut.records);
    std::vector<PackedView> views;
    for (const PackedCounts& p : parts)
        views.push_back({p.words, p.keys, p.counts, p.firsts});
    const PackedCounts merged = MergePacked(views);
    const CountTable table = UnpackCounts({merged.words, merged.keys, merged.counts, merged.firsts},
                                          antecedents, succedents, labels, kept);
    EXPECT_EQ(table.records, whole.records);
    EXPECT_EQ(table.Rows(), whole.Rows());
    EXPECT_EQ(Hypotheses(table), Hypotheses(whole));
}

// Few columns (keys repeat, one word) and many columns of many labels (keys
// of two words).
INSTANTIATE_TEST_SUITE_P(Shapes, PackedCountsOfParts,
                         ::testing::Values(Shape{3, 1, 2}, Shape{3, 3, 0}, Shape{3, 8, 2},
                                           Shape{12, 1, 2}, Shape{12, 3, 2}, Shape{12, 8, 1}));

TEST(CodePacking, KeepsEveryCodeOfColumnsSpreadOverWords)
{
    // 6 bits each: ten fit one word, the eleventh starts the second.
    const std::vector<std::size_t> labelCounts(11, 41);
    const CodePacking packing(labelCounts);
    EXPECT_EQ(packing.Words(), 2);
    std::vector<std::uint16_t> codes;
    for (std::uint16_t c = 0; c < 11; ++c)
        codes.push_back(static_cast<std::uint16_t>(40 - 3 * c));
    std::uint64_t key[2];
    packing.Pack(codes, key);
    std::vector<std::uint16_t> back(codes.size());
    packing.Unpack(key, back);
    EXPECT_EQ(back, codes);
}

TEST(UnpackCounts, RefusesRowsOutOfOrderAndUnknownLabels)
{
    const std::vector<std::vector<std::string>> labels{{"sm", "bi"}, {"sm", "me", "bi"}};
    // Two bits per column: x in bits 0-1, y in bits 2-3.
    const std::vector<std::int64_t> counts{1, 1};
    const std::vector<std::int64_t> firsts{0, 1};
    const std::vector<std::uint64_t> descending{0b0101, 0b0001};
    EXPECT_THROW(UnpackCounts({1, descending, counts, firsts}, {"x"}, {"y"}, labels, 2),
                 CountTableError);
    const std::vector<std::uint64_t> unknownLabel{0b0001, 0b0011};
    EXPECT_THROW(UnpackCounts({1, unknownLabel, counts, firsts}, {"x"}, {"y"}, labels, 2),
                 CountTableError);
    const std::vector<std::uint64_t> good{0b0001, 0b1001};
    const CountTable table = UnpackCounts({1, good, counts, firsts}, {"x"}, {"y"}, labels, 2);
    ASSERT_EQ(table.Rows(), 2u);
    EXPECT_EQ(table.Labels(1)[table.RowCodes(1)[1]], "bi");
}

} // namespace
