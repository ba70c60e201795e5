/*
 * Tests for the quantifier checks and the association listings built on them. Each test builds a
 * rule base from text rows with MakeBase and passes it, with a RecordingHost, to a quantifier
 * function. The host keeps what the function reports: printed lines, statuses, the placed
 * association base, its counts, polls and stops. Results are compared against hand-worked numbers,
 * or against the definition rebuilt from LiteralTables, a projection and IsReducedAway.
 */
#include "mining/association_quantifier.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "recording_host.h"
#include "test_bases.h"

TEST(CheckQuantifier, ComparesInTheParametersPrecision)
{
    struct Case {
        int a, b, c, d;
        QuantifierKind kind;
        float r, gamma, N;
        bool accepted;
    };
    // Worked checks behind the flags: 2 of 4 gives 0.5, which reaches gamma 0.5, while 2 of 5
    // gives 0.4 and falls short. For the symmetrical kind, 2*1 >= 1*1 passes and 2*1 >= 2*2 fails.
    // In the wide cases, 300000*300001 is about 9e10, far beyond 2^31, so a product taken in int
    // would not give these flags.
    const Case cases[] = {
        // single-precision 0.2 lies above one fifth: 1 of 5 is refused
        {1, 4, 0, 0, QuantifierKind::Implicational, 0.005f, 0.2f, 10.0f, false},
        {2, 2, 0, 0, QuantifierKind::Implicational, 0.005f, 0.5f, 10.0f, true},
        {2, 3, 0, 0, QuantifierKind::Implicational, 0.005f, 0.5f, 10.0f, false},
        // support: one record of 120 passes r = 0.005, one of 250 does not
        {1, 0, 0, 0, QuantifierKind::Implicational, 0.005f, 0.2f, 120.0f, true},
        {1, 0, 0, 0, QuantifierKind::Implicational, 0.005f, 0.2f, 250.0f, false},
        {1, 0, 0, 0, QuantifierKind::Symmetrical, 0.005f, 0.2f, 250.0f, false},
        // one combination only: 0 >= 0
        {7, 0, 0, 0, QuantifierKind::Symmetrical, 0.5f, 0.0f, 7.0f, true},
        {2, 1, 1, 1, QuantifierKind::Symmetrical, 0.1f, 0.0f, 5.0f, true},
        {2, 2, 2, 1, QuantifierKind::Symmetrical, 0.1f, 0.0f, 7.0f, false},
        // products beyond the int range
        {300000, 300000, 300000, 300001, QuantifierKind::Symmetrical, 0.1f, 0.0f, 1200001.0f, true},
        {300000, 300000, 300001, 300000, QuantifierKind::Symmetrical, 0.1f, 0.0f, 1200001.0f,
         false},
    };
    for (const Case& c : cases) {
        // The leading 0 fills the table's first field, before a, b, c and d.
        const FourFoldTable t{0, c.a, c.b, c.c, c.d};
        EXPECT_EQ(CheckQuantifier(t, c.kind, c.r, c.gamma, c.N), c.accepted)
            << c.a << " " << c.b << " " << c.c << " " << c.d << " kind "
            << static_cast<int>(c.kind);
    }
}

TEST(IsReducedAway, DropsTheWiderSuccedentOfTheSameAtomicTermOnly)
{
    auto passed = MakeBase(
        1, 1,
        {{"ve sm", "ml bi"}, {"ve sm", "bi"}, {"ve sm", "sm"}, {"me", "ml bi"}, {"me", "vr bi"}});
    EXPECT_TRUE(IsReducedAway(*passed, 0));  // ml bi is wider than bi
    EXPECT_FALSE(IsReducedAway(*passed, 1)); // bi is the narrowest bi
    EXPECT_FALSE(IsReducedAway(*passed, 2)); // sm: another atomic term
    EXPECT_FALSE(IsReducedAway(*passed, 3)); // other antecedent than rule 0
    // "me => vr bi" goes against "me => ml bi", which the first check's comment ranks as narrower,
    // while rule 3 has no narrower bi for "me" and stays.
    EXPECT_TRUE(IsReducedAway(*passed, 4));
}

TEST(TestProjectedAssociations, ListsEveryPassedRuleAndKeepsTheNarrowestAfterReduction)
{
    auto rules = MakeBase(1, 1,
                          {{"ve sm", "ml bi"},
                           {"ve sm", "bi"},
                           {"ve sm", "ml bi"},
                           {"ve sm", "bi"},
                           {"me", "sm"},
                           {"ve sm", "sm"}});
    RecordingHost host;
    int tested = 10;
    // The six records hold four distinct rules, so tested grows from 10 to 14. Each listing is
    // numbered by the first record of its rule plus one. For "ve sm => ml bi", a=2 and b=3, the
    // other three "ve sm" records, so r' = 2/6 = 0.333 and gamma' = 2/5 = 0.400. All four pass,
    // and reduction drops the wider "ml bi", leaving 3.
    const int found = TestProjectedAssociations(
        host, *rules, {QuantifierKind::Implicational, 0.005f, 0.1f, true}, 6.0f, tested);
    EXPECT_EQ(tested, 14);
    EXPECT_EQ(found, 3);
    const std::vector<std::string> expected = {
        "No.    1:  ve sm => ml bi",
        "           a=2    b=3    c=0    d=0   ",
        "           r'=0.333  gamma'=0.400",
        "No.    2:  ve sm => bi",
        "           a=2    b=3    c=0    d=0   ",
        "           r'=0.333  gamma'=0.400",
        "No.    5:  me => sm",
        "           a=1    b=0    c=0    d=0   ",
        "           r'=0.167  gamma'=1.000",
        "No.    6:  ve sm => sm",
        "           a=1    b=4    c=0    d=0   ",
        "           r'=0.167  gamma'=0.200",
    };
    EXPECT_EQ(host.lines, expected);
    ASSERT_TRUE(host.associations);
    EXPECT_EQ(RuleTexts(*host.associations),
              (std::vector<std::string>{"ve sm => bi", "me => sm", "ve sm => sm"}));
    EXPECT_EQ(host.statuses, (std::vector<std::string>{
                                 "computing ...", "computing ...Stage 0", "computing ...Stage 1",
                                 "computing ...Stage 2", "computing ...Stage 3",
                                 "computing ...Stage 4", "testing ..."}));

    // Without reduction all four stay. The symmetrical kind prints c, d and r'
    // only; "ve sm => sm" (a=1 b=4 c=1 d=0) fails a*d >= b*c there.
    RecordingHost plain;
    EXPECT_EQ(TestProjectedAssociations(plain, *rules,
                                        {QuantifierKind::Implicational, 0.005f, 0.1f, false}, 6.0f,
                                        tested),
              4);
    RecordingHost symmetrical;
    EXPECT_EQ(TestProjectedAssociations(symmetrical, *rules,
                                        {QuantifierKind::Symmetrical, 0.005f, 0.0f, true}, 6.0f,
                                        tested),
              3);
    ASSERT_GE(symmetrical.lines.size(), 3u);
    // d=1 comes from "me => sm", the one record with neither "ve sm" nor "ml bi".
    EXPECT_EQ(symmetrical.lines[1], "           a=2    b=3    c=0    d=1   ");
    EXPECT_EQ(symmetrical.lines[2], "           r'=0.333");
}

TEST(TestProjectedAssociations, ReductionMatchesTheDefinitionOnRandomPassedSets)
{
    const std::vector<std::string> ants = {"sm", "me", "bi"};
    const std::vector<std::string> sucs = {"ex sm", "sm",    "ml sm", "vr sm", "me", "ml me",
                                           "ro me", "ve bi", "bi",    "ro bi", "ze", "ro ze"};
    std::mt19937 rng(777);
    for (int round = 0; round < 5; ++round) {
        std::vector<std::vector<std::string>> rows;
        std::uniform_int_distribution<int> a(0, 2), s(0, static_cast<int>(sucs.size()) - 1);
        for (int r = 0; r < 80; ++r)
            rows.push_back({ants[a(rng)], ants[a(rng)], sucs[s(rng)], sucs[s(rng) % 4]});
        auto rules = MakeBase(2, 2, rows);
        RecordingHost host;
        int tested = 0;
        // With N = 80, a single record gives r' = 1/80 = 0.0125 >= 0.01. Since a >= 1 and a+b <=
        // 80, gamma' is at least 0.0125 too.
        const int found = TestProjectedAssociations(
            host, *rules, {QuantifierKind::Implicational, 0.01f, 0.01f, true}, 80.0f, tested);

        // Every distinct rule passes these parameters; reduce them by definition.
        std::vector<FourFoldTable> tables = LiteralTables(*rules);
        // One flag per rule of the base, set only on each distinct table's representative, so the
        // projection keeps one rule per distinct rule.
        std::vector<int> selection(rules->GetRuleCount(), 0);
        for (const FourFoldTable& t : tables)
            selection[t.representative] = 1;
        auto passed = rules->Project(selection);
        std::vector<std::string> kept;
        for (int i = 0; i < passed->GetRuleCount(); ++i) {
            if (!IsReducedAway(*passed, i))
                kept.push_back(passed->GetRuleText(i));
        }
        ASSERT_TRUE(host.associations);
        EXPECT_EQ(found, static_cast<int>(kept.size()));
        // The kept texts must match the placed base in order as well as in content.
        EXPECT_EQ(RuleTexts(*host.associations), kept) << "round " << round;
        // tested starts at 0 here, so it must equal exactly the number of distinct tables.
        EXPECT_EQ(tested, static_cast<int>(tables.size()));
    }
}

TEST(TestProjectedAssociations, StopsWithoutReportingOrPlacing)
{
    auto rules = MakeBase(1, 1, {{"sm", "bi"}, {"me", "bi"}, {"sm", "bi"}});
    // The stop comes after 0 to 11 polls, so it lands at each point the function polls, and the
    // last values may run it to the end unstopped.
    for (int stopAt = 0; stopAt < 12; ++stopAt) {
        RecordingHost host;
        host.stopAfterPolls = stopAt;
        int tested = 0;
        const int found = TestProjectedAssociations(
            host, *rules, {QuantifierKind::Implicational, 0.005f, 0.2f, false}, 3.0f, tested);
        if (host.stopped) {
            EXPECT_EQ(found, -1) << stopAt;
            EXPECT_EQ(host.callsAfterStop, 0) << stopAt;
            EXPECT_EQ(host.placeCount, 0) << stopAt;
        } else {
            // Unstopped, both distinct rules pass: "sm => bi" has a=2, b=0 and "me => bi" has a=1,
            // b=0, with r' of at least 1/3.
            EXPECT_EQ(found, 2);
        }
    }
}

namespace {

// Each entry becomes "a b c d;", so an empty vector gives an empty string. The cases below use an
// empty string to skip the check.
std::string CountsText(const std::vector<AssociationCounts>& counts)
{
    std::string text;
    for (const AssociationCounts& c : counts)
        text += std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " +
                std::to_string(c.d) + ";";
    return text;
}

} // namespace

// Conditions over fewer antecedents, checked by hand. Six records of x, y => z:
//   sm sm bi | sm bi bi | sm sm bi | bi sm sm | bi bi sm | sm bi sm
TEST(TestConditionAssociations, HandCheckedCases)
{
    // Worked "sm | ignor => bi": x is sm in records 1, 2, 3 and 6, three of them with bi, so a=3
    // and b=1. Neither record with x = bi has bi, so c=0 and d=2, giving r' = 3/6 and gamma' =
    // 0.75.
    const std::vector<std::vector<std::string>> six = {{"sm", "sm", "bi"}, {"sm", "bi", "bi"},
                                                       {"sm", "sm", "bi"}, {"bi", "sm", "sm"},
                                                       {"bi", "bi", "sm"}, {"sm", "bi", "sm"}};
    // Same conditions with succedents that differ in the hedge only.
    const std::vector<std::vector<std::string>> hedged = {{"sm", "me", "bi"},
                                                          {"sm", "me", "ve bi"},
                                                          {"sm", "bi", "bi"},
                                                          {"sm", "bi", "ve bi"},
                                                          {"bi", "me", "sm"}};
    // Three antecedents, labels tied by a spelling ("small" is "sm").
    const std::vector<std::vector<std::string>> three = {{"small", "me", "bi", "bi"},
                                                         {"sm", "me", "sm", "bi"},
                                                         {"sm", "bi", "bi", "bi"},
                                                         {"bi", "me", "bi", "sm"}};
    // Empty lines or counts skip those comparisons. An empty result requires that no association
    // base is placed.
    struct Case {
        const char* name;
        const std::vector<std::vector<std::string>>* rows;
        int antecedents;
        QuantifierChoice quantifier;
        int maxLength;
        int tested;
        std::vector<std::string> lines;
        std::vector<std::string> result;
        std::string counts;
    };
    const QuantifierKind imp = QuantifierKind::Implicational;
    const QuantifierKind sym = QuantifierKind::Symmetrical;
    // Single conditions give 3 distinct (x, z) and 4 distinct (y, z) pairs, hence tested = 7.
    // Pairs add 5 distinct (x, y, z) rules, hence 12. Only "sm | sm" has a=2, and 2/6 reaches r =
    // 0.3. The counts carry the true c and d even though the implicational lines print c=0 and
    // d=0: "bi | ignor => sm" has c=1 from record 6 and d=3.
    const std::vector<Case> cases = {
        {"single antecedents",
         &six,
         2,
         {imp, 0.3f, 0.6f, false},
         1,
         7,
         {"No.    1:  sm | ignor => bi", "           a=3    b=1    c=0    d=0   ",
          "           r'=0.500  gamma'=0.750", "No.    4:  bi | ignor => sm",
          "           a=2    b=0    c=0    d=0   ", "           r'=0.333  gamma'=1.000",
          "No.    1:  ignor | sm => bi", "           a=2    b=1    c=0    d=0   ",
          "           r'=0.333  gamma'=0.667", "No.    5:  ignor | bi => sm",
          "           a=2    b=1    c=0    d=0   ", "           r'=0.333  gamma'=0.667"},
         {"sm | ignor => bi", "bi | ignor => sm", "ignor | sm => bi", "ignor | bi => sm"},
         "3 1 0 2;2 0 1 3;2 1 1 2;2 1 1 2;"},
        {"pairs after singles: only the pair that reaches r passes",
         &six,
         2,
         {imp, 0.3f, 0.6f, false},
         2,
         12,
         {},
         {"sm | ignor => bi", "bi | ignor => sm", "ignor | sm => bi", "ignor | bi => sm",
          "sm | sm => bi"},
         ""},
        {"symmetrical prints c and d",
         &six,
         2,
         {sym, 0.3f, 0.0f, false},
         1,
         7,
         {"No.    1:  sm | ignor => bi", "           a=3    b=1    c=0    d=2   ",
          "           r'=0.500", "No.    4:  bi | ignor => sm",
          "           a=2    b=0    c=1    d=3   ", "           r'=0.333",
          "No.    1:  ignor | sm => bi", "           a=2    b=1    c=1    d=2   ",
          "           r'=0.333", "No.    5:  ignor | bi => sm",
          "           a=2    b=1    c=1    d=2   ", "           r'=0.333"},
         {"sm | ignor => bi", "bi | ignor => sm", "ignor | sm => bi", "ignor | bi => sm"},
         ""},
        {"the reduction keeps the narrowest succedent of equal conditions",
         &hedged,
         2,
         {imp, 0.1f, 0.4f, true},
         1,
         8,
         {},
         {"sm | ignor => ve bi", "bi | ignor => sm", "ignor | bi => ve bi"},
         "2 2 0 1;1 0 0 4;1 1 1 2;"},
        {"no condition of y reaches r: no pair is counted",
         &hedged,
         2,
         {imp, 0.7f, 0.4f, false},
         2,
         8,
         {},
         {},
         ""},
        {"three antecedents, tied labels, up to pairs",
         &three,
         3,
         {imp, 0.5f, 1.0f, false},
         2,
         18,
         {},
         {"small | ignor | ignor => bi", "small | me | ignor => bi", "small | ignor | bi => bi"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rules = MakeBase(c.antecedents, 1, *c.rows);
        RecordingHost host;
        int tested = 0;
        // N is the record count, so r' divides a by the number of rows.
        const float N = static_cast<float>(c.rows->size());
        const int found =
            TestConditionAssociations(host, *rules, c.quantifier, N, c.maxLength, tested);
        EXPECT_EQ(tested, c.tested);
        if (!c.lines.empty()) {
            EXPECT_EQ(host.lines, c.lines);
        }
        EXPECT_EQ(found, static_cast<int>(c.result.size()));
        if (c.result.empty()) {
            EXPECT_FALSE(host.associations);
            continue;
        }
        ASSERT_TRUE(host.associations);
        EXPECT_EQ(RuleTexts(*host.associations), c.result);
        EXPECT_EQ(host.counts.size(), c.result.size());
        if (!c.counts.empty()) {
            EXPECT_EQ(CountsText(host.counts), c.counts);
        }
    }
}
