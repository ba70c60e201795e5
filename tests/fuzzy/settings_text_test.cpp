// Reading expression texts through the settings: syntax checks, term records,
// fuzzy sets, the term scanner, the recogniser and the ordering of texts.

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/recogniser.h"
#include "fuzzy/settings.h"
#include "fuzzy/syntax_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Values = std::vector<double>;

// Discretize takes the sample count through a pointer; only the sampled membership values are
// kept.
Values Sampled(const CFuzzySet& set, int n)
{
    return set.Discretize(&n)->values;
}

// Reference values for a term kind and hedge, built straight from MakeTermSet so they can be
// compared with what the text parser produces.
Values TermValues(CLinguisticSettings& settings, int kind, int hedge, int n)
{
    return Sampled(*settings.MakeTermSet(kind, hedge), n);
}

// Parses the text into n samples and checks that the set is not temporary and spans the settings'
// own bounds. The unique_ptr then frees the set and only its values are returned.
Values Parsed(CBasicSettings& settings, const std::string& text, int n)
{
    std::unique_ptr<CFuzzyDiscreteSet> set(settings.ParseToFuzzySet(text, n));
    EXPECT_FALSE(set->IsTemporary());
    EXPECT_EQ(set->total, n);
    EXPECT_EQ(set->GetLow(), settings.GetLow());
    EXPECT_EQ(set->GetHigh(), settings.GetHigh());
    return set->values;
}

// Combines two sample vectors point by point with f; b must be at least as long as a.
Values Map(const Values& a, const Values& b, double (*f)(double, double))
{
    Values out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = f(a[i], b[i]);
    return out;
}

// Stands in for the "and" connective when expected results are built.
double Min(double a, double b)
{
    return a < b ? a : b;
}

// Stands in for the "or" connective when expected results are built.
double Max(double a, double b)
{
    return a > b ? a : b;
}

// The error a call raises; message empty when it raises none.
template <class F> ESyntax ErrorOf(F&& f)
{
    // Only ESyntax is caught; any other exception passes through and fails the test.
    try {
        f();
    } catch (const ESyntax& e) {
        return e;
    }
    return ESyntax("", 0);
}

// Each test gets a fresh ordinary context [0, 10] and a symmetric one [-10, 10]. The ordinary one
// is sampled at N = 11 points.
class SettingsTextTest : public ::testing::Test {
protected:
    static constexpr int N = 11;
    CLinguisticSettings ordinary{0, 10};
    CLinguisticSettings symmetric{-10, 10};
};

// CheckSyntax returns null for a well-formed text, or an owned ESyntax with message, position and
// text. Position -2 marks a number outside the context and comes with an empty text instead of the
// input.
TEST_F(SettingsTextTest, CheckSyntaxReportsTheReadersErrors)
{
    struct Case {
        CSettings* settings;
        const char* text;
        const char* message; // null: well formed
        int position;
    };
    // Positions count characters into the text. In "sm or" the error sits at 5, the end, and in
    // "sm or -bi" it sits at 6, where -bi begins.
    const Case cases[] = {
        {&ordinary, "ve sm or (ml me and no ze)", nullptr, 0},
        {&ordinary, "about 10", nullptr, 0},
        {&ordinary, "sm or", "parse error", 5},
        {&ordinary, "5", "parse error", 0}, // numbers belong to crisp variables
        {&ordinary, "-sm", "negative term is not allowed in this context", 0},
        {&ordinary, "sm or -bi", "negative term is not allowed in this context", 6},
        {&ordinary, "about 12", "fuzzy number out of context", -2},
        {&symmetric, "-sm", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<ESyntax> error = c.settings->CheckSyntax(c.text);
        if (c.message == nullptr) {
            EXPECT_EQ(error, nullptr) << error->message;
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(error->position, c.position);
        EXPECT_EQ(error->text, c.position == -2 ? "" : c.text);
    }
}

// ParseTerm reads a text that must be one whole term. It returns false otherwise, and atomic is
// then -10 while any hedge already read stays in the record. A compound text, undef and about 3
// are accepted with negative atomic codes of their own: -4, -2 and -5.
TEST_F(SettingsTextTest, ParseTermFillsTheRecord)
{
    struct Case {
        const char* text;
        bool ok;
        int atomic;
        int hedge;
        int sign;
    };
    const Case cases[] = {
        {"ve sm", true, 0, 2, 0},      {"ze", true, 3, -1, 0},     {"ro ze", true, 3, 5, 0},
        {"sm or bi", true, -4, -1, 0}, {"undef", true, -2, -1, 0}, {"about 3", true, -5, -1, 0},
        {"very", false, -10, 2, 0},    {"not", false, -10, 8, 0},  {"small x", false, -10, -1, 0},
        {"", false, -10, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cases without a hedge expect -1, so ParseTerm overwrites the record's starting hedge of
        // 0.
        CLingTerm term; // sign 0, hedge 0
        EXPECT_EQ(ordinary.ParseTerm(c.text, term), c.ok);
        EXPECT_EQ(term.atomic, c.atomic);
        EXPECT_EQ(term.hedge, c.hedge);
        EXPECT_EQ(term.sign, c.sign);
    }

    CLingTerm term;
    // On the symmetric context the leading minus sets sign to -1, and "ex" is hedge 0.
    ASSERT_TRUE(symmetric.ParseTerm("-ex bi", term));
    EXPECT_EQ(term.atomic, 2);
    EXPECT_EQ(term.hedge, 0);
    EXPECT_EQ(term.sign, -1);

    CTriangSettings triang(0, 10);
    // Triangular settings turn a long user-term name into kAtomicUserTerm plus the term's index, 1
    // for medium.
    ASSERT_TRUE(triang.ParseTerm("medium", term));
    EXPECT_EQ(term.atomic, kAtomicUserTerm);
    EXPECT_EQ(term.userTerm, 1);
}

TEST_F(SettingsTextTest, TermTextsGiveTheSetsOfTheirTerms)
{
    struct Case {
        const char* text;
        int kind;
        int hedge;
    };
    // Short and long names, doubled parentheses and missing spaces must all give exactly the
    // samples of MakeTermSet for the listed kind and hedge. Both "vr" and "very roughly" map to
    // hedge 7.
    const Case cases[] = {
        {"sm", 0, -1},
        {"ve sm", 0, 2},
        {"very small", 0, 2},
        {"very roughly small", 0, 7},
        {"vr sm", 0, 7},
        {"ml me", 1, 4},
        {"more or less medium", 1, 4},
        {"ex bi", 2, 0},
        {"ra bi", 2, 3},
        {"ze", 3, -1},
        {"ro ze", 3, 5},
        {"( ( bi ) )", 2, -1},
        {"(bi)", 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parsed(ordinary, c.text, N), TermValues(ordinary, c.kind, c.hedge, N));
    }

    // Small is 1 at the first sample and 0 from the fifth sample on.
    const Values small = Parsed(ordinary, "sm", N);
    EXPECT_EQ(small[0], 1.0);
    for (int i = 4; i < N; ++i)
        EXPECT_EQ(small[i], 0.0) << i;
}

TEST_F(SettingsTextTest, ModifiersAndConnectives)
{
    // Expected results are built point by point from the plain terms: negation is 1 - x, "and" is
    // Min and "or" is Max.
    const Values sm = TermValues(ordinary, 0, -1, N);
    const Values me = TermValues(ordinary, 1, -1, N);
    const Values bi = TermValues(ordinary, 2, -1, N);

    Values notSm(N);
    for (int i = 0; i < N; ++i)
        notSm[i] = 1 - sm[i];
    EXPECT_EQ(Parsed(ordinary, "not sm", N), notSm);
    EXPECT_EQ(Parsed(ordinary, "no sm", N), notSm);

    // Strictly left to right at each depth.
    const Values leftFirst = Map(Map(sm, bi, Max), me, Min);
    // "sm or bi and me" is therefore (sm or bi) and me, not sm or (bi and me).
    EXPECT_EQ(Parsed(ordinary, "sm or bi and me", N), leftFirst);
    const Values andFirst = Map(Map(sm, bi, Min), me, Max);
    EXPECT_EQ(Parsed(ordinary, "sm and bi or me", N), andFirst);
    // Parentheses around the left pair change nothing, since that pair is combined first anyway; a
    // missing space before "or" is also accepted.
    EXPECT_EQ(Parsed(ordinary, "( sm and bi ) or me", N), andFirst);
    EXPECT_EQ(Parsed(ordinary, "(sm and bi)or me", N), andFirst);
    // Parentheses on the right force the inner "or" to be combined before the "and".
    EXPECT_EQ(Parsed(ordinary, "sm and ( bi or me )", N), Map(sm, Map(bi, me, Max), Min));
    EXPECT_EQ(Parsed(ordinary, "sm or (bi and (me or not sm))", N),
              Map(sm, Map(bi, Map(me, notSm, Max), Min), Max));
    EXPECT_EQ(Parsed(ordinary, "(sm or bi) and (me or sm)", N),
              Map(Map(sm, bi, Max), Map(me, sm, Max), Min));
}

TEST_F(SettingsTextTest, SpecialValuesAndFuzzyNumbers)
{
    // undef and ignor both give membership 1 at every sample, with or without parentheses.
    EXPECT_EQ(Parsed(ordinary, "undef", N), Values(N, 1.0));
    EXPECT_EQ(Parsed(ordinary, "ignor", N), Values(N, 1.0));
    EXPECT_EQ(Parsed(ordinary, "( undef )", N), Values(N, 1.0));

    // The fuzzy number is checked against MakeAboutSet(5), which is 1 at sample 5; extra spaces
    // after "about" are accepted.
    const Values about5 = Sampled(*ordinary.MakeAboutSet(5), N);
    EXPECT_EQ(about5[5], 1.0);
    EXPECT_EQ(Parsed(ordinary, "about 5", N), about5);
    EXPECT_EQ(Parsed(ordinary, "about   5", N), about5);
    // The number ends the operand like a name does.
    EXPECT_EQ(Parsed(ordinary, "about 5 or sm", N),
              Map(about5, TermValues(ordinary, 0, -1, N), Max));
    EXPECT_EQ(Parsed(ordinary, "( about 5 )", N), about5);
}

// ParseToFuzzySet throws an ESyntax whose text is a normalised copy of the input, and the position
// indexes that copy. Runs of spaces shrink to one, parentheses are set apart and outer spaces are
// dropped. For example "((sm)" becomes "( ( sm )", 8 characters long, and the missing parenthesis
// is reported at 8, its end. In "+ ve -sm" the bad sign is at 5, where "-sm" begins.
TEST_F(SettingsTextTest, ErrorsCarryTheirPositionInTheNormalisedText)
{
    struct Case {
        const char* text;
        const char* message;
        int position;
        const char* normalised;
    };
    const Case cases[] = {
        {"sm )", "too much right parentheses", 3, "sm )"},
        {"sm)", "too much right parentheses", 3, "sm )"},
        {"( sm", "missing right parenthesis", 4, "( sm"},
        {"((sm)", "missing right parenthesis", 8, "( ( sm )"},
        {"sm bi", "connective expected", 3, "sm bi"},
        {"sm land bi", "no linguistic connective expected", 10, "sm land bi"},
        {"(sm lor bi)", "no linguistic connective expected", 12, "( sm lor bi )"},
        {"tall", "atomic term expected", 0, "tall"},
        {"", "atomic term expected", 0, ""},
        {"  (  ", "atomic term expected", 1, "("},
        {"sm and", "atomic term expected", 6, "sm and"},
        {"sm and ()", "atomic term expected", 9, "sm and ( )"},
        {"+ ve -sm", "bad sign", 5, "+ ve -sm"},
        {"- ve +sm", "bad sign", 5, "- ve +sm"},
        {"about 12", "fuzzy number out of context", 5, "about 12"},
        {"about -1", "fuzzy number out of context", 5, "about -1"},
        {"about nan", "fuzzy number out of context", 5, "about nan"},
        {"about5x", "connective expected", 6, "about5x"},
        {"ex me", "", 0, nullptr}, // no shape for this pair; see below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Deleting the set keeps a case that parses from leaking; ErrorOf then returns an empty
        // message, which fails the comparison.
        const ESyntax e = ErrorOf([&] { delete ordinary.ParseToFuzzySet(c.text, N); });
        // This case only has to fail, with any message.
        if (c.normalised == nullptr) {
            EXPECT_NE(e.message, "");
            continue;
        }
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.position, c.position);
        EXPECT_EQ(e.text, c.normalised);
    }
}

TEST_F(SettingsTextTest, NormalisedCopySetsOffPunctuationAndControlCharacters)
{
    // A tab is a word of its own, so it is no separator between names.
    const ESyntax e = ErrorOf([&] { delete ordinary.ParseToFuzzySet("sm\tor bi", N); });
    // The copy also puts spaces around the comma and '<', as it does around parentheses.
    EXPECT_EQ(e.message, "connective expected");
    EXPECT_EQ(e.text, "sm \t or bi");
    const ESyntax f = ErrorOf([&] { delete ordinary.ParseToFuzzySet("  sm,bi<", N); });
    EXPECT_EQ(f.text, "sm , bi <");
}

TEST_F(SettingsTextTest, SignsOnASymmetricContext)
{
    // On [-10, 10], "-sm" gives the set of kind 8. The loop shows that set is small read
    // backwards: sample i equals small's sample 20 - i.
    const int n = 21;
    const Values mirrored = TermValues(symmetric, 8, -1, n);
    EXPECT_EQ(Parsed(symmetric, "-sm", n), mirrored);
    EXPECT_EQ(Parsed(symmetric, "- sm", n), mirrored);
    const Values sm = TermValues(symmetric, 0, -1, n);
    for (int i = 0; i < n; ++i)
        EXPECT_DOUBLE_EQ(mirrored[i], sm[n - 1 - i]) << i;

    // The sign moves past the hedge onto the term.
    EXPECT_EQ(Parsed(symmetric, "- ve small", n), TermValues(symmetric, 8, 2, n));
    EXPECT_EQ(Parsed(symmetric, "-ve small", n), TermValues(symmetric, 8, 2, n));
    EXPECT_EQ(Parsed(symmetric, "+ ve small", n), TermValues(symmetric, 4, 2, n));

    // A negation keeps only the half of its sign.
    const Values plusSm = TermValues(symmetric, 4, -1, n);
    // "not +sm" is 0 on samples 0 to 9, the negative half, and 1 - (+small) from the middle sample
    // on. "- not sm" is the mirror case: 0 from sample 10 on.
    const Values notPlus = Parsed(symmetric, "not +sm", n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(notPlus[i], i < 10 ? 0.0 : 1 - plusSm[i]) << i;
    const Values minusNot = Parsed(symmetric, "- not sm", n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(minusNot[i], i >= 10 ? 0.0 : 1 - mirrored[i]) << i;
    // Not on an ordinary context.
    EXPECT_EQ(Parsed(ordinary, "not +sm", N)[0], 0.0);
    // On [0, 10], "not +sm" is still 0 at the first sample, while plain "not bi" is not.
    EXPECT_NE(Parsed(ordinary, "not bi", N)[0], 0.0);
}

TEST_F(SettingsTextTest, TriangularSettingsUseTheirUserTermsAndPowerModifiers)
{
    // Triangular settings parse names to their own user terms. "very" raises each sample to the
    // power 0.5, "ro" squares it, and "or" is Max.
    CTriangSettings triang(0, 10);
    const Values sm = Parsed(triang, "sm", N);
    const CFuzzyTriangSet triangle(0, 0, 5, 0, 10);
    EXPECT_EQ(sm, Sampled(triangle, N));
    const Values verySm = Parsed(triang, "very sm", N);
    for (int i = 0; i < N; ++i)
        EXPECT_DOUBLE_EQ(verySm[i], std::pow(sm[i], 0.5)) << i;
    const Values roughlyBig = Parsed(triang, "ro big", N);
    const Values big = Parsed(triang, "bi", N);
    for (int i = 0; i < N; ++i)
        EXPECT_DOUBLE_EQ(roughlyBig[i], std::pow(big[i], 2.0)) << i;
    EXPECT_EQ(Parsed(triang, "small or big", N), Map(sm, big, Max));
    // The standard connectives are unknown here.
    EXPECT_EQ(ErrorOf([&] { delete triang.ParseToFuzzySet("sm land bi", N); }).message,
              "connective expected");
}

// ScanTerm returns 0 and fills atomic, hedge and sign, or returns -1 and leaves atomic and hedge
// at 99. Sign is written in every case, even on failure: 0 for none or '+' and -1 for '-',
// replacing the 5 set before the call. For "sm and bi" it reports small.
TEST_F(SettingsTextTest, ScanTermReadsTheLastStandardTerm)
{
    struct Case {
        const char* text;
        int result;
        int atomic;
        int hedge;
        int sign;
    };
    const Case cases[] = {
        {"ve sm", 0, 0, 2, 0},    {"-bi", 0, 2, -1, -1}, {"+bi", 0, 2, -1, 0},
        {"- ve sm", 0, 0, 2, -1}, {"vr me", 0, 1, 7, 0}, {"sm and bi", 0, 0, -1, 0},
        {"tall", -1, 99, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CLingTerm term(99, 99, 0, 0);
        term.sign = 5;
        EXPECT_EQ(ordinary.ScanTerm(c.text, term), c.result);
        EXPECT_EQ(term.atomic, c.atomic);
        EXPECT_EQ(term.hedge, c.hedge);
        EXPECT_EQ(term.sign, c.sign);
    }
    CLingTerm term;
    // A second sign inside an already signed term throws instead of returning -1.
    EXPECT_EQ(ErrorOf([&] { ordinary.ScanTerm("+ ve -sm", term); }).message, "bad sign");
}

// Normalize returns what the recogniser wrote. Short names become long names and spacing is
// rebuilt, and on an error the output stops where reading stopped: "sm bi" yields "small",
// "about3" yields "about", and "tall" yields nothing. On triangular settings the words come back
// as read and run together.
TEST_F(SettingsTextTest, RecogniserWritesTheCanonicalForm)
{
    struct Case {
        CBasicSettings* settings;
        const char* text;
        const char* canonical;
    };
    CTriangSettings triang(0, 10);
    const Case cases[] = {
        {&ordinary, "ve sm", "very small"},
        {&ordinary, "vr bi", "very roughly big"},
        {&ordinary, "very roughly small", "very roughly small"},
        {&ordinary, "about 3", "about 3"},
        {&ordinary, "about   3.50", "about 3.50"},
        {&ordinary, "sm land bi", "smallshem ham and azbig"},
        {&ordinary, "( ml me lor ze )", "(more or less mediumfug ho or azzero)"},
        {&ordinary, "ex sm and qr bi", "extremely smallandquite roughly big"},
        {&ordinary, "not sm", "notsmall"},
        {&ordinary, "+sm", "+small"},
        {&ordinary, "-sm", "-"}, // no negative side: stops at the sign
        {&symmetric, "-ro ze", "-roughly zero"},
        {&ordinary, "tall", ""},
        {&ordinary, "sm bi", "small"},
        {&ordinary, "about3", "about"},
        {&ordinary, "about x", "about "},
        {&ordinary, "about 30", "about 30"}, // written before it is checked
        {&ordinary, "(sm", "(small"},
        {&triang, "very sm or big", "verysmorbig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.settings->Normalize(c.text), c.canonical);
    }
}

// Driving the recogniser directly gives the message behind each cut-off output above. EchoText is
// empty after each of these failures.
TEST_F(SettingsTextTest, RecogniserErrors)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"about3", "Space required"},
        {"about x", "Number expected"},
        {"about 30", "fuzzy number out of context"},
        {"(sm", "missing right parenthesis"},
        {"sm bi", "connective expected"},
        {"tall", "atomic term expected"},
        {"-sm", "negative term is not allowed in this context"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRecogniser recogniser(ordinary, c.text, false);
        EXPECT_EQ(ErrorOf([&] { recogniser.RecognizeExpression(); }).message, c.message);
        EXPECT_EQ(recogniser.EchoText(), "");
    }
    // Deep nesting ends with an error, not with the end of the stack.
    const std::string deep(100000, '(');
    // 100000 open parentheses come back as only 1001 characters, so the output does not grow with
    // the nesting.
    EXPECT_EQ(ordinary.Normalize(deep).size(), 1001u);
}

// CompareExpressionTexts gives 1 when the first text comes first and 0 when the second does. It
// gives -1 when both texts are the same or either fails the syntax check. Smaller terms and
// numbers come first, a hedged term comes before its plain term, and on the symmetric context -bi
// comes before sm.
TEST_F(SettingsTextTest, CompareExpressionTexts)
{
    struct Case {
        const char* text1;
        const char* text2;
        int result;
    };
    const Case cases[] = {
        {"sm", "me", 1},           {"me", "sm", 0},
        {"vr bi", "bi", 1},        {"bi", "vr bi", 0},
        {"ex sm", "sm", 1},        {"sm or", "sm", -1},
        {"sm", "-sm", -1},         {"about 5", "about 6", 1},
        {"about 6", "about 5", 0}, {"about 5", "about 5", -1},
        {"undef", "sm", 0},        {"ignor", "UNDEF", -1}, // rejected by the syntax check
        {"sm or bi", "sm", 0},                             // both scan to small
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text1) + " / " + c.text2);
        EXPECT_EQ(ordinary.CompareExpressionTexts(c.text1, c.text2), c.result);
    }
    EXPECT_EQ(symmetric.CompareExpressionTexts("-bi", "sm"), 1);
}

} // namespace
