/*
 * Tests CRuleBase's value pool and variable bookkeeping. Each variable's cells hold indices into
 * the values pool. AddValue reuses a live value with the same text whose variable has the same
 * settings pointer and discretisation, and each value's reference count must equal the number of
 * cells naming it. Helpers add variables and cells directly, ScanPool computes the expected
 * AddValue answer independently, and ExpectPoolConsistent checks counts against cells after random
 * additions and variable removals. Other cases cover constructors, rule state sizing, settings
 * destruction on removal, the settings-holder walk, rule text and building a value's fuzzy set.
 */
#include "fuzzy/rule_base.h"

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/linguistic_settings.h"
#include "rule_base_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Linguistic settings that count their destructions.
class CountedSettings : public CLinguisticSettings {
public:
    // The counter must outlive the settings, because the destructor increments it.
    explicit CountedSettings(int* destroyed_) : CLinguisticSettings(0.0, 1.0), destroyed(destroyed_)
    {
    }
    ~CountedSettings() override { ++*destroyed; }
    int* destroyed;
};

// The variable is appended on the chosen side, and the result is its position for an antecedent or
// the complement of its position for a succedent, so the first succedent is ~0, which is -1. The
// tests never delete the settings passed in; SharedSettingsAreDestroyedOnce shows that the base
// destroys them.
VariableIndex AddVariable(CRuleBase& base, bool antecedent, const std::string& name,
                          CSettings* settings, int discretization = 301)
{
    auto& side = antecedent ? base.antecedents : base.succedents;
    side.push_back(std::make_unique<CFuzzyVariable>(name, settings, discretization));
    const int position = static_cast<int>(side.size()) - 1;
    return antecedent ? position : ~position;
}

void AddCell(CRuleBase& base, VariableIndex v, const std::string& text)
{
    // AddValue finds or creates the value and already counts one reference, so the returned index
    // must be stored as a cell to keep counts equal to cells.
    base.GetVariable(v)->valueIndices.push_back(base.AddValue(text, v));
}

// Every cell names a live value and every live value's count is the number
// of cells naming it.
void ExpectPoolConsistent(const CRuleBase& base)
{
    std::map<int, int> cells;
    // One signed index runs from -succedentCount up to the last antecedent, covering both sides.
    for (VariableIndex v = -base.GetSuccedentCount(); v < base.GetAntecedentCount(); v++)
        for (int index : base.GetVariable(v)->valueIndices) {
            // A cell naming a null slot would mean its value was freed while still referenced.
            ASSERT_NE(base.values[index], nullptr);
            cells[index]++;
        }
    // Freed values leave null slots in place, so the indices of the other values never shift. Only
    // live slots are checked.
    for (int i = 0; i < static_cast<int>(base.values.size()); i++) {
        if (base.values[i] != nullptr) {
            EXPECT_EQ(base.values[i]->refCount, cells[i]) << "pool slot " << i;
        }
    }
}

// What AddValue must answer: the first live value of the pool with the text
// whose variable has the same settings and discretisation, else a new slot.
int ScanPool(const CRuleBase& base, const std::string& text, VariableIndex v)
{
    const CFuzzyVariable* variable = base.GetVariable(v);
    // The scan runs in index order, so the first match wins. Settings are compared by pointer, so
    // two settings objects with equal contents do not share values.
    for (int i = 0; i < static_cast<int>(base.values.size()); i++) {
        const CValue* value = base.values[i].get();
        if (value == nullptr || value->text != text)
            continue;
        const CFuzzyVariable* owner = base.GetVariable(value->variable);
        if (owner->settings == variable->settings &&
            owner->discretization == variable->discretization)
            return i;
    }
    // With no match the expected answer is one past the end, so AddValue is expected to append
    // rather than reuse a null slot.
    return static_cast<int>(base.values.size());
}

TEST(RuleBase, ConstructorsSetTheirFields)
{
    // The default constructor leaves comment, name and inference method unset, but it does set a
    // defuzzification method.
    CRuleBase plain;
    EXPECT_FALSE(plain.comment.has_value());
    EXPECT_FALSE(plain.name.has_value());
    EXPECT_EQ(plain.inferenceMethod, nullptr);
    EXPECT_STREQ(plain.defuzzMethod->name, "SimpDefuzzLingExpression");
    EXPECT_EQ(plain.firedCount, -1);
    EXPECT_EQ(plain.GetRuleCount(), 0);

    // Role 2 makes no variable; every variable gets settings of its own.
    const std::vector<std::string> names{"a", "b", "skip", "c"};
    const std::vector<int> roles{1, 0, 2, 0};
    const CInterval contexts[] = {{0, 1}, {-5, 5}, {0, 3}, {2, 10}};
    // The constructor is passed counts 3 and 1, yet role 2 drops "skip". The sides therefore come
    // from the roles: b and c become antecedents and a the one succedent, each with its own name's
    // context.
    CRuleBase base(3, 1, names, roles, CUniverse(contexts, 4), 301);
    ASSERT_EQ(base.GetAntecedentCount(), 2);
    ASSERT_EQ(base.GetSuccedentCount(), 1);
    EXPECT_EQ(base.GetVariableName(0), "b");
    EXPECT_EQ(base.GetVariableName(1), "c");
    EXPECT_EQ(base.GetVariableName(-1), "a");
    EXPECT_EQ(base.GetContextLow(0), -5);
    EXPECT_EQ(base.GetContextHigh(1), 10);
    EXPECT_EQ(base.GetContextHigh(-1), 1);
    EXPECT_EQ(base.GetDiscretization(1), 301);
    EXPECT_STREQ(base.GetSettings(0)->GetTypeName(), "linguistic");
    EXPECT_NE(base.GetSettings(0), base.GetSettings(1));
    // Unlike the default constructor, the variable constructor fills comment, name and inference
    // method.
    EXPECT_EQ(base.comment, "Ahoj");
    EXPECT_EQ(base.name, "Default name");
    EXPECT_STREQ(base.inferenceMethod->name, "Logical_Deduction");
    EXPECT_EQ(base.inputs.size(), 2u);
    EXPECT_EQ(base.GetRuleCount(), 0);
}

TEST(RuleBase, RuleStateFollowsTheRuleCount)
{
    auto base = MakeRuleBase({"x", "y"}, 1, {{"sm", "bi"}, {"me", "bi"}, {"bi", "sm"}});
    base->enabled[1] = 0;
    base->fired[0] = 1;
    base->firedCount = 1;
    // These extra cells give x and y a fourth cell each. ResetRuleState then resizes both vectors
    // to four rules, clears every flag to not fired and enabled, and sets firedCount back to -1.
    AddCell(*base, 0, "sm");
    AddCell(*base, -1, "sm");
    base->ResetRuleState();
    EXPECT_EQ(base->fired, std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(base->enabled, std::vector<std::uint8_t>(4, 1));
    EXPECT_EQ(base->firedCount, -1);
}

TEST(RuleBase, RuleCountNeedsAnAntecedent)
{
    CRuleBase base;
    const VariableIndex y = AddVariable(base, false, "y", new CLinguisticSettings(0, 1));
    AddCell(base, y, "sm");
    AddCell(base, y, "bi");
    // Cells on a succedent alone make no rule, because rules are counted from antecedent cells.
    EXPECT_EQ(base.GetRuleCount(), 0);
}

TEST(RuleBase, AddValueSharesOnlyWithinSettingsAndDiscretisation)
{
    CRuleBase base;
    auto* shared = new CLinguisticSettings(0, 1);
    const VariableIndex a = AddVariable(base, true, "a", shared);
    const VariableIndex b = AddVariable(base, true, "b", shared);
    const VariableIndex coarse = AddVariable(base, true, "coarse", shared, 101);
    const VariableIndex own = AddVariable(base, false, "own", new CLinguisticSettings(0, 1));

    const int first = base.AddValue("ve sm", a);
    EXPECT_EQ(base.AddValue("ve sm", a), first);
    EXPECT_EQ(base.AddValue("ve sm", b), first);
    // One value answered three AddValue calls, so it holds three references even though no cell
    // was stored.
    EXPECT_EQ(base.values[first]->refCount, 3);
    // coarse shares the settings object but has discretisation 101, so it needs a new slot. own
    // has equal settings contents in a different object and also gets one.
    EXPECT_EQ(base.AddValue("ve sm", coarse), first + 1);
    EXPECT_EQ(base.AddValue("ve sm", own), first + 2);
    EXPECT_EQ(base.AddValue("ve  sm", a), first + 3); // texts match byte for byte
    // New values are CFuzValue objects and record the variable they were added for.
    EXPECT_NE(dynamic_cast<CFuzValue*>(base.values[first + 2].get()), nullptr);
    EXPECT_EQ(base.values[first + 2]->variable, own);
    EXPECT_EQ(base.values[first + 2]->refCount, 1);
}

TEST(RuleBase, AddValueAgreesWithAPoolScanAcrossRemovals)
{
    // The fixed seed makes every run draw the same sequence.
    std::mt19937 random(7);
    const char* texts[] = {"sm", "me", "bi", "ve sm", "ro bi", "ml me"};
    CRuleBase base;
    auto* shared = new CLinguisticSettings(0, 1);
    AddVariable(base, true, "a0", shared);
    AddVariable(base, true, "a1", new CLinguisticSettings(0, 2));
    AddVariable(base, true, "a2", shared, 101);
    AddVariable(base, true, "a3", shared);
    AddVariable(base, false, "s0", shared);
    AddVariable(base, false, "s1", new CLinguisticSettings(0, 3));
    AddVariable(base, false, "s2", shared);

    // Removals renumber the variables after the removed one; values that
    // named it must still be found for the variables sharing its settings.
    const VariableIndex removals[] = {0, -1, 1, -2};
    // Each round adds 300 random cells, checks the pool, removes one variable and checks again.
    // Removal indices refer to the renumbered base: 0 removes a0, -1 removes s0, then 1 removes a2
    // and -2 removes s2, leaving a1, a3 and s1.
    for (VariableIndex removal : removals) {
        for (int step = 0; step < 300; step++) {
            const int count = base.GetAntecedentCount() + base.GetSuccedentCount();
            const int q = static_cast<int>(random() % static_cast<unsigned>(count));
            const VariableIndex v =
                q < base.GetAntecedentCount() ? q : ~(q - base.GetAntecedentCount());
            const std::string text = texts[random() % 6];
            const int expected = ScanPool(base, text, v);
            ASSERT_EQ(base.AddValue(text, v), expected) << text << " for " << v;
            // The answer is stored as a cell so the reference AddValue counted has a matching
            // cell.
            base.GetVariable(v)->valueIndices.push_back(expected);
        }
        ExpectPoolConsistent(base);
        base.RemoveVariable(removal);
        ExpectPoolConsistent(base);
    }
}

TEST(RuleBase, RemoveVariableReleasesOneReferencePerCell)
{
    CRuleBase base;
    auto* shared = new CLinguisticSettings(0, 1);
    const VariableIndex a = AddVariable(base, true, "a", shared);
    const VariableIndex b = AddVariable(base, true, "b", shared);
    AddCell(base, a, "sm");
    AddCell(base, a, "sm");
    AddCell(base, b, "sm");
    AddCell(base, b, "bi");
    const int small = base.GetVariable(a)->valueIndices[0];
    const int big = base.GetVariable(b)->valueIndices[1];
    // a added two references to the "sm" slot and b one, for three in all.
    ASSERT_EQ(base.values[small]->refCount, 3);

    base.RemoveVariable(a);
    ASSERT_NE(base.values[small], nullptr);
    EXPECT_EQ(base.values[small]->refCount, 1);
    EXPECT_EQ(base.values[small]->variable, 0); // now held by b, renumbered to 0
    EXPECT_EQ(base.GetVariableName(0), "b");
    // The value is still found for the remaining variable.
    EXPECT_EQ(base.AddValue("sm", 0), small);
    base.GetVariable(0)->valueIndices.push_back(small);

    // Removing b drops the last references to both of its values, so both slots become null and no
    // antecedent remains.
    base.RemoveVariable(0);
    EXPECT_EQ(base.values[small], nullptr);
    EXPECT_EQ(base.values[big], nullptr);
    EXPECT_EQ(base.GetAntecedentCount(), 0);
}

TEST(RuleBase, SharedSettingsAreDestroyedOnce)
{
    int destroyed = 0;
    {
        CRuleBase base;
        auto* shared = new CountedSettings(&destroyed);
        AddVariable(base, true, "a", shared);
        AddVariable(base, false, "y", shared);
        AddVariable(base, true, "b", shared);
        // After the first removal b moves to position 0, so the third RemoveVariable(0) removes b,
        // the last user of the shared settings. Only then are they destroyed.
        base.RemoveVariable(0);
        EXPECT_EQ(destroyed, 0);
        base.RemoveVariable(-1);
        EXPECT_EQ(destroyed, 0);
        base.RemoveVariable(0);
        EXPECT_EQ(destroyed, 1);

        // The destructor removes the rest.
        auto* again = new CountedSettings(&destroyed);
        AddVariable(base, true, "c", again);
        AddVariable(base, false, "z", again);
        AddCell(base, 0, "sm");
        AddCell(base, -1, "sm");
    }
    // The second settings object is destroyed once by the base's destructor, even though values of
    // both of its variables are still referenced, bringing the count to 2.
    EXPECT_EQ(destroyed, 2);
}

TEST(RuleBase, FindSettingsHolderWalksSuccedentsLastToFirstThenAntecedents)
{
    // Variables: a0 a1 a2 | s0 s1. Settings: P shared by a0, a2 and s0; Q by
    // a1 and s1.
    CRuleBase base;
    auto* p = new CLinguisticSettings(0, 1);
    auto* q = new CLinguisticSettings(0, 1);
    AddVariable(base, true, "a0", p);
    AddVariable(base, true, "a1", q);
    AddVariable(base, true, "a2", p);
    AddVariable(base, false, "s0", p);
    AddVariable(base, false, "s1", q);

    struct Case {
        VariableIndex variable;
        VariableIndex holder;
    };
    const Case cases[] = {
        {-2, OwnSettingsMarker}, // s1 comes first of all
        {1, -2},                 // a1 refers to s1
        {-1, OwnSettingsMarker}, // s0 is the first with P
        {0, -1},
        {2, -1},
    };
    // The holder is the first variable in the walk that has the same settings. If that variable is
    // the one asked about, the answer is OwnSettingsMarker. For example, a2 with P walks past s1,
    // which has Q, and stops at s0, which is -1.
    for (const Case& c : cases)
        EXPECT_EQ(base.FindSettingsHolder(base.GetSettings(c.variable), c.variable), c.holder)
            << "variable " << c.variable;
    // Settings that no variable uses: the walk runs to the variable itself.
    CLinguisticSettings stranger(0, 1);
    EXPECT_EQ(base.FindSettingsHolder(&stranger, 2), OwnSettingsMarker);
}

TEST(RuleBase, RuleTextJoinsBothSides)
{
    auto wide = MakeRuleBase({"a", "b", "y", "z"}, 2, {{"ve sm", "bi", "me", "ro sm"}});
    // Variables on one side are joined with " | ", and the two sides are joined with " => ".
    EXPECT_EQ(wide->GetRuleText(0), "ve sm | bi => me | ro sm");
    auto narrow = MakeRuleBase({"x", "y"}, 1, {{"sm", "bi"}, {"me", "ml bi"}});
    EXPECT_EQ(narrow->GetRuleText(1), "me => ml bi");
    // The first argument picks the variable on its side and the second picks the rule.
    EXPECT_EQ(narrow->GetAntecedentText(0, 1), "me");
    EXPECT_EQ(narrow->GetSuccedentText(0, 1), "ml bi");
}

TEST(RuleBase, BuildKeepsACompressedSet)
{
    auto base = MakeRuleBase({"x", "y"}, 1, {{"sm", "bi"}}, {{0, 10}, {0, 1}});
    auto* value =
        dynamic_cast<CFuzValue*>(base->values[base->GetVariable(0)->valueIndices[0]].get());
    ASSERT_NE(value, nullptr);
    value->Build(*base);
    ASSERT_NE(value->fuzzySet, nullptr);
    EXPECT_STREQ(value->fuzzySet->GetTypeName(), "ocmpset");
    const double at0 = 0.0;
    const double at10 = 10.0;
    // Membership takes a pointer to the point. For "sm" on x over [0, 10] it gives 1 at the low
    // end and 0 at the high end.
    EXPECT_DOUBLE_EQ(value->fuzzySet->Membership(&at0), 1.0);
    EXPECT_DOUBLE_EQ(value->fuzzySet->Membership(&at10), 0.0);
    value->Build(*base); // rebuilding replaces the set
    EXPECT_STREQ(value->fuzzySet->GetTypeName(), "ocmpset");
}

} // namespace
