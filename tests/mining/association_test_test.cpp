/*
 * Checks the fourfold-table counting and the association testing of mining/association_test
 * against plain reference computations. MakeBase builds rule bases from rows of term texts.
 * LiteralTables recounts the tables pair by pair, and random bases are compared against
 * CountFourFoldTables. CheckQuantifier, IsReducedAway and TestProjectedAssociations are checked on
 * small bases whose numbers are traced by hand, and on random bases where every distinct rule
 * passes. A RecordingHost captures printed lines, statuses, placed associations and stops, so
 * output is compared text for text.
 */
#include "mining/association_test.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzzy/rule_base.h"
#include "fuzzy/universe.h"
#include "recording_host.h"

namespace {

// A base over contexts [0, 100] with the given antecedent and succedent
// counts, one rule per row of texts (antecedents first).
std::unique_ptr<CRuleBase> MakeBase(int antecedents, int succedents,
                                    const std::vector<std::vector<std::string>>& rows)
{
    // Variables are named v0, v1 and so on in order, antecedents taking role 0 and succedents role
    // 1, all over [0, 100]; every row must hold n texts.
    const int n = antecedents + succedents;
    std::vector<std::string> names;
    std::vector<int> roles;
    std::vector<CInterval> intervals;
    for (int i = 0; i < n; ++i) {
        names.push_back(std::string("v").append(std::to_string(i)));
        roles.push_back(i < antecedents ? 0 : 1);
        intervals.push_back(CInterval{0.0, 100.0});
    }
    auto base = std::make_unique<CRuleBase>(antecedents, succedents, names, roles,
                                            CUniverse(intervals), 301);
    // Rule r is made of the r-th value added to each variable, so each row appends one value index
    // per variable; succedents are addressed through SuccedentIndex counted from zero, antecedents
    // by plain position.
    for (const auto& row : rows) {
        for (int i = 0; i < n; ++i) {
            const VariableIndex v = i < antecedents ? i : SuccedentIndex(i - antecedents);
            base->GetVariable(v)->valueIndices.Add(base->AddValue(row[i], v));
        }
    }
    base->ResetRuleState();
    return base;
}

// The counting exactly as first described: group equal rules pairwise, then
// compare every pair of distinct rules.
std::vector<FourFoldTable> LiteralTables(CRuleBase& rules, int kind)
{
    const int l = rules.GetRuleCount();
    // mark is -2 for a rule in no group, -1 for the first rule of a group of equal rules, and
    // otherwise that first rule's index; a null grouping leaves every mark at -2.
    std::vector<int> mark(l, -2);
    RuleGroups groups = rules.GroupEqualRules(0);
    if (groups) {
        for (int g = 0; g < groups->GetSize(); ++g) {
            CIntArray& group = *groups->GetAt(g);
            mark[group[0]] = -1;
            for (int j = 1; j < group.GetSize(); ++j)
                mark[group[j]] = group[0];
        }
    }
    std::vector<FourFoldTable> tables;
    std::vector<int> selection(l, 0);
    // One table per rule with a negative mark, in increasing rule order, so table k matches rule k
    // of the base projected with the same selection.
    for (int i = 0; i < l; ++i) {
        if (mark[i] < 0) {
            tables.push_back(FourFoldTable{i, 0, 0, 0, 0});
            selection[i] = 1;
        }
    }
    for (FourFoldTable& t : tables) {
        for (int i = 0; i < l; ++i)
            t.a += mark[i] == t.representative;
    }
    std::unique_ptr<CRuleBase> distinct = rules.Project(selection);
    const int m = static_cast<int>(tables.size());
    for (int k = 0; k < m; ++k) {
        for (int j = k + 1; j < m; ++j) {
            // Each side gains the other's group size, so one pair of distinct rules stands for
            // every pair of their copies: a rule present three times has a = 2 here and weight 3.
            const int wk = tables[k].a + 1;
            const int wj = tables[j].a + 1;
            // A pair goes to the first CompareRules call that returns 0, trying arguments -1, 1
            // and 2 in that order; the implicational kind tries only 1, so it fills b alone and
            // leaves c and d at zero.
            if (kind == kSymmetrical && distinct->CompareRules(k, j, -1) == 0) {
                tables[k].d += wj;
                tables[j].d += wk;
            } else if (distinct->CompareRules(k, j, 1) == 0) {
                tables[k].b += wj;
                tables[j].b += wk;
            } else if (kind == kSymmetrical && distinct->CompareRules(k, j, 2) == 0) {
                tables[k].c += wj;
                tables[j].c += wk;
            }
        }
    }
    // This turns the count of later copies into the group size: in the two-rule group of the next
    // test, a goes from 1 to 2.
    for (FourFoldTable& t : tables)
        ++t.a;
    return tables;
}

std::vector<std::string> RuleTexts(const CRuleBase& base)
{
    std::vector<std::string> texts;
    for (int i = 0; i < base.GetRuleCount(); ++i)
        texts.push_back(base.GetRuleText(i));
    return texts;
}

bool SameTables(const std::vector<FourFoldTable>& x, const std::vector<FourFoldTable>& y)
{
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].representative != y[i].representative || x[i].a != y[i].a || x[i].b != y[i].b ||
            x[i].c != y[i].c || x[i].d != y[i].d)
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
    for (const Shape& s : shapes) {
        for (int round = 0; round < 3; ++round) {
            std::vector<std::vector<std::string>> rows;
            std::uniform_int_distribution<int> pick(0, s.textsPerVariable - 1);
            std::uniform_int_distribution<int> offset(0, 12);
            // Each variable gets its own offset into the vocabulary: with start 11, pick 3 and
            // twelve words, the index is 14 % 12 = 2, which is "ml sm".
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
            for (int kind : {kImplicational, kSymmetrical}) {
                std::vector<FourFoldTable> fast;
                ASSERT_TRUE(CountFourFoldTables(*base, kind, fast));
                const std::vector<FourFoldTable> literal = LiteralTables(*base, kind);
                EXPECT_TRUE(SameTables(fast, literal))
                    << "shape " << s.antecedents << "+" << s.succedents << " kind " << kind
                    << " round " << round;
                // In the symmetrical kind, a is the group itself and b, c and d together must
                // weigh every other rule, so each table sums to the rule count.
                if (kind == kSymmetrical) {
                    for (const FourFoldTable& t : fast)
                        EXPECT_EQ(t.a + t.b + t.c + t.d, s.rules);
                }
            }
        }
    }
}

TEST(CountFourFoldTables, IgnoresCharactersThatDoNotChangeTheTerm)
{
    // "small" and "sm" are one term; the second rule repeats the first.
    auto base = MakeBase(1, 1, {{"small", "bi"}, {"sm", "bi"}, {"sm", "me"}});
    // Rules 0 and 1 are one group with representative 0, so a = 2. Rule 2 shares the antecedent
    // but not the succedent, which adds weight 1 to b; its own table gets b = 2 from that group.
    std::vector<FourFoldTable> tables;
    ASSERT_TRUE(CountFourFoldTables(*base, kSymmetrical, tables));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].representative, 0);
    EXPECT_EQ(tables[0].a, 2);
    EXPECT_EQ(tables[0].b, 1);
    EXPECT_EQ(tables[1].representative, 2);
    EXPECT_EQ(tables[1].b, 2);
}

TEST(CheckQuantifier, ComparesInTheParametersPrecision)
{
    // a to d are the fourfold counts; r, gamma and N are floats, so each bound is compared in
    // single precision.
    struct Case {
        int a, b, c, d, kind;
        float r, gamma, N;
        bool accepted;
    };
    const Case cases[] = {
        // single-precision 0.2 lies above one fifth: 1 of 5 is refused
        {1, 4, 0, 0, kImplicational, 0.005f, 0.2f, 10.0f, false},
        {2, 2, 0, 0, kImplicational, 0.005f, 0.5f, 10.0f, true},
        {2, 3, 0, 0, kImplicational, 0.005f, 0.5f, 10.0f, false},
        // support: one record of 120 passes r = 0.005, one of 250 does not
        {1, 0, 0, 0, kImplicational, 0.005f, 0.2f, 120.0f, true},
        {1, 0, 0, 0, kImplicational, 0.005f, 0.2f, 250.0f, false},
        {1, 0, 0, 0, kSymmetrical, 0.005f, 0.2f, 250.0f, false},
        // one combination only: 0 >= 0
        {7, 0, 0, 0, kSymmetrical, 0.5f, 0.0f, 7.0f, true},
        {2, 1, 1, 1, kSymmetrical, 0.1f, 0.0f, 5.0f, true},
        {2, 2, 2, 1, kSymmetrical, 0.1f, 0.0f, 7.0f, false},
        // products beyond the int range
        {300000, 300000, 300000, 300001, kSymmetrical, 0.1f, 0.0f, 1200001.0f, true},
        {300000, 300000, 300001, 300000, kSymmetrical, 0.1f, 0.0f, 1200001.0f, false},
    };
    // The symmetrical cases with gamma 0 weigh a*d against b*c: 2*1 >= 1*1 passes, while 2*1 >=
    // 2*2 fails.
    for (const Case& c : cases) {
        const FourFoldTable t{0, c.a, c.b, c.c, c.d};
        EXPECT_EQ(CheckQuantifier(t, c.kind, c.r, c.gamma, c.N), c.accepted)
            << c.a << " " << c.b << " " << c.c << " " << c.d << " kind " << c.kind;
    }
}

TEST(IsReducedAway, DropsTheWiderSuccedentOfTheSameAtomicTermOnly)
{
    // Rules 0 to 2 share the antecedent "ve sm", and rules 3 and 4 share "me".
    auto passed = MakeBase(
        1, 1,
        {{"ve sm", "ml bi"}, {"ve sm", "bi"}, {"ve sm", "sm"}, {"me", "ml bi"}, {"me", "vr bi"}});
    EXPECT_TRUE(IsReducedAway(*passed, 0));  // ml bi is wider than bi
    EXPECT_FALSE(IsReducedAway(*passed, 1)); // bi is the narrowest bi
    EXPECT_FALSE(IsReducedAway(*passed, 2)); // sm: another atomic term
    EXPECT_FALSE(IsReducedAway(*passed, 3)); // other antecedent than rule 0
    // Rule 4 is judged against rule 3 alone, since rule 1's bi sits under another antecedent.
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
    // tested starts at 10, so the expected 14 shows that the call adds its four distinct rules
    // rather than resetting the count.
    int tested = 10;
    const int found =
        TestProjectedAssociations(host, *rules, kImplicational, 0.005f, 0.1f, 6.0f, 1.0f, tested);
    EXPECT_EQ(tested, 14);
    EXPECT_EQ(found, 3);
    // Numbers are the one-based positions of each group's first rule, hence 1, 2, 5 and 6. For ve
    // sm => ml bi, b = 3 (bi twice, sm once), r' = 2/6 and gamma' = 2/(2+3) = 0.4. The
    // reduced-away rule is still printed.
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
    // Only three rules are placed: ml bi, wider than bi under the same antecedent, is left out.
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
    EXPECT_EQ(
        TestProjectedAssociations(plain, *rules, kImplicational, 0.005f, 0.1f, 6.0f, 0.0f, tested),
        4);
    RecordingHost symmetrical;
    EXPECT_EQ(TestProjectedAssociations(symmetrical, *rules, kSymmetrical, 0.005f, 0.0f, 6.0f, 1.0f,
                                        tested),
              3);
    // In the first rule's table, d = 1 is the weight of me => sm, the one rule sharing neither
    // part with it.
    ASSERT_GE(symmetrical.lines.size(), 3u);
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
        // The second succedent comes only from the first four words, through s % 4, so many rules
        // differ only there.
        std::uniform_int_distribution<int> a(0, 2), s(0, static_cast<int>(sucs.size()) - 1);
        for (int r = 0; r < 80; ++r)
            rows.push_back({ants[a(rng)], ants[a(rng)], sucs[s(rng)], sucs[s(rng) % 4]});
        auto rules = MakeBase(2, 2, rows);
        RecordingHost host;
        int tested = 0;
        // With 80 rules and N = 80, any distinct rule has r' and gamma' of at least 1/80 = 0.0125,
        // which is above 0.01.
        const int found = TestProjectedAssociations(host, *rules, kImplicational, 0.01f, 0.01f,
                                                    80.0f, 1.0f, tested);

        // Every distinct rule passes these parameters; reduce them by definition.
        std::vector<FourFoldTable> tables = LiteralTables(*rules, kImplicational);
        // The expected associations are the passed rules in rule order, minus those IsReducedAway
        // drops.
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
        EXPECT_EQ(RuleTexts(*host.associations), kept) << "round " << round;
        EXPECT_EQ(tested, static_cast<int>(tables.size()));
    }
}

TEST(TestProjectedAssociations, StopsWithoutReportingOrPlacing)
{
    // Two distinct rules, sm => bi twice and me => bi once. Both pass with N = 3, so a run that is
    // not stopped finds 2.
    auto rules = MakeBase(1, 1, {{"sm", "bi"}, {"me", "bi"}, {"sm", "bi"}});
    // Each stop point is tried in turn. A stopped run must return -1, make no host calls after the
    // stop and place nothing.
    for (int stopAt = 0; stopAt < 12; ++stopAt) {
        RecordingHost host;
        host.stopAfterPolls = stopAt;
        int tested = 0;
        const int found = TestProjectedAssociations(host, *rules, kImplicational, 0.005f, 0.2f,
                                                    3.0f, 0.0f, tested);
        if (host.stopped) {
            EXPECT_EQ(found, -1) << stopAt;
            EXPECT_EQ(host.callsAfterStop, 0) << stopAt;
            EXPECT_EQ(host.placeCount, 0) << stopAt;
        } else {
            EXPECT_EQ(found, 2);
        }
    }
}
