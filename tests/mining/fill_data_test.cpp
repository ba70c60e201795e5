#include "mining/fill_data.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "table/data_file.h"

namespace {

// A table of `records` rows over the columns' contexts, values drawn from a
// few repeated numbers and from fresh ones, including the context ends and
// values outside them.
DataTable MakeTable(int records, const std::vector<CInterval>& contexts, std::mt19937& rng)
{
    const int columns = static_cast<int>(contexts.size());
    DataTable table;
    DataShape shape{columns, records, 0, 1};
    AllocDataTable(table, shape);
    for (int c = 0; c < columns; ++c) {
        table.names[static_cast<std::size_t>(c)] = std::string(1, static_cast<char>('a' + c));
        const double low = contexts[static_cast<std::size_t>(c)].low;
        const double high = contexts[static_cast<std::size_t>(c)].high;
        std::uniform_real_distribution<double> any(low - 0.1 * (high - low),
                                                   high + 0.1 * (high - low));
        std::uniform_int_distribution<int> kind(0, 3);
        const float repeated[] = {static_cast<float>(low), static_cast<float>(high), 0.0f,
                                  static_cast<float>((low + high) / 2)};
        for (int r = 0; r < records; ++r) {
            const int k = kind(rng);
            table.rows[r][static_cast<std::size_t>(c)] =
                k == 0 ? repeated[rng() % 4] : static_cast<float>(any(rng));
        }
    }
    ComputeColumnRanges(table, shape);
    return table;
}

} // namespace

TEST(FillDataRuleBase, EqualsDescribingAndAddingEveryCellInTurn)
{
    const std::vector<CInterval> contexts = {{0.0, 100.0}, {-10.0, 10.0}, {2.0, 3.0}, {0.0, 1.0}};
    const int columns = static_cast<int>(contexts.size());
    std::mt19937 rng(99);
    for (int range : {0, 1, 2}) {
        const int records = 3000;
        DataTable table = MakeTable(records, contexts, rng);
        const DataShape shape{columns, records, 0, 1};
        const CUniverse universe(contexts);
        CRuleBase fast(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        ASSERT_TRUE(FillDataRuleBase(fast, table, shape, table.defaultRoles, range));

        CRuleBase literal(columns - 1, 1, table.names, table.defaultRoles, universe, 301);
        for (int c = 0; c < columns; ++c) {
            const VariableIndex v = c < columns - 1 ? c : SuccedentIndex(0);
            auto* settings = static_cast<CLinguisticSettings*>(literal.GetSettings(v));
            for (int r = 0; r < records; ++r) {
                CLingTerm term;
                settings->DescribeValue(table.rows[r][static_cast<std::size_t>(c)], term, range);
                std::string text;
                term.PrintAbbreviated(text);
                literal.GetVariable(v)->valueIndices.Add(literal.AddValue(text, v));
            }
        }
        literal.ResetRuleState();

        ASSERT_EQ(fast.GetRuleCount(), records);
        for (int c = 0; c < columns; ++c) {
            const VariableIndex v = c < columns - 1 ? c : SuccedentIndex(0);
            for (int r = 0; r < records; ++r) {
                ASSERT_EQ(fast.GetVariable(v)->valueIndices[r],
                          literal.GetVariable(v)->valueIndices[r])
                    << "range " << range << " column " << c << " record " << r;
            }
        }
        ASSERT_EQ(fast.values.GetSize(), literal.values.GetSize());
        for (int p = 0; p < fast.values.GetSize(); ++p) {
            EXPECT_EQ(fast.values[p]->text, literal.values[p]->text);
            EXPECT_EQ(fast.values[p]->refCount, literal.values[p]->refCount);
        }
    }
}
