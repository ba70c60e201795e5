/*
 * Checks that FillDataRuleBase, and BlockFill fed the same rows in blocks, give the same rule base
 * as describing and adding every cell in turn. "The same" means the same pool index in each cell,
 * and a value pool that matches entry by entry in text and reference count. MakeTable builds
 * seeded random tables, and FillCellByCell is the column-by-column reference that the fast fills
 * must match. Other tests cover missing values, signed zeros, constant columns and fills appended
 * to a base already filled. RecordingHost stops a fill at a chosen poll, after which every column
 * must be either whole or empty, with reference counts that still match the cells.
 */
#include "mining/fill_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "recording_host.h"
#include "table/data_file.h"

namespace {

// A table of `records` rows over the columns' contexts, values drawn from a
// few repeated numbers and from fresh ones, including the context ends and
// values outside them.
DataTable MakeTable(int records, const std::vector<CInterval>& contexts, std::mt19937& rng)
{
    const int columns = static_cast<int>(contexts.size());
    DataTable table;
    // The same shape is rebuilt by each caller that passes the table to FillDataRuleBase, so the
    // column and record counts must agree with it.
    DataShape shape{columns, records, 0, 1};
    AllocDataTable(table, shape);
    for (int c = 0; c < columns; ++c) {
        table.names[static_cast<std::size_t>(c)] = std::string(1, static_cast<char>('a' + c));
        const double low = contexts[static_cast<std::size_t>(c)].low;
        const double high = contexts[static_cast<std::size_t>(c)].high;
        // Fresh values reach a tenth of the context's width beyond each end, so some fall outside
        // it; for the context [0, 100] they span [-10, 110].
        std::uniform_real_distribution<double> any(low - 0.1 * (high - low),
                                                   high + 0.1 * (high - low));
        std::uniform_int_distribution<int> kind(0, 3);
        // For [0, 100] the repeated values are 0, 100, 0 and 50, so zero is drawn twice as often
        // as each end or the midpoint.
        const float repeated[] = {static_cast<float>(low), static_cast<float>(high), 0.0f,
                                  static_cast<float>((low + high) / 2)};
        for (int r = 0; r < records; ++r) {
            // About one draw in four (k == 0) takes a repeated value; the rest are fresh and
            // almost all distinct.
            const int k = kind(rng);
            table.rows[r][static_cast<std::size_t>(c)] =
                k == 0 ? repeated[rng() % 4] : static_cast<float>(any(rng));
        }
    }
    // Ranges are computed after every cell is written, so they cover the out-of-context values
    // too.
    ComputeColumnRanges(table, shape);
    return table;
}

// With 4 columns, columns 0 to 2 map to antecedents 0 to 2 and column 3 maps to the first
// succedent; the tests below rely on this mapping.
VariableIndex VariableOf(int column, int columns)
{
    return column < columns - 1 ? column : SuccedentIndex(0);
}

// Adds the table's records to base one cell at a time, a missing value as
// "undef", every other value described by its variable's settings.
void FillCellByCell(CRuleBase& base, const DataTable& table, int records, int range)
{
    const int columns = table.rows.columns();
    for (int c = 0; c < columns; ++c) {
        const VariableIndex v = VariableOf(c, columns);
        // The settings of each variable are assumed to be CLinguisticSettings, because
        // DescribeValue is called on them without a check.
        auto* settings = static_cast<CLinguisticSettings*>(base.GetSettings(v));
        for (int r = 0; r < records; ++r) {
            const float value = table.rows[r][static_cast<std::size_t>(c)];
            CLingTerm term;
            // A NaN of either sign is never described; it becomes the undefined atomic term with
            // no hedge.
            if (std::isnan(value)) {
                term.atomic = kAtomicUndef;
                term.hedge = kHedgeNone;
            } else {
                settings->DescribeValue(value, term, range);
            }
            std::string text;
            term.PrintAbbreviated(text);
            // Columns are added in order, and records in order within each column, so pool indices
            // are handed out in that order; the fast fills must reproduce this order exactly.
            base.GetVariable(v)->valueIndices.push_back(base.AddValue(text, v));
        }
    }
    // This runs once, after every column has been appended, just as the fast fill is compared
    // after its whole run.
    base.ResetRuleState();
}

// How many cells of base's complete columns hold each pool value.
std::vector<int> CellsPerValue(const CRuleBase& base)
{
    // Counts are indexed by pool position, so a pool value that no cell holds keeps a count of
    // zero.
    std::vector<int> cells(base.values.size(), 0);
    // Succedents are reached through the negative indices below zero and antecedents from zero up,
    // so every variable is counted exactly once.
    for (VariableIndex v = -base.GetSuccedentCount(); v < base.GetAntecedentCount(); ++v)
        for (int index : base.GetVariable(v)->valueIndices)
            ++cells[static_cast<std::size_t>(index)];
    return cells;
}

} // namespace

TEST(FillDataRuleBase, EqualsDescribingAndAddingEveryCellInTurn)
{
    const std::vector<CInterval> contexts = {{0.0, 100.0}, {-10.0, 10.0}, {2.0, 3.0}, {0.0, 1.0}};
    const int columns = static_cast<int>(contexts.size());
    // The seed is fixed, so every run sees the same four tables; all four draw from the same
    // generator in turn.
    std::mt19937 rng(99);
    // The large table's mostly distinct columns go by their steps after
    // their first records; the small ones describe every distinct value.
    for (const auto& [range, records] :
         {std::pair{0, 3000}, std::pair{1, 3000}, std::pair{2, 3000}, std::pair{2, 300000}}) {
        DataTable table = MakeTable(records, contexts, rng);
        const DataShape shape{columns, records, 0, 1};
        const CUniverse universe(contexts);
        // The fast and literal bases are built with identical arguments, so any difference can
        // only come from how they were filled.
        CRuleBase fast(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        ASSERT_TRUE(FillDataRuleBase(fast, table, shape, table.defaultRoles, range));

        // MakeTable writes no NaN, so this reference describes every cell without the undefined
        // case that FillCellByCell adds.
        CRuleBase literal(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        for (int c = 0; c < columns; ++c) {
            const VariableIndex v = c < columns - 1 ? c : SuccedentIndex(0);
            auto* settings = static_cast<CLinguisticSettings*>(literal.GetSettings(v));
            for (int r = 0; r < records; ++r) {
                CLingTerm term;
                settings->DescribeValue(table.rows[r][static_cast<std::size_t>(c)], term, range);
                std::string text;
                term.PrintAbbreviated(text);
                literal.GetVariable(v)->valueIndices.push_back(literal.AddValue(text, v));
            }
        }
        literal.ResetRuleState();

        // One rule per record is expected in a base that was empty before the fill.
        ASSERT_EQ(fast.GetRuleCount(), records);
        for (int c = 0; c < columns; ++c) {
            const VariableIndex v = c < columns - 1 ? c : SuccedentIndex(0);
            for (int r = 0; r < records; ++r) {
                // The trace message names the range, column and record of the first cell where the
                // two bases differ.
                ASSERT_EQ(fast.GetVariable(v)->valueIndices[r],
                          literal.GetVariable(v)->valueIndices[r])
                    << "range " << range << " column " << c << " record " << r;
            }
        }
        // Comparing the pools index by index checks the order in which values entered the pool,
        // not only which values are there.
        ASSERT_EQ(static_cast<int>(fast.values.size()), static_cast<int>(literal.values.size()));
        for (int p = 0; p < static_cast<int>(fast.values.size()); ++p) {
            EXPECT_EQ(fast.values[p]->text, literal.values[p]->text);
            EXPECT_EQ(fast.values[p]->refCount, literal.values[p]->refCount);
        }
    }
}

// Missing values, both zeros, a column of one expression only, and a second
// fill of the records in reverse order appended to the same base (its values
// are found in the pool, in another order than the column's own numbers).
TEST(FillDataRuleBase, SpecialValuesAndAppendingMatchCellByCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Column 0 has quiet NaNs of both signs, column 1 has both zeros, and column 2 holds one value
    // only.
    const std::vector<std::vector<float>> columnValues = {
        {nan, 5.0f, 5.0f, 95.0f, nan, 5.0f, 50.0f, 95.0f, -nan, 50.0f},
        {-0.0f, 0.0f, 0.5f, -0.0f, 0.0f, -0.5f, 0.5f, 1.0f, -1.0f, 0.0f},
        {2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f},
        {7.0f, 3.0f, 7.0f, 0.0f, 10.0f, 3.0f, 3.0f, 7.0f, 0.0f, 10.0f},
    };
    const std::vector<CInterval> contexts = {{0.0, 100.0}, {-1.0, 1.0}, {2.0, 3.0}, {0.0, 10.0}};
    const int columns = static_cast<int>(contexts.size());
    const int records = static_cast<int>(columnValues[0].size());
    const DataShape shape{columns, records, 0, 1};
    // The second table holds the same records in reverse order, so its values already exist in the
    // pool when it is appended, but in a different order.
    DataTable tables[2];
    for (int fill = 0; fill < 2; ++fill) {
        DataTable& table = tables[fill];
        AllocDataTable(table, shape);
        for (int c = 0; c < columns; ++c) {
            table.names[static_cast<std::size_t>(c)] = std::string(1, static_cast<char>('a' + c));
            for (int r = 0; r < records; ++r)
                table.rows[fill == 0 ? r : records - 1 - r][static_cast<std::size_t>(c)] =
                    columnValues[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
        }
        // Both tables get the same change to their last default role, and the bases are built from
        // the first table's roles.
        table.defaultRoles.back() = 1;
    }
    const DataTable& table = tables[0];
    const CUniverse universe(contexts);

    for (int range : {0, 2}) {
        CRuleBase fast(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        CRuleBase literal(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        // Each table is appended to the same two bases in turn: the first fill starts from an
        // empty pool, the second from one already filled.
        for (const DataTable& filled : tables) {
            ASSERT_TRUE(FillDataRuleBase(fast, filled, shape, filled.defaultRoles, range));
            FillCellByCell(literal, filled, records, range);
        }
        // Appending keeps the first fill's rules, so the count doubles to 20.
        ASSERT_EQ(fast.GetRuleCount(), 2 * records);
        for (int c = 0; c < columns; ++c) {
            const IndexColumn& got = fast.GetVariable(VariableOf(c, columns))->valueIndices;
            const IndexColumn& want = literal.GetVariable(VariableOf(c, columns))->valueIndices;
            for (int r = 0; r < 2 * records; ++r)
                ASSERT_EQ(got[r], want[r]) << "range " << range << " column " << c << " rule " << r;
        }
        ASSERT_EQ(static_cast<int>(fast.values.size()), static_cast<int>(literal.values.size()));
        for (int p = 0; p < static_cast<int>(fast.values.size()); ++p) {
            EXPECT_EQ(fast.values[p]->text, literal.values[p]->text) << "value " << p;
            EXPECT_EQ(fast.values[p]->refCount, literal.values[p]->refCount) << "value " << p;
        }

        // Record 0 of column 0 is NaN and record 8 is -NaN; both must print as undef.
        EXPECT_EQ(fast.GetCellText(0, 0), "undef");
        EXPECT_EQ(fast.GetCellText(0, 8), "undef");
        // Records 0 and 1 of column 1 hold -0.0 and 0.0 and must share one text.
        EXPECT_EQ(fast.GetCellText(1, 0), fast.GetCellText(1, 1)); // -0 and 0
        const int constant = fast.GetVariable(2)->valueIndices[0];
        for (int r = 0; r < 2 * records; ++r)
            ASSERT_EQ(fast.GetVariable(2)->valueIndices[r], constant);
        // The constant column puts its single value into all 20 cells, 10 from each fill.
        EXPECT_EQ(fast.values[constant]->refCount, 2 * records);
    }
}

// A fill stopped at any of its polls leaves only whole columns, each value
// referenced once per cell that holds it, and a base that can be taken
// apart variable by variable.
TEST(FillDataRuleBase, StoppedFillLeavesWholeColumns)
{
    const std::vector<CInterval> contexts = {{0.0, 100.0}, {-10.0, 10.0}, {2.0, 3.0}, {0.0, 1.0}};
    const int columns = static_cast<int>(contexts.size());
    const int records = 20000;
    std::mt19937 rng(7);
    DataTable table = MakeTable(records, contexts, rng);
    const DataShape shape{columns, records, 0, 1};
    const CUniverse universe(contexts);
    bool sawPartial = false;
    bool completed = false;
    // The poll at which the host stops rises by one each round, until a fill runs to the end
    // without being stopped.
    for (int stopAt = 0; !completed; ++stopAt) {
        // This bound ends the test instead of looping forever if the fill never completes.
        ASSERT_LT(stopAt, 10000);
        RecordingHost host;
        host.stopAfterPolls = stopAt;
        CRuleBase base(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        // Range 2 is used, so fills of these mostly distinct columns take the step-based route
        // checked in the first test.
        completed = FillDataRuleBase(base, table, shape, table.defaultRoles, 2, &host);
        int whole = 0;
        for (int c = 0; c < columns; ++c) {
            const auto size =
                static_cast<int>(base.GetVariable(VariableOf(c, columns))->valueIndices.size());
            // A column is either untouched or holds all 20000 records; a stop never leaves a
            // column partly filled.
            ASSERT_TRUE(size == 0 || size == records) << "stop " << stopAt << " column " << c;
            whole += size == records;
        }
        // Only a completed fill may leave every column whole.
        EXPECT_EQ(whole == columns, completed) << "stop " << stopAt;
        // At least one stop must fall between columns, leaving some columns whole and others
        // empty; otherwise the check above would never see a mixed base.
        sawPartial = sawPartial || (whole > 0 && whole < columns);
        // Reference counts must match the cells exactly, so a stopped fill must not leave
        // references behind from the column it abandoned.
        const std::vector<int> cells = CellsPerValue(base);
        for (int p = 0; p < static_cast<int>(base.values.size()); ++p)
            ASSERT_EQ(base.values[p]->refCount, cells[static_cast<std::size_t>(p)])
                << "stop " << stopAt << " value " << p;
        // Removing index 0 repeatedly shifts the remaining antecedents down until none are left;
        // the succedent is removed last.
        while (base.GetAntecedentCount() > 0)
            base.RemoveVariable(0);
        base.RemoveVariable(SuccedentIndex(0));
    }
    EXPECT_TRUE(sawPartial);
}

// Blocks of any sizes, the lookups of the columns carried from one to the
// next, fill the base as one fill of the whole table; a fill stopped in any
// block, or dropped before it finishes, leaves the columns empty.
TEST(BlockFill, BlocksFillAsTheWholeTableDoes)
{
    const std::vector<CInterval> contexts = {{0.0, 100.0}, {-10.0, 10.0}, {2.0, 3.0}};
    const int columns = static_cast<int>(contexts.size());
    const int records = 4000;
    std::mt19937 rng(5);
    DataTable table = MakeTable(records, contexts, rng);
    const DataShape shape{columns, records, 0, 1};
    const CUniverse universe(contexts);
    // The reference is a single fill of the whole table at range 2, the same range each block fill
    // uses.
    CRuleBase whole(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
    ASSERT_TRUE(FillDataRuleBase(whole, table, shape, table.defaultRoles, 2));

    // Block sizes cycle through these; a stop is asked at the given poll.
    struct Run {
        std::vector<int> sizes;
        int stopAfterPolls;
        bool finish;
    };
    // The second run cycles blocks of 1, 7, 0 and 500 records, so it includes empty blocks. The
    // fourth run stops at poll 5. The fifth never calls Finish.
    const std::vector<Run> runs = {
        {{records}, -1, true}, {{1, 7, 0, 500}, -1, true}, {{333}, -1, true},
        {{100}, 5, true},      {{100}, -1, false},
    };
    for (const Run& run : runs) {
        // The trace is the number of sizes times 1000 plus the first size, for example 4001 for
        // {1, 7, 0, 500}; the last two runs both show 1100.
        SCOPED_TRACE(run.sizes.size() * 1000 + run.sizes[0]);
        RecordingHost host;
        host.stopAfterPolls = run.stopAfterPolls;
        CRuleBase base(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        bool complete = true;
        {
            // The fill lives only inside these braces, so it is destroyed before the columns are
            // checked; this is how a fill that was dropped unfinished is observed.
            BlockFill fill(base, columns, table.defaultRoles, 2);
            fill.Reserve(100);
            DataRows rows;
            for (int first = 0, i = 0; first < records && complete; ++i) {
                // The last block is cut to the records left: with blocks of 333, 12 blocks cover
                // 3996 records and a 13th block takes the last 4.
                const int size = std::min(run.sizes[i % run.sizes.size()], records - first);
                rows.Reshape(size, columns);
                for (int r = 0; r < size; ++r)
                    std::copy_n(table.rows[first + r].data(), columns, rows[r].data());
                // The stop callback polls the host; a false result ends the loop with the
                // remaining blocks never added.
                complete = fill.Add(rows, [&host] { return host.StopRequested(); });
                first += size;
            }
            // Short-circuiting means Finish is never called after a stop or when finish is false,
            // so the fill is dropped unfinished.
            complete = complete && run.finish && fill.Finish(&host);
        }
        // Only the runs with no stop that also finish may complete; all three such runs must
        // complete.
        EXPECT_EQ(complete, run.stopAfterPolls < 0 && run.finish);
        for (int c = 0; c < columns; ++c) {
            const IndexColumn& got = base.GetVariable(VariableOf(c, columns))->valueIndices;
            const IndexColumn& want = whole.GetVariable(VariableOf(c, columns))->valueIndices;
            if (!complete) {
                EXPECT_TRUE(got.empty()) << "column " << c;
                continue;
            }
            ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end()))
                << "column " << c;
        }
        // An incomplete run has no pool to compare, since its columns were checked to be empty.
        if (!complete)
            continue;
        ASSERT_EQ(static_cast<int>(base.values.size()), static_cast<int>(whole.values.size()));
        for (int p = 0; p < static_cast<int>(base.values.size()); ++p) {
            EXPECT_EQ(base.values[p]->text, whole.values[p]->text);
            EXPECT_EQ(base.values[p]->refCount, whole.values[p]->refCount);
        }
    }
}

// Columns of many distinct values are labelled by the steps between their
// expressions rather than value by value: the base must still equal the
// cell-by-cell one, for the whole table and for blocks, with missing
// values, both zeros and values beyond the context among the later records.
TEST(FillDataRuleBase, ColumnsOfManyValuesMatchCellByCell)
{
    // The third context is very narrow and the fourth lies at large magnitudes, which strains how
    // the steps between expressions are found.
    const std::vector<CInterval> contexts = {
        {0.0, 100.0}, {-10.0, 10.0}, {1.0e-3, 2.0e-3}, {16777216.0, 16777230.0}};
    const int columns = static_cast<int>(contexts.size());
    const int records = 40000;
    std::mt19937 rng(7);
    DataTable table = MakeTable(records, contexts, rng);
    // The specials are NaN, both zeros, the largest float, a large negative value and the smallest
    // denormal.
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              -0.0f,
                              0.0f,
                              std::numeric_limits<float>::max(),
                              -1.0e30f,
                              std::numeric_limits<float>::denorm_min()};
    // Specials go only into the second half, every 97th record, from row 20000 on. Each column in
    // a row gets a different special, because the index adds the column to the row.
    for (int r = records / 2; r < records; r += 97)
        for (int c = 0; c < columns; ++c)
            table.rows[r][static_cast<std::size_t>(c)] = specials[(r + c) % 6];
    const DataShape shape{columns, records, 0, 1};
    const CUniverse universe(contexts);
    for (int range : {0, 1, 2}) {
        SCOPED_TRACE(range);
        CRuleBase literal(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        FillCellByCell(literal, table, records, range);
        CRuleBase whole(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        ASSERT_TRUE(FillDataRuleBase(whole, table, shape, table.defaultRoles, range));
        CRuleBase blocks(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        {
            BlockFill fill(blocks, columns, table.defaultRoles, range);
            DataRows rows;
            // The 40000 records arrive as five blocks of 7000 and a last block of 5000.
            for (int first = 0; first < records; first += 7000) {
                const int size = std::min(7000, records - first);
                rows.Reshape(size, columns);
                for (int r = 0; r < size; ++r)
                    std::copy_n(table.rows[first + r].data(), columns, rows[r].data());
                // The callback never asks for a stop, so every Add must succeed.
                ASSERT_TRUE(fill.Add(rows, [] { return false; }));
            }
            // Finish is given no host, so it must work without one.
            ASSERT_TRUE(fill.Finish(nullptr));
        }
        // Both fast bases are held to the same cell-by-cell reference.
        for (const CRuleBase* filled : {&whole, &blocks}) {
            for (int c = 0; c < columns; ++c) {
                const IndexColumn& got = filled->GetVariable(VariableOf(c, columns))->valueIndices;
                const IndexColumn& want = literal.GetVariable(VariableOf(c, columns))->valueIndices;
                ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end()))
                    << "column " << c;
            }
            ASSERT_EQ(filled->values.size(), literal.values.size());
            for (std::size_t p = 0; p < literal.values.size(); ++p) {
                EXPECT_EQ(filled->values[p]->text, literal.values[p]->text);
                EXPECT_EQ(filled->values[p]->refCount, literal.values[p]->refCount);
            }
        }
    }
}
