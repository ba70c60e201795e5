#include "mining/count_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzzy/rule_base.h"
#include "mining/mining_run.h"
#include "recording_host.h"
#include "table/data_file.h"

namespace {

const std::filesystem::path kSource = LINGMINE_SOURCE_DIR;

struct Example {
    const char* data;
    const char* variables;
};

// What a run tells its host, for comparing two routes of one run.
struct Outcome {
    std::vector<std::string> lines;
    std::vector<std::string> rules;
    std::vector<std::tuple<int, int, int, int, int>> counts;
    bool completed = false;
};

MiningParams ExampleParams(const Example& example, int quantifier, const std::string& maxLength)
{
    MiningParams params;
    params.varPath = (kSource / example.variables).string();
    params.quantifierIndex = quantifier;
    params.rText = "0.01";
    params.gammaText = "0.3";
    params.maxLengthText = maxLength;
    return params;
}

// One run on the example's table handed over in memory (nothing is written
// beside the data), with the given route.
Outcome RunExample(const MiningParams& params, const Example& example, RunInput input)
{
    DataTable table;
    DataShape shape;
    EXPECT_EQ(LoadDataTable((kSource / example.data).string(), table, shape), DataLoad::Ok);
    input.table = &table;
    RecordingHost host;
    host.params = params;
    Outcome outcome;
    outcome.completed = RunMining(host, input);
    outcome.lines = host.lines;
    if (host.associations)
        for (int i = 0; i < host.associations->GetRuleCount(); ++i)
            outcome.rules.push_back(host.associations->GetRuleText(i));
    for (const AssociationCounts& c : host.counts)
        outcome.counts.emplace_back(c.a, c.b, c.c, c.d, c.number);
    return outcome;
}

void ExpectSame(const Outcome& expected, const Outcome& actual)
{
    EXPECT_EQ(expected.completed, actual.completed);
    EXPECT_EQ(expected.lines, actual.lines);
    EXPECT_EQ(expected.rules, actual.rules);
    EXPECT_EQ(expected.counts, actual.counts);
}

// The count table of records [first, first + count) of a loaded table,
// labelled value by value with the run's contexts: the way a producer
// outside the run (a partition of a cluster, say) makes one.
CountTable CountPart(const DataTable& table, const std::vector<int>& roles, int rangeCode,
                     int first, int count)
{
    std::vector<std::string> antecedents;
    std::vector<std::string> succedents;
    std::vector<int> order;
    for (int pass = 1; pass <= 2; ++pass)
        for (std::size_t c = 0; c < roles.size(); ++c)
            if (roles[c] == pass) {
                (pass == 1 ? antecedents : succedents).push_back(table.names[c]);
                order.push_back(static_cast<int>(c));
            }
    CountTable part(antecedents, succedents);
    std::vector<std::unique_ptr<VariableLabels>> labels;
    for (const int c : order)
        labels.push_back(std::make_unique<VariableLabels>(table.low[static_cast<std::size_t>(c)],
                                                          table.high[static_cast<std::size_t>(c)],
                                                          rangeCode));
    std::vector<std::vector<double>> values(order.size());
    for (std::size_t v = 0; v < order.size(); ++v)
        for (int r = first; r < first + count; ++r)
            values[v].push_back(table.rows[r][static_cast<std::size_t>(order[v])]);
    std::vector<const double*> columns;
    std::vector<const VariableLabels*> labelsOf;
    for (std::size_t v = 0; v < order.size(); ++v) {
        columns.push_back(values[v].data());
        labelsOf.push_back(labels[v].get());
    }
    LeftOut leftOut;
    EXPECT_TRUE(
        CountColumns(part, columns, static_cast<std::size_t>(count), labelsOf, first, leftOut));
    EXPECT_EQ(leftOut.records, 0);
    return part;
}

const Example kExamples[] = {
    {"examples/cars.dat", "examples/cars.var"},
    {"examples/seattle.dat", "examples/seattle.var"},
    {"tests/mining/data/small.dat", "tests/mining/data/small.var"},
};

} // namespace

// Every quantifier and condition length: the route through the count table
// reports, places and counts exactly as the direct counting.
TEST(CountTable, RunThroughTheTableMatchesTheDirectCounting)
{
    for (const Example& example : kExamples)
        for (int quantifier = 0; quantifier < 3; ++quantifier)
            for (const char* maxLength : {"", "1", "2", "3"}) {
                SCOPED_TRACE(std::string(example.data) + " q" + std::to_string(quantifier) +
                             " K=" + maxLength);
                const MiningParams params = ExampleParams(example, quantifier, maxLength);
                ExpectSame(RunExample(params, example, {}),
                           RunExample(params, example, RunInput{nullptr, true, {}}));
            }
}

// Counts made in parts elsewhere, shipped as bytes and merged in any order,
// give the run of the whole table.
TEST(CountTable, PartsCountedApartAndMergedMatchTheWholeRun)
{
    const Example example = kExamples[0];
    for (const char* maxLength : {"", "2"})
        for (int parts : {1, 3, 8}) {
            SCOPED_TRACE(std::string("K=") + maxLength + " parts " + std::to_string(parts));
            const MiningParams params = ExampleParams(example, 0, maxLength);
            RunInput input;
            input.count = [&](MiningHost&, const DataTable& contexts, const std::vector<int>& roles,
                              CountTable& counts) {
                DataTable full;
                DataShape shape;
                EXPECT_EQ(LoadDataTable((kSource / example.data).string(), full, shape),
                          DataLoad::Ok);
                full.low = contexts.low;
                full.high = contexts.high;
                const int records = shape.records;
                std::vector<std::string> shipped;
                for (int p = 0; p < parts; ++p) {
                    const int from = records * p / parts;
                    const int to = records * (p + 1) / parts;
                    shipped.push_back(CountPart(full, roles, 2, from, to - from).Serialise());
                }
                // The last part first: the first occurrences still win.
                counts = CountTable::Deserialise(shipped.back());
                for (int p = parts - 2; p >= 0; --p)
                    counts.Merge(CountTable::Deserialise(shipped[static_cast<std::size_t>(p)]));
                return true;
            };
            DataTable header;
            DataShape shape;
            ASSERT_EQ(LoadDataTable((kSource / example.data).string(), header, shape),
                      DataLoad::Ok);
            header.rows.Clear();
            input.table = &header;
            RecordingHost host;
            host.params = params;
            ASSERT_TRUE(RunMining(host, input));
            EXPECT_EQ(RunExample(params, example, {}).lines, host.lines);
        }
}

// A producer may hand the rows of each condition set itself (as a database
// grouping by sets does) instead of the full rows.
TEST(CountTable, RowsGroupedBySetsGiveTheSameHypotheses)
{
    CountTable full({"x", "y"}, {"z"});
    const std::vector<std::vector<std::uint16_t>> records = {{0, 0, 0}, {0, 1, 0}, {1, 1, 1},
                                                             {0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t v = 0; v < 3; ++v)
            full.Code(static_cast<int>(v), records[r][v] == 0 ? "sm" : "bi");
        full.Add(records[r], 1, static_cast<std::int64_t>(r));
    }
    full.records = static_cast<std::int64_t>(records.size());
    CountTable grouped = full; // the full rows are the group of {x, y}
    for (int keep = 0; keep < 2; ++keep)
        for (std::size_t r = 0; r < records.size(); ++r) {
            std::vector<std::uint16_t> codes = records[r];
            codes[static_cast<std::size_t>(1 - keep)] = kAbsentLabel;
            grouped.Add(codes, 1, static_cast<std::int64_t>(r));
        }
    std::vector<CountedHypothesis> fromFull;
    std::vector<CountedHypothesis> fromGroups;
    long long n1 = 0;
    long long n2 = 0;
    ASSERT_TRUE(ConditionHypotheses(full, 2, 1, fromFull, n1));
    ASSERT_TRUE(ConditionHypotheses(grouped, 2, 1, fromGroups, n2));
    EXPECT_EQ(n1, n2);
    ASSERT_EQ(fromFull.size(), fromGroups.size());
    for (std::size_t i = 0; i < fromFull.size(); ++i) {
        EXPECT_EQ(fromFull[i].codes, fromGroups[i].codes);
        const FourFoldTable& x = fromFull[i].table;
        const FourFoldTable& y = fromGroups[i].table;
        EXPECT_EQ(std::tie(x.representative, x.a, x.b, x.c, x.d),
                  std::tie(y.representative, y.a, y.b, y.c, y.d));
    }
    // x = sm holds in records 0, 1, 3 and 5; with z = sm in 0, 1 and 5.
    const FourFoldTable& first = fromFull.front().table;
    EXPECT_EQ(std::make_tuple(first.representative, first.a, first.b, first.c, first.d),
              std::make_tuple(0, 3, 1, 1, 1));
}

TEST(CountTable, RefusesDamagedBytesAndForeignTables)
{
    CountTable table({"x"}, {"y"});
    const std::uint16_t codes[] = {table.Code(0, "sm"), table.Code(1, "bi")};
    table.Add(codes, 4, 2);
    table.records = 4;
    const std::string bytes = table.Serialise();
    EXPECT_EQ(CountTable::Deserialise(bytes).Serialise(), bytes);
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(CountTable::Deserialise(bytes.substr(0, cut)), CountTableError) << cut;
    EXPECT_THROW(CountTable::Deserialise(bytes + "x"), CountTableError);
    std::string unknownLabel = bytes;
    unknownLabel[bytes.size() - 18] = 7; // the row's first code
    EXPECT_THROW(CountTable::Deserialise(unknownLabel), CountTableError);
    CountTable other({"x"}, {"z"});
    EXPECT_THROW(table.Merge(other), CountTableError);
}

// The labels themselves are checked against the run by the merged parts
// above; here the ends of a context and a missing value.
TEST(VariableLabels, TellTheEndsApartAndReadMissingValuesAsUndef)
{
    const VariableLabels labels(2.0, 10.0, 2);
    EXPECT_NE(labels.Text(2.0), labels.Text(10.0));
    EXPECT_EQ(labels.Text(std::nan("")), "undef");
    EXPECT_THROW(VariableLabels(3.0, 3.0, 2), std::invalid_argument);
}

// A record with a missing value is left out and the records after it close
// up, as the run leaves such records out before numbering them.
TEST(CountTable, ColumnsWithMissingValuesLeaveTheirRecordsOut)
{
    const double nan = std::nan("");
    const std::vector<double> x = {1.0, nan, 9.0, 1.0};
    const std::vector<double> y = {5.0, 5.0, nan, 5.0};
    const VariableLabels labels(0.0, 10.0, 2);
    const double* columns[] = {x.data(), y.data()};
    const VariableLabels* labelsOf[] = {&labels, &labels};
    CountTable table({"x"}, {"y"});
    LeftOut leftOut;
    ASSERT_TRUE(CountColumns(table, columns, x.size(), labelsOf, 100, leftOut));
    EXPECT_EQ(leftOut.records, 2);
    EXPECT_EQ(leftOut.missing, (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(table.records, 2);
    ASSERT_EQ(table.Rows(), 1u);
    EXPECT_EQ(table.RowCount(0), 2);
    EXPECT_EQ(table.RowFirst(0), 100);
}
