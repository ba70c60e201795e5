#include "mining/association_counting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mining/condition_sets.h"
#include "recording_host.h"
#include "test_bases.h"

namespace {

// The hypotheses of every set by definition: the records projected onto the
// set's antecedents and the succedents, counted pairwise; a set longer than
// one only when each subset one shorter was taken and has a condition that
// holds in minSupport records.
std::vector<ConditionSet> LiteralSets(CRuleBase& rules, int maxLength, int minSupport)
{
    const int antecedents = rules.GetAntecedentCount();
    const int succedents = rules.GetSuccedentCount();
    std::vector<ConditionSet> result;
    std::vector<std::pair<std::vector<int>, bool>> previous;
    for (int length = 1; length <= maxLength; ++length) {
        std::vector<std::pair<std::vector<int>, bool>> current;
        // Sets by their bit masks, in lexicographic order of positions.
        std::vector<std::vector<int>> sets;
        for (int mask = 1; mask < (1 << antecedents); ++mask) {
            std::vector<int> set;
            for (int v = 0; v < antecedents; ++v) {
                if (mask & (1 << v))
                    set.push_back(v);
            }
            if (static_cast<int>(set.size()) == length)
                sets.push_back(set);
        }
        std::sort(sets.begin(), sets.end());
        for (const std::vector<int>& set : sets) {
            bool take = true;
            for (std::size_t drop = 0; length > 1 && drop < set.size(); ++drop) {
                std::vector<int> subset = set;
                subset.erase(subset.begin() + static_cast<long>(drop));
                bool found = false;
                for (const auto& [s, supported] : previous)
                    found = found || (s == subset && supported);
                take = take && found;
            }
            if (!take)
                continue;
            std::vector<int> roles(static_cast<std::size_t>(antecedents + succedents), 0);
            for (int v : set)
                roles[static_cast<std::size_t>(v)] = 1;
            for (int s = 0; s < succedents; ++s)
                roles[static_cast<std::size_t>(antecedents + s)] = 2;
            std::unique_ptr<CRuleBase> projected = rules.Project({}, roles);
            ConditionSet counted{set, LiteralTables(*projected)};
            bool supported = false;
            for (const FourFoldTable& t : counted.tables)
                supported = supported || t.a + t.b >= minSupport;
            current.emplace_back(set, supported);
            result.push_back(counted);
        }
        previous = current;
    }
    return result;
}

bool SameSets(const std::vector<ConditionSet>& x, const std::vector<ConditionSet>& y)
{
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].antecedents != y[i].antecedents || !SameTables(x[i].tables, y[i].tables))
            return false;
    }
    return true;
}

} // namespace

TEST(CountFourFoldTables, MatchesThePairwiseCountingOnRandomTables)
{
    // Texts that read as the same term ("small" and "sm"), zero forms compared
    // by their characters, and a text that is no term at all.
    const std::vector<std::string> vocabulary = {"sm",         "ex sm", "ml sm",   "me",    "ml me",
                                                 "bi",         "vr bi", "ze",      "ro ze", "small",
                                                 "very small", "ve sm", "nonsense"};
    struct Shape {
        int antecedents, succedents, rules, textsPerVariable;
    };
    // Few distinct combinations (heavy repetition) and many; rules whose key
    // and record number do not share one word; too many variables to pack a
    // rule part into one number.
    const Shape shapes[] = {{2, 1, 200, 2},  {3, 1, 150, 3},   {1, 2, 120, 4}, {3, 2, 150, 13},
                            {4, 1, 200, 13}, {17, 1, 200, 13}, {20, 1, 60, 13}};
    std::mt19937 rng(12345);
    int sortedCounts = 0;
    for (const Shape& s : shapes) {
        for (int round = 0; round < 3; ++round) {
            std::vector<std::vector<std::string>> rows;
            std::uniform_int_distribution<int> pick(0, s.textsPerVariable - 1);
            std::uniform_int_distribution<int> offset(0, 12);
            std::vector<int> start;
            for (int v = 0; v < s.antecedents + s.succedents; ++v)
                start.push_back(offset(rng));
            for (int r = 0; r < s.rules; ++r) {
                std::vector<std::string> row;
                // The last round also draws the text that is no term.
                const std::size_t words = round == 2 ? vocabulary.size() : vocabulary.size() - 1;
                for (int v = 0; v < s.antecedents + s.succedents; ++v)
                    row.push_back(vocabulary[(start[v] + pick(rng)) % words]);
                rows.push_back(row);
            }
            auto base = MakeBase(s.antecedents, s.succedents, rows);
            const std::vector<FourFoldTable> literal = LiteralTables(*base);
            std::vector<FourFoldTable> fast;
            ASSERT_TRUE(CountFourFoldTables(*base, fast));
            EXPECT_TRUE(SameTables(fast, literal))
                << "shape " << s.antecedents << "+" << s.succedents << " round " << round;
            for (const FourFoldTable& t : fast)
                EXPECT_EQ(t.a + t.b + t.c + t.d, s.rules);

            // Sorting on the digits, all tables kept and only some.
            const TableFilter repeated = [](const FourFoldTable& t) { return t.a > 1; };
            std::vector<FourFoldTable> wanted;
            for (const FourFoldTable& t : literal)
                if (repeated(t))
                    wanted.push_back(t);
            for (const TableFilter& keep : {TableFilter(), repeated}) {
                std::vector<FourFoldTable> sorted;
                int counted = 0;
                bool stopped = true;
                if (!CountPassingRuleTables(*base, sorted, counted, nullptr, stopped, keep))
                    continue;
                ++sortedCounts;
                EXPECT_FALSE(stopped);
                EXPECT_EQ(counted, static_cast<int>(literal.size()));
                EXPECT_TRUE(SameTables(sorted, keep ? wanted : literal))
                    << "sorted, shape " << s.antecedents << "+" << s.succedents << " round "
                    << round;
            }
        }
    }
    EXPECT_GT(sortedCounts, 0);
}

TEST(CountPassingRuleTables, AStopAtAnyPollEndsIt)
{
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> labels = {"sm", "me", "bi", "ve sm", "ex bi"};
    for (int r = 0; r < 20000; ++r)
        rows.push_back({labels[r % 5], labels[r / 7 % 5], labels[r / 31 % 5], labels[r / 3 % 5]});
    auto base = MakeBase(3, 1, rows);
    int polls = 0;
    for (int stopAfter = 0;; ++stopAfter) {
        RecordingHost host;
        host.stopAfterPolls = stopAfter;
        std::vector<FourFoldTable> tables;
        int counted = 0;
        bool stopped = false;
        ASSERT_TRUE(CountPassingRuleTables(*base, tables, counted, &host, stopped, {}));
        if (!stopped) {
            EXPECT_TRUE(SameTables(tables, LiteralTables(*base)));
            break;
        }
        ++polls;
    }
    EXPECT_GE(polls, 4); // the sorting's passes, the parts' columns and the walk
}

TEST(CountFourFoldTables, IgnoresCharactersThatDoNotChangeTheTerm)
{
    // "small" and "sm" are one term; the second rule repeats the first.
    auto base = MakeBase(1, 1, {{"small", "bi"}, {"sm", "bi"}, {"sm", "me"}});
    std::vector<FourFoldTable> tables;
    ASSERT_TRUE(CountFourFoldTables(*base, tables));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].representative, 0);
    EXPECT_EQ(tables[0].a, 2);
    EXPECT_EQ(tables[0].b, 1);
    EXPECT_EQ(tables[1].representative, 2);
    EXPECT_EQ(tables[1].b, 2);
}

TEST(CountConditionSets, MatchesTheDefinitionWithAnyNumberOfThreads)
{
    const std::vector<std::string> vocabulary = {"sm", "ex sm", "ml sm", "me",    "ml me",
                                                 "bi", "vr bi", "ze",    "small", "nonsense"};
    struct Shape {
        int antecedents, succedents, rules, texts, maxLength, minSupport;
    };
    // Every set counted; sets pruned by a high support; many labels, which
    // leave the flat counting for the general one; a text that is no term.
    const Shape shapes[] = {{3, 1, 120, 3, 3, 1}, {4, 1, 150, 4, 2, 1}, {4, 2, 200, 5, 4, 30},
                            {5, 1, 90, 9, 3, 12}, {2, 1, 40, 10, 2, 1}, {6, 1, 300, 2, 6, 20}};
    std::mt19937 rng(4242);
    for (const Shape& s : shapes) {
        std::vector<std::vector<std::string>> rows;
        std::uniform_int_distribution<int> pick(0, s.texts - 1);
        for (int r = 0; r < s.rules; ++r) {
            std::vector<std::string> row;
            for (int v = 0; v < s.antecedents + s.succedents; ++v)
                row.push_back(vocabulary[static_cast<std::size_t>(pick(rng))]);
            rows.push_back(row);
        }
        auto base = MakeBase(s.antecedents, s.succedents, rows);
        const std::vector<ConditionSet> literal = LiteralSets(*base, s.maxLength, s.minSupport);
        std::vector<ConditionSet> general;
        ASSERT_TRUE(CountConditionSetsGeneral(*base, s.maxLength, s.minSupport, general));
        EXPECT_TRUE(SameSets(general, literal)) << s.antecedents << " " << s.texts;
        for (const char* threads : {"1", "2", "5"}) {
            ::setenv("LINGMINE_THREADS", threads, 1);
            std::vector<ConditionSet> fast;
            ASSERT_TRUE(CountConditionSets(*base, s.maxLength, s.minSupport, fast));
            EXPECT_TRUE(SameSets(fast, literal))
                << s.antecedents << " " << s.texts << " threads " << threads;
            // A filter holds only what it accepts, in the same order, and the
            // pruning and the count of hypotheses stay those of all tables;
            // also when the filter takes nothing below the support, so that
            // groups of records smaller than it are only counted.
            const TableFilter even = [](const FourFoldTable& t) { return t.a % 2 == 0; };
            for (const int keepFrom : {0, s.minSupport}) {
                std::vector<ConditionSet> kept;
                const TableFilter filter = [&](const FourFoldTable& t) {
                    EXPECT_GE(t.a, keepFrom);
                    return even(t);
                };
                ASSERT_TRUE(CountConditionSets(*base, s.maxLength, s.minSupport, kept, nullptr,
                                               filter, keepFrom));
                ASSERT_EQ(kept.size(), fast.size());
                for (std::size_t i = 0; i < kept.size(); ++i) {
                    std::vector<FourFoldTable> expected = fast[i].tables;
                    std::erase_if(expected, [&](const FourFoldTable& t) {
                        return !even(t) || t.a < keepFrom;
                    });
                    EXPECT_EQ(kept[i].antecedents, fast[i].antecedents);
                    EXPECT_EQ(kept[i].hypotheses, static_cast<int>(fast[i].tables.size()));
                    EXPECT_TRUE(SameTables(kept[i].tables, expected)) << "keep from " << keepFrom;
                }
            }
        }
        ::unsetenv("LINGMINE_THREADS");
    }
}

TEST(CountConditionSets, ASetWithoutSupportEndsItsSupersets)
{
    // x takes a new label in every record: no condition over x reaches 2
    // records, so neither {x, y} nor {x, z} is counted; {y, z} is.
    std::vector<std::vector<std::string>> rows;
    const char* labels[] = {"sm", "me", "bi", "ze", "ex sm", "ve bi"};
    for (int r = 0; r < 6; ++r)
        rows.push_back({labels[r], r % 2 ? "sm" : "bi", "me", r < 3 ? "sm" : "bi"});
    auto base = MakeBase(3, 1, rows);
    std::vector<ConditionSet> sets;
    ASSERT_TRUE(CountConditionSets(*base, 3, 2, sets));
    std::vector<std::vector<int>> counted;
    for (const ConditionSet& s : sets)
        counted.push_back(s.antecedents);
    EXPECT_EQ(counted, (std::vector<std::vector<int>>{{0}, {1}, {2}, {1, 2}}));
}

TEST(CountConditionSets, MoreLabelsThanAByteHoldsMatchTheDefinition)
{
    // "about n" texts compare by their characters: about 300 labels on v0.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> label(0, 299);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 900; ++r) {
        rows.push_back({"about " + std::to_string(label(rng)), coin(rng) ? "sm" : "bi",
                        coin(rng) ? "me" : "ex sm"});
    }
    auto base = MakeBase(2, 1, rows);
    std::vector<ConditionSet> fast;
    ASSERT_TRUE(CountConditionSets(*base, 2, 1, fast));
    EXPECT_TRUE(SameSets(fast, LiteralSets(*base, 2, 1)));
}

TEST(CountConditionSets, WidePrefixesMatchTheGeneralCounting)
{
    // 300 labels on v0, 115 on v1 and the succedent's 2: the conditions over
    // v0 and v1 with the succedent take 69,000 numbers, more than 16 bits.
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> wide(0, 299);
    std::uniform_int_distribution<int> middle(0, 114);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 70000; ++r) {
        rows.push_back({"about " + std::to_string(wide(rng)),
                        "about " + std::to_string(middle(rng)), coin(rng) ? "sm" : "bi",
                        coin(rng) ? "me" : "ex sm", coin(rng) ? "sm" : "vr bi"});
    }
    auto base = MakeBase(4, 1, rows);
    std::vector<ConditionSet> general;
    ASSERT_TRUE(CountConditionSetsGeneral(*base, 3, 1, general));
    ASSERT_EQ(general.size(), 14u);
    for (const char* threads : {"1", "2"}) {
        ::setenv("LINGMINE_THREADS", threads, 1);
        std::vector<ConditionSet> fast;
        ASSERT_TRUE(CountConditionSets(*base, 3, 1, fast));
        EXPECT_TRUE(SameSets(fast, general)) << "threads " << threads;
    }
    ::unsetenv("LINGMINE_THREADS");
}

TEST(CountConditionSets, PairsWithManyCombinationsMatchTheGeneralCounting)
{
    // 250 labels on v0 and v1, with the succedent's 2: their pairs take
    // 125,000 combinations, too many to count without splitting the records.
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> wide(0, 249);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 4000; ++r) {
        rows.push_back({"about " + std::to_string(wide(rng)), "about " + std::to_string(wide(rng)),
                        coin(rng) ? "sm" : "bi", coin(rng) ? "me" : "ex sm"});
    }
    auto base = MakeBase(3, 1, rows);
    std::vector<ConditionSet> general;
    ASSERT_TRUE(CountConditionSetsGeneral(*base, 2, 1, general));
    ASSERT_EQ(general.size(), 6u);
    for (const char* threads : {"1", "2"}) {
        ::setenv("LINGMINE_THREADS", threads, 1);
        std::vector<ConditionSet> fast;
        ASSERT_TRUE(CountConditionSets(*base, 2, 1, fast));
        EXPECT_TRUE(SameSets(fast, general)) << "threads " << threads;
    }
    ::unsetenv("LINGMINE_THREADS");
}

TEST(CountConditionSets, SetsOfThreeWithManyCombinationsMatchTheGeneralCounting)
{
    struct Shape {
        int rows;
        std::vector<int> labels; // of v0, v1, v2
    };
    // With the succedent's 2 classes: 100, 100 and 60 labels make each pair
    // few enough to count on all the records, but {v0, v1, v2} 1,200,000
    // combinations, which go down from a split of the records by the pair;
    // 40 labels each make 128,000, counted on all the records into one
    // array, since keys that many seldom follow themselves.
    const Shape shapes[] = {{30000, {100, 100, 60}}, {270000, {40, 40, 40}}};
    std::mt19937 rng(58);
    std::uniform_int_distribution<int> coin(0, 1);
    for (const Shape& shape : shapes) {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < shape.rows; ++r) {
            std::vector<std::string> row;
            for (const int labels : shape.labels)
                row.push_back("about " + std::to_string(rng() % static_cast<unsigned>(labels)));
            row.push_back(coin(rng) ? "sm" : "bi");
            row.push_back(row[0].size() % 2 == 0 ? "me" : "ex sm");
            rows.push_back(row);
        }
        auto base = MakeBase(4, 1, rows);
        for (const int maxLength : {3, 4}) {
            std::vector<ConditionSet> general;
            ASSERT_TRUE(CountConditionSetsGeneral(*base, maxLength, 1, general));
            for (const char* threads : {"1", "2"}) {
                ::setenv("LINGMINE_THREADS", threads, 1);
                std::vector<ConditionSet> fast;
                ASSERT_TRUE(CountConditionSets(*base, maxLength, 1, fast));
                EXPECT_TRUE(SameSets(fast, general))
                    << shape.rows << " rows, length " << maxLength << " threads " << threads;
            }
        }
    }
    ::unsetenv("LINGMINE_THREADS");
}

// A table large enough that the records move between nodes in several
// blocks, with few labels so that sets of four and five antecedents still
// reach the support: every set length, with and without a filter, against
// the general counting.
TEST(CountConditionSets, DeepSetsOfALargeTableMatchTheGeneralCounting)
{
    const std::vector<std::string> vocabulary = {"sm", "me", "bi", "ex sm", "vr bi", "ze"};
    std::mt19937 rng(2027);
    // Skewed labels: one frequent, a few rare; the succedent follows v0.
    std::discrete_distribution<int> pick({50, 25, 12, 8, 4, 1});
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 40000; ++r) {
        std::vector<std::string> row;
        for (int v = 0; v < 6; ++v)
            row.push_back(vocabulary[static_cast<std::size_t>(pick(rng))]);
        row.push_back(r % 3 == 0 ? row[0] : vocabulary[static_cast<std::size_t>(pick(rng))]);
        rows.push_back(row);
    }
    auto base = MakeBase(6, 1, rows);
    const TableFilter confident = [](const FourFoldTable& t) { return 2 * t.a >= t.a + t.b; };
    for (const int maxLength : {1, 2, 3, 4, 5}) {
        for (const int minSupport : {1, 300}) {
            std::vector<ConditionSet> general;
            ASSERT_TRUE(CountConditionSetsGeneral(*base, maxLength, minSupport, general));
            for (const char* threads : {"1", "2", "5"}) {
                ::setenv("LINGMINE_THREADS", threads, 1);
                std::vector<ConditionSet> fast;
                ASSERT_TRUE(CountConditionSets(*base, maxLength, minSupport, fast));
                EXPECT_TRUE(SameSets(fast, general)) << "length " << maxLength << " support "
                                                     << minSupport << " threads " << threads;
                std::vector<ConditionSet> kept;
                ASSERT_TRUE(CountConditionSets(*base, maxLength, minSupport, kept, nullptr,
                                               confident, minSupport));
                ASSERT_EQ(kept.size(), general.size());
                for (std::size_t i = 0; i < kept.size(); ++i) {
                    std::vector<FourFoldTable> expected = general[i].tables;
                    std::erase_if(expected, [&](const FourFoldTable& t) {
                        return !confident(t) || t.a < minSupport;
                    });
                    EXPECT_EQ(kept[i].hypotheses, static_cast<int>(general[i].tables.size()));
                    EXPECT_TRUE(SameTables(kept[i].tables, expected))
                        << "kept, length " << maxLength << " support " << minSupport;
                }
            }
        }
    }
    ::unsetenv("LINGMINE_THREADS");
}

// A stop at any poll ends the counting with false, on one thread and on
// several; a counting not stopped gives every set.
TEST(CountConditionSets, AStopAtAnyPollEndsIt)
{
    const std::vector<std::string> labels = {"sm", "me", "bi", "ve sm", "ex bi"};
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 20000; ++r)
        rows.push_back({labels[r % 5], labels[r / 7 % 5], labels[r / 31 % 5], labels[r / 3 % 4],
                        labels[r / 11 % 3]});
    auto base = MakeBase(4, 1, rows);
    std::vector<ConditionSet> whole;
    ASSERT_TRUE(CountConditionSetsGeneral(*base, 4, 10, whole));
    for (const char* threads : {"1", "2"}) {
        ::setenv("LINGMINE_THREADS", threads, 1);
        int polls = 0;
        for (int stopAfter = 0;; ++stopAfter) {
            RecordingHost host;
            host.stopAfterPolls = stopAfter;
            std::vector<ConditionSet> sets;
            if (CountConditionSets(*base, 4, 10, sets, &host)) {
                EXPECT_FALSE(host.stopped);
                EXPECT_TRUE(SameSets(sets, whole)) << "threads " << threads;
                break;
            }
            EXPECT_TRUE(host.stopped);
            ++polls;
        }
        EXPECT_GE(polls, 2) << "threads " << threads;
    }
    ::unsetenv("LINGMINE_THREADS");
}
