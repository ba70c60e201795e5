/*
 * Checks the significance tools of mining against independent computations. FisherGreater is
 * compared with reference values and with a literal hypergeometric tail for every small table, and
 * its log10 form with the case where the p-value underflows. Also checked: Holm and
 * Benjamini–Hochberg adjustment over a family larger than the p-values given, seeded holdout
 * splits and the minimal record count for a level, and condition tallies with and without excluded
 * records. The productive-rule verdict is tested both with generalisations tallied and with them
 * looked up in counted condition sets. Two bases feed the rule checks: a hand-made eight-record
 * base with an interaction, and a seeded pseudo-random one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mining/condition_sets.h"
#include "mining/condition_tally.h"
#include "mining/fisher_test.h"
#include "mining/holdout.h"
#include "mining/multiple_testing.h"
#include "mining/productive_rules.h"
#include "test_bases.h"

namespace {

// P(X >= a) by the definition: exact binomials in 64 bits (n <= 12 here).
double LiteralFisher(int a, int b, int c, int d)
{
    // Each step r * (n - k + i) / i equals C(n - k + i, i), so it stays a whole number; for C(5,
    // 2) it goes 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10.
    auto choose = [](int n, int k) {
        if (k < 0 || k > n)
            return 0.0;
        double r = 1.0;
        for (int i = 1; i <= k; ++i)
            r = r * (n - k + i) / i;
        return r;
    };
    // row is the first row total and col the first column total; the tail sums hypergeometric
    // terms for k from a up to min(row, col). For a=5, b=0, c=0, d=5 this is n=10, row=5, col=5,
    // only k=5, giving 1 / C(10, 5) = 1/252 = 0.003968..., the value in the cases below.
    const int n = a + b + c + d;
    const int row = a + b;
    const int col = a + c;
    double tail = 0.0;
    for (int k = a; k <= std::min(row, col); ++k)
        tail += choose(col, k) * choose(n - col, row - k);
    return tail / choose(n, row);
}

TEST(FisherGreater, MatchesScipyOnLargeAndSmallTables)
{
    // Values of scipy.stats.fisher_exact(alternative='greater'); the large
    // ones sit on both sides of the mode (the short sum goes either way).
    struct Case {
        long long a, b, c, d;
        double p;
    };
    const std::vector<Case> cases = {
        {1000, 9000, 49000, 441000, 0.5049970521916767},
        {950, 9050, 49050, 440950, 0.9562567492915078},
        {1010, 8990, 48990, 441010, 0.3730658785870684},
        {480, 520, 199520, 299480, 1.7522654262224236e-07},
        {2000, 8000, 200000, 290000, 1.0},
        {5, 0, 0, 5, 0.003968253968253969},
        {3, 2, 1, 4, 0.2619047619047619},
        {0, 5, 5, 0, 1.0},
        {1, 0, 0, 0, 1.0},
    };
    // The tolerance is relative, 1e-9 of the expected p, so tiny p-values are checked as tightly
    // as large ones.
    for (const Case& t : cases)
        EXPECT_NEAR(FisherGreater(t.a, t.b, t.c, t.d), t.p, 1e-9 * t.p)
            << t.a << " " << t.b << " " << t.c << " " << t.d;
    // A table with no records gives exactly 1.
    EXPECT_EQ(FisherGreater(0, 0, 0, 0), 1.0);
}

TEST(FisherGreater, EveryTableUpToTwelveRecordsMatchesTheDefinition)
{
    // Every split of n = 1 to 12 records into a, b, c and d is checked.
    for (int n = 1; n <= 12; ++n)
        for (int a = 0; a <= n; ++a)
            for (int b = 0; a + b <= n; ++b)
                for (int c = 0; a + b + c <= n; ++c) {
                    const int d = n - a - b - c;
                    const double literal = LiteralFisher(a, b, c, d);
                    // The k = a term, C(a + c, a) * C(b + d, b), is always positive, so the
                    // relative tolerance is never zero.
                    ASSERT_NEAR(FisherGreater(a, b, c, d), literal, 1e-12 * literal)
                        << a << " " << b << " " << c << " " << d;
                }
}

TEST(FisherGreater, TheLogarithmStaysFiniteWhereThePValueUnderflows)
{
    // The p-value underflows the double range to exactly 0, while its log10 stays finite and lies
    // below -330, past the smallest positive double.
    EXPECT_EQ(FisherGreater(20000, 30000, 30000, 420000), 0.0);
    const double log10p = FisherGreaterLog10(20000, 30000, 30000, 420000);
    EXPECT_TRUE(std::isfinite(log10p));
    EXPECT_LT(log10p, -330.0);
    // log10 of 1/252, the 5, 0, 0, 5 table traced above.
    EXPECT_NEAR(FisherGreaterLog10(5, 0, 0, 5), std::log10(0.003968253968253969), 1e-12);
}

TEST(AdjustPValues, HolmAndBenjaminiHochbergOverAFamilyLargerThanTheKnownValues)
{
    // For Holm with m = 4 the sorted values 0.005, 0.01, 0.03, 0.04 are multiplied by 4, 3, 2, 1
    // to give 0.02, 0.03, 0.06, 0.04; a running maximum turns that into 0.02, 0.03, 0.06, 0.06,
    // which matches the expected row in input order.
    const std::vector<double> p = {0.01, 0.04, 0.03, 0.005};
    struct Case {
        Correction kind;
        long long m;
        std::vector<double> adjusted;
    };
    const std::vector<Case> cases = {
        {Correction::None, 10, {0.01, 0.04, 0.03, 0.005}},
        {Correction::Holm, 4, {0.03, 0.06, 0.06, 0.02}},
        {Correction::Fdr, 4, {0.02, 0.04, 0.04, 0.02}},
        // Six more hypotheses with p = 1.
        {Correction::Holm, 10, {0.09, 0.28, 0.24, 0.05}},
        {Correction::Fdr, 10, {0.05, 0.1, 0.1, 0.05}},
        // A family too large for any of them: capped at 1.
        {Correction::Holm, 1000, {1.0, 1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = AdjustPValues(p, c.m, c.kind);
        ASSERT_EQ(got.size(), p.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(got[i], c.adjusted[i], 1e-15) << static_cast<int>(c.kind) << " " << i;
    }
    // Ties get one value.
    const std::vector<double> tied = AdjustPValues({0.02, 0.02, 0.5}, 3, Correction::Holm);
    // With Holm and m = 3, the tied values get 0.02 * 3 = 0.06 and 0.02 * 2 = 0.04; the running
    // maximum gives both 0.06.
    EXPECT_EQ(tied[0], tied[1]);
    EXPECT_NEAR(tied[0], 0.06, 1e-15);
}

TEST(Holdout, ASeedGivesOneSplitOfTheRoundedShare)
{
    const std::vector<char> first = HoldoutRecords(1001, 0.3, 42);
    // 0.3 of 1001 is 300.3, rounded to 300 held-out records.
    EXPECT_EQ(std::count(first.begin(), first.end(), 1), 300);
    EXPECT_EQ(HoldoutRecords(1001, 0.3, 42), first);
    EXPECT_NE(HoldoutRecords(1001, 0.3, 43), first);
    // Not a block of records: both halves of the table give some.
    EXPECT_GT(std::count(first.begin(), first.begin() + 500, 1), 100);
    EXPECT_GT(std::count(first.begin() + 500, first.end(), 1), 100);

    // 1 / C(6, 3) = 0.05 exactly; five records cannot reach it.
    EXPECT_EQ(RecordsForTest(0.05), 6);
    EXPECT_EQ(RecordsForTest(0.01), 9); // 1 / C(9, 4) = 1 / 126
    EXPECT_EQ(RecordsForTest(1.0), 1);
}

// v0 alone decides the succedent for "sm"; for "bi" only v0 and v1 together
// give "sm".
std::unique_ptr<CRuleBase> InteractionBase()
{
    // v0 and v1 are antecedents and v2 is the succedent. Records 0 to 3 (v0 "sm") all give "bi";
    // of records 4 to 7, "bi, bi" gives "sm" both times and "bi, sm" gives it once.
    return MakeBase(2, 1,
                    {{"sm", "sm", "bi"},
                     {"sm", "bi", "bi"},
                     {"sm", "sm", "bi"},
                     {"sm", "bi", "bi"},
                     {"bi", "sm", "sm"},
                     {"bi", "bi", "sm"},
                     {"bi", "sm", "bi"},
                     {"bi", "bi", "sm"}});
}

TEST(ConditionTally, CountsTheConditionsOfRecordsOverTheIncludedOnes)
{
    auto base = InteractionBase();
    // Each query pairs a set of antecedents with a record whose values define the condition. For
    // {{1}, 0}, v1 = "sm" holds in records 0, 2, 4 and 6 (condition 4), and 0, 2 and 6 also have
    // record 0's succedent "bi" (both 3). The empty set covers all 8 records.
    const std::vector<ConditionQuery> queries = {
        {{0}, 0}, {{1}, 0}, {{0, 1}, 5}, {{}, 4}, {{0, 1}, 6}};
    std::vector<ConditionTally> all;
    ASSERT_TRUE(TallyConditions(*base, queries, {}, all));
    const std::vector<std::pair<long long, long long>> expected = {
        {4, 4}, {4, 3}, {2, 2}, {8, 3}, {2, 1}};
    for (std::size_t q = 0; q < queries.size(); ++q) {
        EXPECT_EQ(all[q].condition, expected[q].first) << q;
        EXPECT_EQ(all[q].both, expected[q].second) << q;
    }
    // Records 0 to 3 left out: only the "bi" half counts.
    std::vector<ConditionTally> half;
    // A 0 excludes a record. Among records 4 to 7, v1 = "sm" holds in 4 and 6, and only 6 has
    // "bi", which gives 2 and 1.
    ASSERT_TRUE(TallyConditions(*base, queries, {0, 0, 0, 0, 1, 1, 1, 1}, half));
    EXPECT_EQ(half[0].condition, 0);
    EXPECT_EQ(half[1].condition, 2);
    EXPECT_EQ(half[1].both, 1);
    EXPECT_EQ(half[3].condition, 4);
    EXPECT_EQ(half[3].both, 3);
}

TEST(ProductiveRules, ARuleMustBeatEveryGeneralisationIncludingTheBaseRate)
{
    auto base = InteractionBase();
    std::vector<FourFoldTable> tables;
    ASSERT_TRUE(CountFourFoldTables(*base, tables));
    std::vector<RuleCandidate> candidates;
    for (const FourFoldTable& t : tables)
        candidates.push_back(RuleCandidate{t, {0, 1}});
    std::vector<ProductiveVerdict> verdicts;
    ASSERT_TRUE(JudgeProductive(*base, candidates, verdicts));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const int record = tables[i].representative;
        // Only "bi, bi => sm" (confidence 1 against 3/4, 1/2 and 3/8) gains.
        EXPECT_EQ(verdicts[i].productive, record == 5) << record;
        // Against "bi => sm": a=2 b=0 c=1 d=1 gives 1/2, the largest.
        if (record == 5) {
            EXPECT_NEAR(verdicts[i].pValue, 0.5, 1e-15);
        }
    }
}

// Records drawn from a few labels, some cells no term ("?"), two succedents.
std::unique_ptr<CRuleBase> MixedBase()
{
    const std::vector<std::string> labels = {"sm", "me", "bi", "sm", "bi", "?"};
    std::vector<std::vector<std::string>> rows;
    unsigned state = 7;
    auto draw = [&state](unsigned below) {
        // The fixed seed 7 makes the rows the same on every run; the shift drops the low bits of
        // the state before the modulus.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % below;
    };
    for (int r = 0; r < 120; ++r) {
        std::vector<std::string> row;
        for (int v = 0; v < 3; ++v)
            row.push_back(labels[draw(v == 2 ? 5 : 6)]);
        // The succedents follow the first antecedent now and then.
        row.push_back(draw(3) == 0 ? row[0] : labels[draw(3)]);
        // The second succedent is "?" for records 0, 17, 34, and so on, and otherwise labels[0] or
        // labels[2], that is "sm" or "bi".
        row.push_back(r % 17 == 0 ? "?" : labels[draw(2) * 2]);
        rows.push_back(row);
    }
    return MakeBase(3, 2, rows);
}

TEST(ProductiveRules, GeneralisationsTakenFromTheCountingGiveTheTallysVerdicts)
{
    struct Case {
        std::unique_ptr<CRuleBase> base;
        int minSupport;
    };
    std::vector<Case> cases;
    cases.push_back({InteractionBase(), 1});
    cases.push_back({MixedBase(), 1});
    // Tables below the support are not held: those generalisations are tallied.
    cases.push_back({MixedBase(), 4});
    for (std::size_t k = 0; k < cases.size(); ++k) {
        CRuleBase& base = *cases[k].base;
        const int minSupport = cases[k].minSupport;
        std::vector<ConditionSet> sets;
        ASSERT_TRUE(CountConditionSets(base, 3, 1, sets, nullptr,
                                       [&](const FourFoldTable& t) { return t.a >= minSupport; }));
        std::vector<RuleCandidate> candidates;
        for (const ConditionSet& s : sets)
            for (const FourFoldTable& t : s.tables)
                candidates.push_back(RuleCandidate{t, s.antecedents});
        // At least ten candidates, so the agreement below is not vacuous.
        ASSERT_GE(candidates.size(), 10U) << k;
        std::vector<ProductiveVerdict> tallied;
        std::vector<ProductiveVerdict> looked;
        ASSERT_TRUE(JudgeProductive(base, candidates, tallied));
        // Passing the counted sets makes generalisations be looked up rather than tallied; with
        // the support filter at 4 some are missing from the sets, and both verdicts and p-values
        // must still match exactly.
        ASSERT_TRUE(JudgeProductive(base, candidates, looked, nullptr, &sets));
        int productive = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_EQ(looked[i].productive, tallied[i].productive) << k << " " << i;
            EXPECT_EQ(looked[i].pValue, tallied[i].pValue) << k << " " << i;
            productive += tallied[i].productive;
        }
        // Both outcomes occur.
        EXPECT_GT(productive, 0) << k;
        EXPECT_LT(productive, static_cast<int>(candidates.size())) << k;
    }
}

} // namespace
