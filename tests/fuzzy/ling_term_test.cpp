/*
 * Checks the linguistic term record in several ways: how it prints in abbreviated form, the
 * specificity rank of each atomic and hedge pair, how two terms compare by specificity, term
 * equality, and the IsBefore order along the axis. Terms are built through Term, which keeps the
 * coefficients at zero. Most tests walk a table of cases and print the terms involved when a check
 * fails.
 */
#include "fuzzy/ling_term.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The constructor takes only atomic, hedge and the two coefficients, so the sign has to be set
// afterwards.
CLingTerm Term(int atomic, int hedge, int sign = 0)
{
    CLingTerm t(atomic, hedge, 0.0, 0.0);
    t.sign = sign;
    return t;
}

// Returns the printed text. The integer that PrintAbbreviated returns (0 or -1 in these cases) is
// passed out only when the caller supplies a place for it.
std::string Print(const CLingTerm& t, int* result = nullptr)
{
    std::string text;
    int r = t.PrintAbbreviated(text);
    if (result)
        *result = r;
    return text;
}

TEST(LingTermTest, DefaultRecordIsExtremelySmall)
{
    CLingTerm t;
    EXPECT_EQ(t.atomic, 0);
    EXPECT_EQ(t.hedge, 0);
    EXPECT_EQ(t.sign, 0);
    EXPECT_EQ(t.leftCoef, 0.0);
    EXPECT_EQ(t.rightCoef, 0.0);
    EXPECT_EQ(Print(t), "ex sm");
}

TEST(LingTermTest, PrintAbbreviated)
{
    struct Case {
        CLingTerm term;
        const char* text;
        int result;
    };
    // A user term prints as user_ex whatever its hedge, index and sign: hedge 3, index 4 and sign
    // -1 add nothing to the text.
    CLingTerm user = Term(kAtomicUserTerm, 3, -1);
    user.userTerm = 4;
    // An unknown atomic or hedge code prints as N/A in its own place and makes the result -1,
    // while the known part still prints, as in "N/A sm" or "-vr N/A".
    const Case cases[] = {
        {Term(kAtomicMedium, kHedgeMoreOrLess, -1), "-ml me", 0},
        {Term(kAtomicBig, kHedgeNone, 1), "bi", 0}, // a plus sign is never printed
        {Term(kAtomicZero, kHedgeRoughly), "ro ze", 0},
        {Term(kAtomicSmall, kHedgeNegation), "no sm", 0},
        {Term(kAtomicUndef, kHedgeNone), "undef", 0},
        {Term(7, kHedgeNone), "N/A", -1},
        {user, "user_ex", 0},
        {Term(kAtomicSmall, 9), "N/A sm", -1},
        {Term(kAtomicFuzzyNumber, kHedgeVeryRoughly, -1), "-vr N/A", -1},
    };
    for (const Case& c : cases) {
        int result = 7;
        EXPECT_EQ(Print(c.term, &result), c.text);
        EXPECT_EQ(result, c.result) << c.text;
    }
}

TEST(LingTermTest, PrintIntoMinerBuffer)
{
    char buffer[kAbbreviatedBufferSize];
    // A minus sign followed by two unknown parts is the longest text these cases produce, and it
    // must fit the char-array overload.
    CLingTerm worst = Term(99, 99, -1);
    EXPECT_EQ(worst.PrintAbbreviated(buffer), -1);
    EXPECT_STREQ(buffer, "-N/A N/A");
}

TEST(LingTermTest, SpecificityRank)
{
    struct Case {
        int atomic, hedge, rank;
    };
    // Lower ranks are more specific: ex sm has 12 and sm has 19. A rank of -1 marks pairs without
    // a rank, such as medium or zero with very, and codes out of range. The ignored atomic ranks
    // 0.
    const Case cases[] = {
        {kAtomicSmall, kHedgeExtremely, 12},
        {kAtomicBig, kHedgeVeryRoughly, 28},
        {kAtomicSmall, kHedgeNone, 19},
        {kAtomicBig, kHedgeNegation, 50},
        {kAtomicMedium, kHedgeNone, 29},
        {kAtomicMedium, kHedgeMoreOrLess, 32},
        {kAtomicMedium, kHedgeVery, -1},
        {kAtomicMedium, kHedgeNegation, 45},
        {kAtomicZero, kHedgeNone, 8},
        {kAtomicZero, kHedgeRoughly, 12},
        {kAtomicZero, kHedgeVery, -1},
        {kAtomicZero, kHedgeNegation, 60},
        {kAtomicUndef, kHedgeVery, 65},
        {kAtomicUserTerm, kHedgeNone, 10},
        {kAtomicConnective, kHedgeNone, 30},
        {kAtomicFuzzyNumber, kHedgeNone, 8},
        {kAtomicIgnor, kHedgeNone, 0},
        {kAtomicNothing, kHedgeNone, -1},
        {kAtomicSmall, 9, -1},
        {kAtomicBig, -2, -1},
        {5, kHedgeNone, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecificityRank(Term(c.atomic, c.hedge)), c.rank)
            << "atomic " << c.atomic << " hedge " << c.hedge;
}

TEST(LingTermTest, CompareSpecificity)
{
    struct Case {
        CLingTerm a, b;
        int result;
    };
    // A result of 1 means the first term is the more specific, 2 means the second is, and 0 means
    // they are equal. A result of 100 means the two cannot be compared, as with different signs or
    // different atomics.
    const Case cases[] = {
        {Term(kAtomicSmall, kHedgeExtremely), Term(kAtomicSmall, kHedgeNone), 1},
        {Term(kAtomicBig, kHedgeVeryRoughly), Term(kAtomicBig, kHedgeNone), 2},
        {Term(kAtomicSmall, kHedgeNone), Term(kAtomicSmall, kHedgeNone, -1), 100},
        {Term(kAtomicMedium, kHedgeMoreOrLess), Term(kAtomicBig, kHedgeMoreOrLess), 100},
        {Term(kAtomicSmall, kHedgeVery), Term(kAtomicSmall, kHedgeVery), 0},
        // "no hedge" sits between "very" and "rather"
        {Term(kAtomicSmall, kHedgeVery), Term(kAtomicSmall, kHedgeNone), 1},
        {Term(kAtomicSmall, kHedgeRather), Term(kAtomicSmall, kHedgeNone), 2},
        {Term(kAtomicMedium, kHedgeVeryRoughly), Term(kAtomicMedium, kHedgeNegation), 1},
        // zero and the negative codes only compare as equal or not at all
        {Term(kAtomicZero, kHedgeNone), Term(kAtomicZero, kHedgeRoughly), 100},
        {Term(kAtomicUserTerm, kHedgeNone), Term(kAtomicUserTerm, kHedgeVery), 100},
        {Term(kAtomicZero, kHedgeRoughly), Term(kAtomicZero, kHedgeRoughly), 0},
    };
    for (const Case& c : cases) {
        // The printed texts serve only the failure message.
        std::string a = Print(c.a), b = Print(c.b);
        EXPECT_EQ(CompareSpecificity(c.a, c.b), c.result) << a << " vs " << b;
    }
}

TEST(LingTermTest, IsEqualTermIgnoresCoefficientsAndUserIndex)
{
    CLingTerm a(kAtomicBig, kHedgeVery, 0.6, 0.6);
    CLingTerm b(kAtomicBig, kHedgeVery, 0.0, 1.0);
    b.userTerm = 3;
    // Only atomic, hedge and sign take part: differing coefficients and user index still compare
    // equal, but a changed sign does not.
    EXPECT_TRUE(IsEqualTerm(a, b));
    b.sign = 1;
    EXPECT_FALSE(IsEqualTerm(a, b));
}

TEST(LingTermTest, IsBeforeCases)
{
    CLingTerm sm = Term(kAtomicSmall, kHedgeNone), me = Term(kAtomicMedium, kHedgeNone);
    CLingTerm bi = Term(kAtomicBig, kHedgeNone), vrBi = Term(kAtomicBig, kHedgeVeryRoughly);
    EXPECT_TRUE(IsBefore(sm, me));
    EXPECT_FALSE(IsBefore(me, sm));
    // A negative term comes before a positive one, even negative big before positive small.
    EXPECT_TRUE(IsBefore(Term(kAtomicBig, kHedgeNone, -1), sm));
    // On the positive big side the wider hedge lies nearer medium, so it comes first.
    EXPECT_TRUE(IsBefore(vrBi, bi));
    EXPECT_FALSE(IsBefore(bi, vrBi));
    // On the negative side big lies outermost and comes first.
    EXPECT_TRUE(IsBefore(Term(kAtomicBig, kHedgeNone, -1), Term(kAtomicSmall, kHedgeNone, -1)));
    EXPECT_TRUE(IsBefore(Term(kAtomicBig, kHedgeExtremely, -1), Term(kAtomicBig, kHedgeNone, -1)));
    EXPECT_TRUE(
        IsBefore(Term(kAtomicSmall, kHedgeNone, -1), Term(kAtomicSmall, kHedgeExtremely, -1)));
    EXPECT_FALSE(IsBefore(Term(kAtomicZero, kHedgeNone), Term(kAtomicZero, kHedgeRoughly)));
}

// The admissible expressions of an ordinary context, in their order along the
// axis: each must come before every later one.
TEST(LingTermTest, IsBeforeOrdersTheAxis)
{
    // Small runs from its narrowest hedge (extremely) out through the bare term to very roughly.
    // Medium takes the bare term and then the widening hedges. Big mirrors small, and zero closes
    // the list.
    std::vector<CLingTerm> axis;
    for (int h : {0, 1, 2, -1, 3, 4, 5, 6, 7})
        axis.push_back(Term(kAtomicSmall, h));
    for (int h : {-1, 4, 5, 6, 7})
        axis.push_back(Term(kAtomicMedium, h));
    for (int h : {7, 6, 5, 4, 3, -1, 2, 1, 0})
        axis.push_back(Term(kAtomicBig, h));
    axis.push_back(Term(kAtomicZero, kHedgeNone));

    // Checking every pair in both directions shows that IsBefore orders all 24 terms strictly, not
    // just neighbours.
    for (size_t i = 0; i < axis.size(); ++i)
        for (size_t j = i + 1; j < axis.size(); ++j) {
            EXPECT_TRUE(IsBefore(axis[i], axis[j])) << Print(axis[i]) << " < " << Print(axis[j]);
            EXPECT_FALSE(IsBefore(axis[j], axis[i])) << Print(axis[j]) << " < " << Print(axis[i]);
        }
}

} // namespace
