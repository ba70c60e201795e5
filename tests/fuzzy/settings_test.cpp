/*
 * Checks the fixed defaults each settings class builds in its constructor: type name, symmetric
 * flag, context bounds, user terms, modifiers and connectives. It then checks how CopyUserTerms
 * and BestUserTerm use those lists. ExpectUserTerms and Names turn the settings' element lists
 * into plain values so whole lists can be compared with literal tables. CTriangSettings terms are
 * pinned corner by corner for a zero-based context, a signed context and ranges that get no terms.
 * CLinguisticSettings supplies the symmetric flag, its four linguistic parameters, a copy target
 * and an empty case for BestUserTerm.
 */
#include "fuzzy/settings.h"

#include "fuzzy/fuzzy_operators.h"
#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Expected user term: its short and long name, and the three corners given to CFuzzyTriangSet in
// the order a, b, c.
struct Triangle {
    std::string name, fullName;
    double a, b, c;
};

// Compares the settings' user terms with the table entry by entry, in order. Each term must carry
// exactly the two names, be a CFuzzyTriangSet with the given corners and share the settings' low
// and high bounds. The size ASSERT stops the loop from indexing past either vector, and the cast
// ASSERT stops it from reading a term of another shape.
void ExpectUserTerms(const CBasicSettings& s, const std::vector<Triangle>& expected)
{
    ASSERT_EQ(static_cast<int>(s.userTerms.size()), static_cast<int>(expected.size()));
    for (int i = 0; i < static_cast<int>(s.userTerms.size()); ++i) {
        const CNamedElement<CFuzzySet>* term = s.userTerms[i].get();
        const Triangle& t = expected[static_cast<size_t>(i)];
        EXPECT_EQ(term->names, std::vector<std::string>({t.name, t.fullName}));
        const auto* set = dynamic_cast<const CFuzzyTriangSet*>(term->element.get());
        ASSERT_NE(set, nullptr) << t.name;
        EXPECT_DOUBLE_EQ(set->a, t.a) << t.name;
        EXPECT_DOUBLE_EQ(set->b, t.b) << t.name;
        EXPECT_DOUBLE_EQ(set->c, t.c) << t.name;
        EXPECT_EQ(set->GetLow(), s.GetLow());
        EXPECT_EQ(set->GetHigh(), s.GetHigh());
    }
}

// Collects the name list of each modifier in list order, so a whole modifier list can be checked
// with one nested initializer.
std::vector<std::vector<std::string>> Names(const CModifierArray& list)
{
    std::vector<std::vector<std::string>> names;
    for (const auto& e : list)
        names.push_back(e->names);
    return names;
}

// Basic settings build no user terms, so MakeTermSet(0, -1) yields null. The only modifier is a
// negation named not/no, and the two connectives are the min t-norm as "and" and the max t-conorm
// as "or", in that order.
TEST(SettingsTest, BasicSettingsHaveTheDefaultOperators)
{
    CBasicSettings s(0, 10);
    EXPECT_STREQ(s.GetTypeName(), "basic");
    EXPECT_FALSE(s.IsSingleton());
    EXPECT_EQ(s.symmetric, 0);
    EXPECT_EQ(s.context.dimension, 1);
    EXPECT_EQ(s.GetLow(), 0);
    EXPECT_EQ(s.GetHigh(), 10);
    EXPECT_EQ(static_cast<int>(s.userTerms.size()), 0);
    EXPECT_EQ(s.MakeTermSet(0, -1), nullptr);

    EXPECT_EQ(Names(s.modifiers), (std::vector<std::vector<std::string>>{{"not", "no"}}));
    EXPECT_NE(dynamic_cast<CNegation*>(s.modifiers[0]->element.get()), nullptr);
    ASSERT_EQ(static_cast<int>(s.connectives.size()), 2);
    EXPECT_EQ(s.connectives[0]->names, std::vector<std::string>({"and"}));
    EXPECT_NE(dynamic_cast<CMinTNorm*>(s.connectives[0]->element.get()), nullptr);
    EXPECT_EQ(s.connectives[1]->names, std::vector<std::string>({"or"}));
    EXPECT_NE(dynamic_cast<CMaxTConorm*>(s.connectives[1]->element.get()), nullptr);
}

// On [0, 10] the three terms meet at the midpoint 5. Small runs 0, 0, 5, medium peaks at 5 with
// feet at 2.5 and 7.5, and big runs 5, 10, 10.
TEST(SettingsTest, TriangularSettingsOverZeroBasedContext)
{
    CTriangSettings s(0, 10);
    EXPECT_STREQ(s.GetTypeName(), "triang");
    ExpectUserTerms(
        s, {{"sm", "small", 0, 0, 5}, {"me", "medium", 2.5, 5, 7.5}, {"bi", "big", 5, 10, 10}});
    EXPECT_EQ(Names(s.modifiers), (std::vector<std::vector<std::string>>{
                                      {"not", "no"}, {"ve", "very"}, {"ro", "roughly"}}));
    // "very" takes the square root, "roughly" squares.
    EXPECT_EQ(s.modifiers[1]->element->Apply(0.25), 0.5);
    // 0.25 and 0.5 are exact in binary, so the square root and the square compare exactly, with no
    // tolerance needed.
    EXPECT_EQ(s.modifiers[2]->element->Apply(0.5), 0.25);
    EXPECT_EQ(static_cast<int>(s.connectives.size()), 2);
}

// On [-6, 3] each side of zero is cut into three equal steps: 6 / 3 = 2 on the negative side and 3
// / 3 = 1 on the positive side. Zero spans both sides, with feet at -2 and 1, and the outer terms
// stop flat at the bounds.
TEST(SettingsTest, TriangularSettingsOverSignedContext)
{
    CTriangSettings s(-6, 3);
    ExpectUserTerms(s, {{"-bi", "-big", -6, -6, -4},
                        {"-me", "-medium", -6, -4, -2},
                        {"-sm", "-small", -4, -2, 0},
                        {"ze", "zero", -2, 0, 1},
                        {"+sm", "+small", 0, 1, 2},
                        {"+me", "+medium", 1, 2, 3},
                        {"+bi", "+big", 2, 3, 3}});
}

TEST(SettingsTest, TriangularSettingsWithoutTerms)
{
    // None of these three ranges gets any user terms, yet each keeps all three modifiers.
    for (auto [low, high] : {std::pair{2.0, 10.0}, {-5.0, 0.0}, {-5.0, -1.0}}) {
        CTriangSettings s(low, high);
        EXPECT_EQ(static_cast<int>(s.userTerms.size()), 0) << low << " " << high;
        EXPECT_EQ(static_cast<int>(s.modifiers.size()), 3);
    }
}

TEST(SettingsTest, LinguisticSettingsSymmetricOnlyForMirroredContext)
{
    // Only (-5, 5), whose low is the negative of its high, sets symmetric to 1; (-5, 4) and (0,
    // 10) give 0.
    CLinguisticSettings symmetric(-5, 5), lopsided(-5, 4), ordinary(0, 10);
    EXPECT_STREQ(symmetric.GetTypeName(), "linguistic");
    EXPECT_EQ(symmetric.symmetric, 1);
    EXPECT_EQ(lopsided.symmetric, 0);
    EXPECT_EQ(ordinary.symmetric, 0);
    EXPECT_EQ(static_cast<int>(ordinary.userTerms.size()), 0);
    EXPECT_EQ(static_cast<int>(ordinary.modifiers.size()), 1);
    EXPECT_EQ(static_cast<int>(ordinary.connectives.size()), 2);

    // GetLingParams writes through the pointer, so the buffer must hold the four values read
    // below.
    double params[4];
    ordinary.GetLingParams(params);
    EXPECT_EQ(params[0], 0.05);
    EXPECT_EQ(params[1], 0.94);
    EXPECT_EQ(params[2], 0.304);
    EXPECT_EQ(params[3], 0.4);
}

// The source on [0, 10] holds its three default triangles plus three added sets. The target on [0,
// 20] has no terms of its own, so after the copy it holds those six terms in source order.
TEST(SettingsTest, CopyUserTermsKeepsParametersAndTakesTheNewContext)
{
    CTriangSettings source(0, 10);
    source.userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "q", std::make_unique<CFuzzyQuadraticSet>(1, 2, 3, 4, 5, 6, 0, 10)));
    source.userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "t", std::make_unique<CFuzzyTrapezoidSet>(1, 2, 3, 4, 0, 10)));
    source.userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "g", std::make_unique<CFuzzyGaussianSet>(1, 2, 3, 4, 0, 10)));

    CLinguisticSettings target(0, 20);
    target.CopyUserTerms(source);
    ASSERT_EQ(static_cast<int>(target.userTerms.size()), 6);

    const CNamedElement<CFuzzySet>* small = target.userTerms[0].get();
    EXPECT_EQ(small->names, std::vector<std::string>({"sm", "small"}));
    // The copy is a separate object, not the source's pointer.
    EXPECT_NE(small->element.get(), source.userTerms[0]->element.get());
    const auto* triangle = dynamic_cast<const CFuzzyTriangSet*>(small->element.get());
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->a, 0);
    EXPECT_EQ(triangle->b, 0);
    EXPECT_EQ(triangle->c, 5); // not rescaled to the wider context
    EXPECT_EQ(triangle->GetLow(), 0);
    EXPECT_EQ(triangle->GetHigh(), 20);

    const char* kinds[] = {"quadratic", "trapezoid", "gaussian"};
    // Indices 3 to 5 hold the added sets in both lists, because both lists start with the same
    // three defaults.
    for (int i = 3; i < 6; ++i) {
        const auto* copy = dynamic_cast<const CFuzzyParamSet*>(target.userTerms[i]->element.get());
        const auto* original =
            dynamic_cast<const CFuzzyParamSet*>(source.userTerms[i]->element.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetTypeName(), kinds[i - 3]);
        ASSERT_EQ(copy->GetParamCount(), original->GetParamCount());
        // Six slots are enough here: the quadratic set was built from six values before its bounds
        // 0 and 10.
        double a[6], b[6];
        copy->GetParams(a);
        original->GetParams(b);
        for (int k = 0; k < copy->GetParamCount(); ++k)
            EXPECT_EQ(a[k], b[k]);
        EXPECT_EQ(copy->GetHigh(), 20);
    }

    // Appends after the terms already there.
    target.CopyUserTerms(source);
    // A second copy appends another six terms, so 6 + 6 = 12.
    EXPECT_EQ(static_cast<int>(target.userTerms.size()), 12);
}

// With no user terms, BestUserTerm returns false and leaves atomic and userTerm as they were. On
// [0, 10] at 3.75, small gives (5 - 3.75) / 5 = 0.25 and medium gives (3.75 - 2.5) / 2.5 = 0.5, so
// index 1 wins. At 10 only big reaches 1.
TEST(SettingsTest, BestUserTerm)
{
    CLinguisticSettings none(0, 10);
    CLingTerm record(kAtomicBig, kHedgeVery, 0, 0);
    record.userTerm = 7;
    EXPECT_FALSE(none.BestUserTerm(3, record));
    EXPECT_EQ(record.atomic, kAtomicBig);
    EXPECT_EQ(record.userTerm, 7);

    CTriangSettings s(0, 10);
    EXPECT_TRUE(s.BestUserTerm(3.75, record));
    EXPECT_EQ(record.atomic, kAtomicUserTerm);
    EXPECT_EQ(record.userTerm, 1); // me 0.5 against sm 0.25
    EXPECT_TRUE(s.BestUserTerm(10, record));
    EXPECT_EQ(record.userTerm, 2);

    // Equal memberships keep the first; nothing fitting still names a term.
    s.userTerms.push_back(std::make_unique<CNamedElement<CFuzzySet>>(
        "big2", std::make_unique<CFuzzyTriangSet>(5, 10, 10, 0, 10)));
    // big2 repeats big's corners, so both give 1 at 10 and index 2 stays. At -50 every term gives
    // 0, and index 0 is named.
    EXPECT_TRUE(s.BestUserTerm(10, record));
    EXPECT_EQ(record.userTerm, 2);
    EXPECT_TRUE(s.BestUserTerm(-50, record));
    EXPECT_EQ(record.userTerm, 0);
}

} // namespace
