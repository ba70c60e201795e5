/*
 * Tests projecting and comparing rule bases. Project copies a base, optionally selecting rules and
 * reassigning variable roles, gives each variable its own settings and rebuilds the value pool so
 * that counts still match cells. CompareCells and CompareRules judge texts by their recognised
 * linguistic meaning. GroupEqualRules and ClassifyRules are checked on random bases from
 * RandomBase against PairwiseGroups, a direct quadratic grouping over CompareRules.
 */
#include "fuzzy/rule_projection.h"

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base_file.h"
#include "rule_base_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace {

using Groups = RuleGroups;

// The grouping as first described: every ungrouped rule opens a group with
// all later ungrouped rules related to it.
Groups PairwiseGroups(CRuleBase& base, int mode)
{
    const int count = base.GetRuleCount();
    std::vector<bool> marked(static_cast<std::size_t>(count), false);
    Groups groups;
    // Rule i, if not yet grouped, is compared with every later unmarked rule. A group opens only
    // when a first partner is found, so a rule related to nothing forms no group, and groups come
    // out ordered by their first rule.
    for (int i = 0; i < count; i++) {
        if (marked[static_cast<std::size_t>(i)])
            continue;
        bool opened = false;
        for (int j = i + 1; j < count; j++) {
            // CompareRules answers 0 for rules related in the given mode. Any other answer,
            // including -1, leaves j free for a later group.
            if (marked[static_cast<std::size_t>(j)] || base.CompareRules(i, j, mode) != 0)
                continue;
            if (!opened) {
                groups.push_back({i});
                marked[static_cast<std::size_t>(i)] = true;
                opened = true;
            }
            groups.back().push_back(j);
            marked[static_cast<std::size_t>(j)] = true;
        }
    }
    return groups;
}

std::vector<std::string> RuleTexts(const CRuleBase& base)
{
    std::vector<std::string> texts;
    for (int r = 0; r < base.GetRuleCount(); r++)
        texts.push_back(base.GetRuleText(r));
    return texts;
}

// Side 0 writes an antecedent block and side 1 a succedent block. position counts from 0, while
// the block header numbers variables from 1.
std::string VariableBlock(const CRuleBase& base, int side, int position)
{
    char* data = nullptr;
    std::size_t size = 0;
    // This uses the same open_memstream pattern as the reader tests: the buffer and size are only
    // read after fclose.
    std::FILE* stream = ::open_memstream(&data, &size);
    WriteVariableBlock(base, stream, side, position);
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

// This check matches the pool check in the rule base tests, except that it does not first assert
// that each cell names a live slot.
void ExpectCountsMatchCells(const CRuleBase& base)
{
    std::map<int, int> cells;
    for (VariableIndex v = -base.GetSuccedentCount(); v < base.GetAntecedentCount(); v++)
        for (int index : base.GetVariable(v)->valueIndices)
            cells[index]++;
    for (int i = 0; i < static_cast<int>(base.values.size()); i++) {
        if (base.values[i] != nullptr) {
            EXPECT_EQ(base.values[i]->refCount, cells[i]) << "pool slot " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Project

TEST(RuleProjection, ProjectWithoutArgumentsCopies)
{
    auto base = MakeRuleBase({"a", "b", "y"}, 2,
                             {{"sm", "ve bi", "me"}, {"me", "bi", "me"}, {"sm", "bi", "ro sm"}},
                             {{0, 10}, {-1, 1}, {0, 1}});
    base->comment = "kept";
    base->enabled[1] = 0;
    base->useFuzzyFilter = true;
    base->smoothingResolution = 7;
    // The description type is changed from its default so the copy is seen to carry it over.
    base->SetDescriptionType(1);
    auto copy = base->Project();
    ASSERT_EQ(copy->GetAntecedentCount(), 2);
    ASSERT_EQ(copy->GetSuccedentCount(), 1);
    EXPECT_EQ(RuleTexts(*copy), RuleTexts(*base));
    for (VariableIndex v : {0, 1, -1}) {
        EXPECT_EQ(copy->GetVariableName(v), base->GetVariableName(v));
        // Each variable of the copy gets a new settings object, but with the same contexts.
        EXPECT_NE(copy->GetSettings(v), base->GetSettings(v));
        EXPECT_EQ(copy->GetContextLow(v), base->GetContextLow(v));
        EXPECT_EQ(copy->GetContextHigh(v), base->GetContextHigh(v));
    }
    // The copy re-enables every rule, drops the name and resets the filter flag and smoothing
    // resolution. It keeps the comment, the description type and the very same inference method
    // pointer.
    EXPECT_EQ(copy->enabled, std::vector<std::uint8_t>(3, 1));
    EXPECT_EQ(copy->comment, "kept");
    EXPECT_FALSE(copy->name.has_value());
    EXPECT_FALSE(copy->useFuzzyFilter);
    EXPECT_EQ(copy->smoothingResolution, 100);
    EXPECT_EQ(copy->GetDescriptionType(), 1);
    EXPECT_EQ(copy->inferenceMethod, base->inferenceMethod);
    EXPECT_EQ(copy->inputs.size(), 2u);
    ExpectCountsMatchCells(*copy);
}

TEST(RuleProjection, RolesMoveAndDropVariables)
{
    auto base =
        MakeRuleBase({"a0", "a1", "a2", "s0", "s1"}, 3,
                     {{"sm", "me", "bi", "ve sm", "ro bi"}, {"bi", "sm", "me", "me", "sm"}});
    // a0 becomes a succedent, a1 is dropped, a2 stays, s0 becomes an
    // antecedent, s1 stays.
    const std::vector<int> roles{2, 0, 1, 1, 2};
    // An empty rule selection keeps every rule, as in the call with no arguments.
    auto moved = base->Project({}, roles);
    ASSERT_EQ(moved->GetAntecedentCount(), 2);
    ASSERT_EQ(moved->GetSuccedentCount(), 2);
    EXPECT_EQ(moved->GetVariableName(0), "a2");
    EXPECT_EQ(moved->GetVariableName(1), "s0");
    // Former antecedents come before former succedents.
    EXPECT_EQ(moved->GetVariableName(-1), "a0");
    EXPECT_EQ(moved->GetVariableName(-2), "s1");
    // In rule 0 the antecedents are a2 "bi" and s0 "ve sm", and the succedents a0 "sm" and s1 "ro
    // bi".
    EXPECT_EQ(RuleTexts(*moved),
              (std::vector<std::string>{"bi | ve sm => sm | ro bi", "me | me => bi | sm"}));
    ExpectCountsMatchCells(*moved);

    // Roles other than 1 and 2 drop the variable too.
    auto dropped = base->Project({}, std::vector<int>{1, 3, 0, 2, -1});
    // With roles 1, 3, 0, 2 and -1 only a0 stays, as an antecedent, and only s0 stays, as a
    // succedent.
    EXPECT_EQ(dropped->GetAntecedentCount(), 1);
    EXPECT_EQ(dropped->GetSuccedentCount(), 1);
    EXPECT_EQ(dropped->GetRuleText(1), "bi => me");
}

TEST(RuleProjection, SelectionKeepsRulesInOrder)
{
    auto base =
        MakeRuleBase({"x", "y"}, 1, {{"sm", "sm"}, {"me", "me"}, {"bi", "bi"}, {"sm", "bi"}});
    auto some = base->Project(std::vector<int>{0, 5, 0, -1});
    // Any nonzero entry keeps its rule: 5 keeps rule 1 and -1 keeps rule 3, and the kept rules
    // stay in source order.
    EXPECT_EQ(RuleTexts(*some), (std::vector<std::string>{"me => me", "sm => bi"}));
    EXPECT_EQ(some->enabled.size(), 2u);
    ExpectCountsMatchCells(*some);

    // An all-zero selection keeps every variable but no rule, and the rule state shrinks to
    // nothing.
    auto none = base->Project(std::vector<int>{0, 0, 0, 0});
    EXPECT_EQ(none->GetRuleCount(), 0);
    EXPECT_EQ(none->GetAntecedentCount(), 1);
    EXPECT_EQ(none->GetSuccedentCount(), 1);
    EXPECT_TRUE(none->enabled.empty());
}

TEST(RuleProjection, SettingsAreCopiedPerVariable)
{
    CRuleBase base;
    // This is set by hand because the default constructor leaves the inference method null.
    base.inferenceMethod = &FunctionalMethodList[0];
    auto* shared = new CLinguisticSettings(0, 4);
    // The block below writes these as 0.1 0.2 0.45 0.9, not in the order given here.
    shared->lingParams = {0.1, 0.9, 0.2, 0.45};
    shared->RecomputeShapes();
    shared->userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "approx_2.000", std::make_unique<CFuzzyTriangSet>(1, 2, 3, 0, 4)));
    base.antecedents.push_back(std::make_unique<CFuzzyVariable>("x", shared, 301));
    base.succedents.push_back(std::make_unique<CFuzzyVariable>("y", shared, 101));
    base.antecedents.push_back(
        std::make_unique<CFuzzyVariable>("t", new CTriangSettings(0, 10), 301));
    // y shares x's settings but has discretisation 101, so its "sm" gets a separate value.
    for (VariableIndex v : {0, 1, -1})
        base.GetVariable(v)->valueIndices.push_back(base.AddValue("sm", v));
    base.ResetRuleState();

    auto copy = base.Project();
    // The copy holds its own settings for each variable, so each writes its
    // block in full, with the parameters and user terms of the source.
    EXPECT_NE(copy->GetSettings(0), copy->GetSettings(-1));
    // In the source, x shares settings with y, which the walk visits first, so x's block is only
    // an alias to y.
    EXPECT_EQ(VariableBlock(base, 0, 0),
              "AntVariable1\n name=x\n settings=alias(y)\nEnd_AntVariable1\n\n");
    EXPECT_EQ(VariableBlock(*copy, 0, 0),
              "AntVariable1\n name=x\n settings=linguistic\n context=<0,4>\n discretization=301\n"
              " lingparams=0.1 0.2 0.45 0.9\n UserTerm\n  name=approx_2.000\n  type=triang\n"
              "  parameters= 1 2 3\n End_UserTerm\nEnd_AntVariable1\n\n");
    EXPECT_NE(VariableBlock(*copy, 1, 0)
                  .find(" discretization=101\n"
                        " lingparams=0.1 0.2 0.45 0.9\n UserTerm\n"),
              std::string::npos);
    auto* projected = dynamic_cast<CLinguisticSettings*>(copy->GetSettings(-1));
    ASSERT_NE(projected, nullptr);
    // The copied settings carry a shape table equal to the source's.
    EXPECT_EQ(projected->shapeTable, shared->shapeTable);
    EXPECT_STREQ(copy->GetSettings(1)->GetTypeName(), "triang");
    EXPECT_EQ(copy->GetContextHigh(1), 10);
}

TEST(RuleProjection, ValuesSharedByTwoVariablesSplitInTheCopy)
{
    // Two variables share settings and so share values in the pool; their
    // copies get settings of their own, so each needs its own values. Cells
    // of the two alternate, so the projection meets the same old value for
    // one variable and the other in turn.
    CRuleBase base;
    base.inferenceMethod = &FunctionalMethodList[0];
    auto* shared = new CLinguisticSettings(0, 1);
    base.antecedents.push_back(std::make_unique<CFuzzyVariable>("a", shared, 301));
    base.antecedents.push_back(std::make_unique<CFuzzyVariable>("b", shared, 301));
    base.succedents.push_back(
        std::make_unique<CFuzzyVariable>("t", new CLinguisticSettings(0, 1), 301));
    const std::vector<std::vector<std::string>> rules = {
        {"sm", "sm", "bi"}, {"bi", "sm", "bi"}, {"sm", "bi", "sm"}, {"sm", "sm", "sm"}};
    for (const auto& rule : rules)
        for (VariableIndex v : {0, 1, -1})
            base.GetVariable(v)->valueIndices.push_back(
                base.AddValue(rule[static_cast<std::size_t>(v < 0 ? 2 : v)], v));
    base.ResetRuleState();
    // The first cells of a and b both read "sm" and name one shared pool slot in the source.
    ASSERT_EQ(base.GetVariable(0)->valueIndices[0], base.GetVariable(1)->valueIndices[0]);

    auto copy = base.Project();
    EXPECT_EQ(RuleTexts(*copy), RuleTexts(base));
    ExpectCountsMatchCells(*copy);
    for (int r = 0; r < copy->GetRuleCount(); r++) {
        for (VariableIndex v : {0, 1}) {
            const CValue* value = copy->values[copy->GetVariable(v)->valueIndices[r]].get();
            // Every value named by a cell of the copy belongs to that cell's own variable, so no
            // value is shared between a and b.
            EXPECT_EQ(value->variable, v);
        }
    }
    EXPECT_NE(copy->GetVariable(0)->valueIndices[0], copy->GetVariable(1)->valueIndices[0]);
    // Four texts on two variables: no more values than that.
    int live = 0;
    for (const std::unique_ptr<CValue>& value : copy->values)
        live += value != nullptr && value->variable >= 0;
    EXPECT_EQ(live, 4);
}

// ---------------------------------------------------------------------------
// Comparison

TEST(RuleProjection, CompareCellsJudgesMeaning)
{
    // One variable over a symmetric context, one rule per text.
    const std::vector<std::string> texts{"ve sm", "very small", "sm", "bi",    "-sm", "qwerty",
                                         "ze",    "ro ze",      "ze", "undef", "very"};
    std::vector<std::vector<std::string>> rules;
    for (const std::string& text : texts)
        rules.push_back({text, "sm"});
    auto base = MakeRuleBase({"x", "y"}, 1, rules, {{-1, 1}, {0, 1}});
    // This maps a text to its rule number. The repeated "ze" maps to its first rule, 6.
    auto index = [&](const char* text) {
        return static_cast<int>(std::find(texts.begin(), texts.end(), text) - texts.begin());
    };
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    // 0 means the same meaning, 1 that the first text is narrower, 2 that the second is narrower,
    // 100 that they differ otherwise, and -1 that a text is unreadable.
    const Case cases[] = {
        {"ve sm", "ve sm", 0}, {"ve sm", "very small", 0}, // same term, other characters
        {"ve sm", "sm", 1},                                // first is narrower
        {"sm", "ve sm", 2},    {"sm", "bi", 100},          {"sm", "-sm", 100}, // signs differ
        {"qwerty", "sm", -1},  {"sm", "qwerty", -1},       {"qwerty", "qwerty", -1},
        {"very", "very", -1}, // a hedge alone is not a term
        {"ze", "ze", 0},      // not small, medium or big: by characters
        {"undef", "undef", 0}, {"undef", "sm", 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base->CompareCells(0, index(c.first), 0, index(c.second)), c.expected)
            << c.first << " / " << c.second;
    // Both texts are compared by characters, and they differ, so the answer is not 0.
    EXPECT_NE(base->CompareCells(0, index("ze"), 0, index("ro ze")), 0);
    // Cells of different variables are read by their own settings.
    EXPECT_EQ(base->CompareCells(0, index("sm"), -1, 0), 0);

    CLingTerm term;
    EXPECT_TRUE(base->RecogniseCell(0, index("very small"), term));
    EXPECT_EQ(term.atomic, kAtomicSmall);
    EXPECT_EQ(term.hedge, kHedgeVery);
    // A failed recognition still fills the term: the hedge is set while the atomic term stays
    // kAtomicNothing.
    EXPECT_FALSE(base->RecogniseCell(0, index("very"), term));
    EXPECT_EQ(term.atomic, kAtomicNothing);
    EXPECT_EQ(term.hedge, kHedgeVery);
}

TEST(RuleProjection, CompareRulesModes)
{
    auto base = MakeRuleBase({"a", "b", "y"}, 2,
                             {
                                 {"sm", "bi", "me"},         // 0
                                 {"sm", "bi", "me"},         // 1 duplicate of 0
                                 {"sm", "bi", "bi"},         // 2 same antecedents as 0
                                 {"sm", "me", "me"},         // 3 same succedent as 0
                                 {"bi", "me", "sm"},         // 4 differs from 0 in both
                                 {"small", "big", "medium"}, // 5 duplicate of 0 by meaning
                                 {"sm", "bi", "qwerty"},     // 6 unreadable succedent
                                 {"sm", "very big", "me"},   // 7 narrower antecedent than 0
                             });
    struct Case {
        int first;
        int second;
        int mode;
        int expected;
    };
    // 0 means related in that mode. Mode 0 needs both sides equal in meaning, mode 1 equal
    // antecedents with differing succedents, and mode 2 differing antecedents with equal
    // succedents. A narrower term counts as differing (rules 0 and 7). An unreadable succedent
    // differs even from itself: rule 6 with itself gives -1 in mode 0 but 0 in mode 1. Mode -1
    // relates rules 0 and 4, which differ on both sides, but not the duplicates 0 and 1.
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 1, 0, 0},  {0, 5, 0, 0}, {0, 7, 0, -1}, {0, 7, 2, 0},  {0, 2, 0, -1},
        {0, 2, 1, 0}, {0, 3, 1, -1}, {0, 3, 2, 0}, {0, 4, 2, -1}, {0, 4, -1, 0}, {0, 1, -1, -1},
        {0, 6, 1, 0}, {6, 6, 0, -1}, {6, 6, 1, 0}, {0, 4, 7, 0},  {0, 1, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base->CompareRules(c.first, c.second, c.mode), c.expected)
            << c.first << " " << c.second << " mode " << c.mode;
}

TEST(RuleProjection, GroupEqualRulesSmallCases)
{
    auto same = MakeRuleBase({"x", "y"}, 1, {{"sm", "bi"}, {"sm", "bi"}, {"sm", "bi"}});
    // In mode 0, three identical rules form a single group.
    EXPECT_EQ(same->GroupEqualRules(0), (Groups{{0, 1, 2}}));

    auto different = MakeRuleBase({"x", "y"}, 1, {{"sm", "bi"}, {"me", "bi"}, {"bi", "bi"}});
    EXPECT_TRUE(different->GroupEqualRules(0).empty());
    // In mode 2 the differing antecedents and equal succedents put all three rules into one group.
    EXPECT_EQ(different->GroupEqualRules(2), (Groups{{0, 1, 2}}));

    // Groups by meaning, ordered by their first rule; unreadable rules stay
    // alone even next to a copy of themselves.
    auto mixed = MakeRuleBase({"x", "y"}, 1,
                              {{"me", "bi"},
                               {"sm", "qwerty"},
                               {"very small", "bi"},
                               {"ve sm", "bi"},
                               {"sm", "qwerty"},
                               {"medium", "big"}});
    EXPECT_EQ(mixed->GroupEqualRules(0), (Groups{{0, 5}, {2, 3}}));
}

// Texts for random bases: readable terms, other spellings of them, special
// expressions compared by characters, and unreadable texts.
const std::vector<std::string> kManyTexts{"sm",    "me",          "bi",     "ve sm", "very small",
                                          "ro bi", "roughly big", "ml me",  "ex sm", "si bi",
                                          "ze",    "ro ze",       "-sm",    "-bi",   "+sm",
                                          "undef", "ignor",       "qwerty", "very",  "me bi"};

// Draws use only the first textCount entries of kManyTexts, so a small count yields many repeats.
// Every variable gets the context [-1, 1].
std::unique_ptr<CRuleBase> RandomBase(std::mt19937& random, int ruleCount, int antecedents,
                                      int succedents, int textCount)
{
    std::vector<std::string> names;
    for (int i = 0; i < antecedents + succedents; i++)
        names.push_back("v" + std::to_string(i));
    std::vector<std::vector<std::string>> rules;
    for (int r = 0; r < ruleCount; r++) {
        std::vector<std::string> rule;
        for (int i = 0; i < antecedents + succedents; i++)
            rule.push_back(kManyTexts[random() % static_cast<unsigned>(textCount)]);
        rules.push_back(rule);
    }
    return MakeRuleBase(names, antecedents, rules,
                        std::vector<CInterval>(names.size(), CInterval{-1, 1}));
}

TEST(RuleProjection, GroupingByClassesMatchesPairwiseGrouping)
{
    std::mt19937 random(11);
    struct Shape {
        int rules, antecedents, succedents, texts;
    };
    const Shape shapes[] = {
        {300, 2, 1, 2},  // few texts: large groups
        {300, 1, 1, 5},  // spellings of the same terms
        {400, 3, 2, 20}, // many texts: small groups, unreadable parts
        {200, 1, 0, 20}, // no succedent
        {200, 0, 1, 3},  // no antecedent: no rules at all
    };
    for (const Shape& s : shapes) {
        auto base = RandomBase(random, s.rules, s.antecedents, s.succedents, s.texts);
        // For each mode, the grouping must equal the pairwise grouping exactly, including the
        // order of groups and of the rules inside each group.
        const Groups expected = PairwiseGroups(*base, 0);
        EXPECT_EQ(base->GroupEqualRules(0), expected)
            << s.rules << " rules, " << s.texts << " texts";
        for (int mode : {1, 2, -1})
            EXPECT_EQ(base->GroupEqualRules(mode), PairwiseGroups(*base, mode));
    }
}

TEST(RuleProjection, RuleClassesAgreeWithCompareRules)
{
    std::mt19937 random(5);
    auto base = RandomBase(random, 150, 2, 2, 8);
    LargeVector<int> antecedentClass;
    LargeVector<int> succedentClass;
    // Each vector gets one class per rule for its side. A negative class matches nothing in
    // `same`, not even an equal negative class.
    base->ClassifyRules(antecedentClass, succedentClass);
    ASSERT_EQ(antecedentClass.size(), 150u);
    auto same = [](int a, int b) { return a >= 0 && a == b; };
    int next = 0;
    for (int i = 0; i < 150; i++) {
        // Classes are numbered by first occurrence.
        if (antecedentClass[static_cast<std::size_t>(i)] == next)
            next++;
        // After the bump, every class must be below next, so a rule never takes a class number
        // that no earlier rule opened. Negative classes pass trivially.
        EXPECT_LT(antecedentClass[static_cast<std::size_t>(i)], next);
        for (int j = 0; j < 150; j++) {
            const bool antSame = same(antecedentClass[static_cast<std::size_t>(i)],
                                      antecedentClass[static_cast<std::size_t>(j)]);
            const bool sucSame = same(succedentClass[static_cast<std::size_t>(i)],
                                      succedentClass[static_cast<std::size_t>(j)]);
            // Each mode follows from the two classes: mode 0 needs both the same, mode 1 the same
            // antecedents but not the same succedents, and mode 2 the reverse. All 150 by 150
            // pairs are checked.
            ASSERT_EQ(base->CompareRules(i, j, 0) == 0, antSame && sucSame) << i << " " << j;
            ASSERT_EQ(base->CompareRules(i, j, 1) == 0, antSame && !sucSame) << i << " " << j;
            ASSERT_EQ(base->CompareRules(i, j, 2) == 0, !antSame && sucSame) << i << " " << j;
        }
    }
}

TEST(RuleProjection, RecognitionFollowsNewUserTerms)
{
    auto base = MakeRuleBase({"x", "y"}, 1, {{"approx_0.500", "sm"}, {"approx_0.500", "sm"}});
    // No user term named approx_0.500 exists yet, so the text is unreadable and even identical
    // rules compare -1.
    EXPECT_EQ(base->CompareRules(0, 1, 0), -1);
    auto* settings = dynamic_cast<CBasicSettings*>(base->GetSettings(0));
    ASSERT_NE(settings, nullptr);
    settings->userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "approx_0.500", std::make_unique<CFuzzyTriangSet>(0.25, 0.5, 0.75, 0, 1)));
    // Once a user term of that name is added to x's settings, the same cells are recognised and
    // compare equal, so recognition follows the settings' current user terms.
    EXPECT_EQ(base->CompareRules(0, 1, 0), 0);
    CLingTerm term;
    EXPECT_TRUE(base->RecogniseCell(0, 0, term));
    EXPECT_EQ(term.atomic, kAtomicUserTerm);
}

} // namespace
