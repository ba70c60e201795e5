/*
 * Checks the linguistic settings of a context. This covers the 25 admissible expressions and their
 * coefficients, the shape table and how it is recomputed from lingParams, the quadratic sets made
 * for an atomic (or signed kind) with a hedge, about-sets, value descriptions and typical values.
 * Every set that is made lives on a normalised universe, [0, 1] for an ordinary context and [-1,
 * 1] for a symmetric one; the context bounds only scale the values that are described.
 * DescribeLiterally restates the description by making and scoring each candidate set on every
 * call, and one test compares it with the prebuilt DescribeValue over many contexts, values and
 * modes.
 */
#include "fuzzy/linguistic_settings.h"

#include "fuzzy/fuzzy_param_set.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Points = std::array<double, 6>;

// Every set here is quadratic with six points, so the count is checked before the points are
// copied into a fixed array.
Points ParamsOf(const CFuzzyParamSet& set)
{
    Points p{};
    EXPECT_EQ(set.GetParamCount(), 6);
    set.GetParams(p.data());
    return p;
}

// Compares all six points within the tolerance and names the failing point as p1 to p6.
void ExpectPoints(const Points& actual, const Points& expected, double tolerance,
                  const std::string& what)
{
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " p" << i + 1;
}

std::string Abbreviated(const CLingTerm& t)
{
    std::string text;
    t.PrintAbbreviated(text);
    return text;
}

// The admissible expressions with their shapes and coefficients under the
// default parameters, in the order of allowedTerms.
struct Expression {
    const char* text;
    int atomic, hedge;
    Points points;
    // The expected leftCoef and rightCoef. They are zero for bare atomics and differ from each
    // other only for the medium hedges.
    double left, right;
};

// Order: small with hedges -1 to 7, big the same, medium with the bare term and hedges 4 to 7,
// then zero bare and roughly, giving 25 rows. Narrowing hedges scale small towards 0 by their
// coefficient: ex sm is sm times 0.2, so 0.24 becomes 0.048. They pull big towards 1: 1 - (1 -
// 0.44) * 0.2 = 0.888.
const Expression kExpressions[] = {
    {"sm", 0, -1, {0, 0, 0, 0.05, 0.24, 0.36}, 0, 0},
    {"ex sm", 0, 0, {0, 0, 0, 0.01, 0.048, 0.072}, 0.2, 0.2},
    {"si sm", 0, 1, {0, 0, 0, 0.02, 0.096, 0.144}, 0.4, 0.4},
    {"ve sm", 0, 2, {0, 0, 0, 0.03, 0.144, 0.216}, 0.6, 0.6},
    {"ra sm", 0, 3, {0, 0, 0, 0.125, 0.2323, 0.3}, 2.5, 2.5},
    {"ml sm", 0, 4, {0, 0, 0, 0.119, 0.2912, 0.4}, 2.38, 2.38},
    {"ro sm", 0, 5, {0, 0, 0, 0.188, 0.3179, 0.4}, 3.76, 3.76},
    {"qr sm", 0, 6, {0, 0, 0, 0.257, 0.3446, 0.4}, 5.14, 5.14},
    {"vr sm", 0, 7, {0, 0, 0, 0.326, 0.3714, 0.4}, 6.52, 6.52},
    {"bi", 2, -1, {0.44, 0.6, 0.94, 1, 1, 1}, 0, 0},
    {"ex bi", 2, 0, {0.888, 0.92, 0.988, 1, 1, 1}, 0.2, 0.2},
    {"si bi", 2, 1, {0.776, 0.84, 0.976, 1, 1, 1}, 0.4, 0.4},
    {"ve bi", 2, 2, {0.664, 0.76, 0.964, 1, 1, 1}, 0.6, 0.6},
    {"ra bi", 2, 3, {0.5333, 0.6347, 0.85, 1, 1, 1}, 2.5, 2.5},
    {"ml bi", 2, 4, {0.4, 0.5384, 0.8325, 1, 1, 1}, 2.7917, 2.7917},
    {"ro bi", 2, 5, {0.4, 0.504, 0.725, 1, 1, 1}, 4.5833, 4.5833},
    {"qr bi", 2, 6, {0.4, 0.4696, 0.6175, 1, 1, 1}, 6.375, 6.375},
    {"vr bi", 2, 7, {0.4, 0.4352, 0.51, 1, 1, 1}, 8.1667, 8.1667},
    {"me", 1, -1, {0.304, 0.348, 0.392, 0.408, 0.476, 0.544}, 0, 0},
    {"ml me", 1, 4, {0.145, 0.257, 0.369, 0.436, 0.603, 0.77}, 3.875, 4.5},
    {"ro me", 1, 5, {0.145, 0.2455, 0.346, 0.464, 0.617, 0.77}, 6.75, 8},
    {"qr me", 1, 6, {0.145, 0.234, 0.323, 0.492, 0.631, 0.77}, 9.625, 11.5},
    {"vr me", 1, 7, {0.145, 0.2225, 0.3, 0.52, 0.645, 0.77}, 12.5, 15},
    {"ze", 3, -1, {0, 0, 0, 0, 0.025, 0.05}, 0, 0},
    {"ro ze", 3, 5, {0, 0, 0, 0, 0.05, 0.1}, 0, 0},
};

// Rounded to four places.
const double kFourPlaces = 0.5e-4 + 1e-12;

TEST(LinguisticSettingsTest, AdmissibleExpressionsShapesAndCoefficients)
{
    CLinguisticSettings s(0, 100);
    // The context is 0 to 100, yet every set is checked on [0, 1], so the bounds do not reach the
    // shapes.
    ASSERT_EQ(static_cast<int>(s.allowedTerms.size()), 25);
    for (int i = 0; i < 25; ++i) {
        const Expression& e = kExpressions[i];
        const CLingTerm* term = &s.allowedTerms[i];
        EXPECT_EQ(term->atomic, e.atomic) << e.text;
        EXPECT_EQ(term->hedge, e.hedge) << e.text;
        EXPECT_EQ(term->sign, 0) << e.text;
        EXPECT_EQ(Abbreviated(*term), e.text);
        EXPECT_NEAR(term->leftCoef, e.left, kFourPlaces) << e.text;
        EXPECT_NEAR(term->rightCoef, e.right, kFourPlaces) << e.text;

        std::unique_ptr<CFuzzyParamSet> set = s.MakeTermSet(e.atomic, e.hedge);
        ASSERT_NE(set, nullptr);
        EXPECT_STREQ(set->GetTypeName(), "quadratic");
        EXPECT_EQ(set->GetLow(), 0);
        EXPECT_EQ(set->GetHigh(), 1);
        ExpectPoints(ParamsOf(*set), e.points, kFourPlaces, e.text);
    }
}

TEST(LinguisticSettingsTest, DefaultShapeTableAndItsRecomputation)
{
    const CShapeTable defaults = {{
        {0, 0, 0, 0.05, 0.24, 0.36},
        {0.304, 0.348, 0.392, 0.408, 0.476, 0.544},
        {0.44, 0.6, 0.94, 1, 1, 1},
        {-0.05, -0.025, 0, 0, 0.025, 0.05},
    }};
    // The default parameters must reproduce this table, both at construction and after an explicit
    // RecomputeShapes.
    CLinguisticSettings s(0, 1);
    for (int row = 0; row < 4; ++row)
        ExpectPoints(s.shapeTable[row], defaults[row], 1e-12, "row " + std::to_string(row));

    s.RecomputeShapes();
    for (int row = 0; row < 4; ++row)
        ExpectPoints(s.shapeTable[row], defaults[row], 1e-12, "row " + std::to_string(row));
}

TEST(LinguisticSettingsTest, RecomputeShapesFollowsTheParameters)
{
    CLinguisticSettings s(0, 100);
    s.lingParams[kMediumCentre] = 0.5;
    s.RecomputeShapes();
    // The medium kernel becomes symmetric about the new centre: its start stays at 0.392, and its
    // end moves to 2 * 0.5 - 0.392 = 0.608.
    const auto& medium = s.shapeTable[kAtomicMedium];
    EXPECT_NEAR(medium[2], 0.392, 1e-12);
    EXPECT_NEAR(medium[3], 0.608, 1e-12);
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(medium[i], medium[i + 1]);

    // The coefficients and the made sets follow: "me" has the new kernel, and
    // "vr sm" still ends at the new centre.
    Points me = ParamsOf(*s.MakeTermSet(kAtomicMedium, kHedgeNone));
    EXPECT_NEAR(me[2], 0.392, 1e-12);
    EXPECT_NEAR(me[3], 0.608, 1e-12);
    Points vrSm = ParamsOf(*s.MakeTermSet(kAtomicSmall, kHedgeVeryRoughly));
    EXPECT_NEAR(vrSm[5], 0.5, 1e-12);
    CLinguisticSettings fresh(0, 100);
    // Index 19 is ml me in allowedTerms order, so its coefficient has to change along with the
    // shapes.
    EXPECT_NE(s.allowedTerms[19].leftCoef, fresh.allowedTerms[19].leftCoef);

    // The small kernel end and big kernel start are taken as given.
    s.lingParams[kSmallKernelEnd] = 0.1;
    s.lingParams[kBigKernelStart] = 0.9;
    s.lingParams[kMediumSupportStart] = 0.3;
    s.RecomputeShapes();
    // These three parameters are copied exactly, hence EXPECT_EQ. The zero row does not depend on
    // them and keeps 0.05.
    EXPECT_EQ(s.shapeTable[kAtomicSmall][3], 0.1);
    EXPECT_EQ(s.shapeTable[kAtomicBig][2], 0.9);
    EXPECT_EQ(s.shapeTable[kAtomicMedium][0], 0.3);
    EXPECT_EQ(s.shapeTable[kAtomicZero][5], 0.05);
}

TEST(LinguisticSettingsTest, SignedTermSetsOnSymmetricContext)
{
    CLinguisticSettings s(-10, 10);
    struct Case {
        int kind, hedge;
        Points points;
    };
    // The kind codes in these cases put the plain atomics 0 to 3 with +4 for the positive and +8
    // for the negative version: 8 is -small, 7 is +zero, 11 is -zero. Unsigned zero keeps both
    // halves.
    const Case cases[] = {
        {8, -1, {-0.36, -0.24, -0.05, 0, 0, 0}},                 // -small: mirror of small
        {4, -1, {0, 0, 0, 0.05, 0.24, 0.36}},                    // +small as small
        {10, 2, {-1, -1, -1, -0.964, -0.76, -0.664}},            // -ve bi
        {9, 4, {-0.77, -0.603, -0.436, -0.369, -0.257, -0.145}}, // -ml me
        {3, -1, {-0.05, -0.025, 0, 0, 0.025, 0.05}},             // zero: both halves
        {3, 5, {-0.1, -0.05, 0, 0, 0.05, 0.1}},
        {7, -1, {0, 0, 0, 0, 0.025, 0.05}}, // +zero: right half
        {11, 5, {-0.1, -0.05, 0, 0, 0, 0}}, // -ro ze: left half
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFuzzyParamSet> set = s.MakeTermSet(c.kind, c.hedge);
        // A symmetric context gives every set the universe [-1, 1].
        EXPECT_EQ(set->GetLow(), -1);
        EXPECT_EQ(set->GetHigh(), 1);
        ExpectPoints(ParamsOf(*set), c.points, kFourPlaces,
                     "kind " + std::to_string(c.kind) + " hedge " + std::to_string(c.hedge));
    }

    // An ordinary context keeps only the right half of zero, whatever its sign.
    CLinguisticSettings ordinary(0, 10);
    // In an ordinary context kinds 3, 7 and 11 all give the same right half of ro ze.
    for (int kind : {3, 7, 11})
        ExpectPoints(ParamsOf(*ordinary.MakeTermSet(kind, 5)), {0, 0, 0, 0, 0.05, 0.1}, 1e-12,
                     "ordinary zero " + std::to_string(kind));
}

TEST(LinguisticSettingsTest, PairsWithoutAShapeAreRefused)
{
    CLinguisticSettings s(0, 10);
    // Medium takes only the bare term and hedges 4 to 7, and zero takes only the bare term and
    // roughly. Kinds 12 and -3 and hedge -2 are out of range. All of these must throw ESyntax
    // rather than return a set.
    const std::pair<int, int> refused[] = {
        {kAtomicMedium, kHedgeExtremely},
        {kAtomicMedium, kHedgeVery},
        {kAtomicMedium, kHedgeRather},
        {9, kHedgeSignificantly},
        {kAtomicZero, kHedgeVery},
        {7, kHedgeMoreOrLess},
        {kAtomicZero, kHedgeVeryRoughly},
        {kAtomicSmall, kHedgeNegation},
        {12, kHedgeNone},
        {-3, kHedgeNone},
        {kAtomicBig, -2},
    };
    for (auto [kind, hedge] : refused)
        EXPECT_THROW(s.MakeTermSet(kind, hedge), ESyntax) << kind << " " << hedge;
}

TEST(LinguisticSettingsTest, MakeAboutSet)
{
    struct Case {
        double low, high, x;
        Points points;
        double universeLow;
    };
    // The about-set is centred on the normalised x with offsets of ±0.04, ±0.12 and ±0.2, clipped
    // to the universe. For x = 5 on 0 to 100, u = 0.05, so 0.05 - 0.12 clips to 0, and 0.05 - 0.04
    // = 0.01. For x = -9 on -10 to 10, u = -0.9, and -1.1 clips to -1.
    const Case cases[] = {
        {0, 100, 50, {0.3, 0.38, 0.46, 0.54, 0.62, 0.7}, 0},
        {0, 100, 5, {0, 0, 0.01, 0.09, 0.17, 0.25}, 0},
        {0, 100, 100, {0.8, 0.88, 0.96, 1, 1, 1}, 0},
        {20, 30, 22, {0, 0.08, 0.16, 0.24, 0.32, 0.4}, 0},
        {-10, 10, -5, {-0.7, -0.62, -0.54, -0.46, -0.38, -0.3}, -1},
        {-10, 10, -9, {-1, -1, -0.94, -0.86, -0.78, -0.7}, -1},
    };
    for (const Case& c : cases) {
        CLinguisticSettings s(c.low, c.high);
        std::unique_ptr<CFuzzyParamSet> set = s.MakeAboutSet(c.x);
        EXPECT_EQ(set->GetLow(), c.universeLow);
        EXPECT_EQ(set->GetHigh(), 1);
        ExpectPoints(ParamsOf(*set), c.points, 1e-12, "about " + std::to_string(c.x));
    }
}

struct Description {
    double x;
    // Mode 0 uses only bare atomics, mode 1 adds very and more or less, and mode 2 allows every
    // hedge.
    const char* texts[3]; // modes 0, 1, 2
};

void ExpectDescriptions(CLinguisticSettings& s, const std::vector<Description>& cases)
{
    for (const Description& d : cases)
        for (int mode = 0; mode < 3; ++mode) {
            CLingTerm out;
            s.DescribeValue(d.x, out, mode);
            EXPECT_EQ(Abbreviated(out), d.texts[mode]) << "x " << d.x << " mode " << mode;
        }
}

TEST(LinguisticSettingsTest, DescribeValueOverOrdinaryContext)
{
    CLinguisticSettings s(0, 100);
    ExpectDescriptions(s, {
                              {0, {"ze", "ze", "ze"}},
                              {-3, {"ze", "ze", "ze"}}, // at or below low
                              {2, {"sm", "ve sm", "ex sm"}},
                              {40, {"me", "me", "me"}},
                              {50, {"me", "ml me", "vr bi"}},
                              {100, {"bi", "ve bi", "ex bi"}},
                              {120, {"bi", "ve bi", "ex bi"}},
                          });

    // At 50 both "vr bi" and "ml me" reach the cap; the more specific wins.
    CLingTerm out;
    s.DescribeValue(50, out, 2);
    EXPECT_EQ(out.atomic, kAtomicBig);
    EXPECT_EQ(out.hedge, kHedgeVeryRoughly);
    EXPECT_EQ(out.sign, 0);
}

TEST(LinguisticSettingsTest, DescribeValueOverSymmetricContext)
{
    CLinguisticSettings s(-10, 10);
    ExpectDescriptions(s, {
                              {-10, {"-bi", "-ve bi", "-ex bi"}},
                              {-0.2, {"-sm", "-ve sm", "-ex sm"}},
                              {0, {"ze", "ze", "ze"}},
                              {4, {"me", "me", "me"}},
                              {10, {"bi", "ve bi", "ex bi"}},
                              {25, {"bi", "ve bi", "ex bi"}},
                          });
    CLingTerm out;
    s.DescribeValue(-10, out, 2);
    EXPECT_EQ(out.atomic, kAtomicBig);
    EXPECT_EQ(out.hedge, kHedgeExtremely);
    EXPECT_EQ(out.sign, -1);
    // In a symmetric context x = 0 takes the non-negative branch, so zero is returned with sign 1
    // instead of 0.
    s.DescribeValue(0, out, 2);
    EXPECT_EQ(out.atomic, kAtomicZero);
    EXPECT_EQ(out.hedge, kHedgeNone);
    EXPECT_EQ(out.sign, 1);
    // Magnitudes beyond the bounds clip to u = 1, so an extreme negative value is still -bi.
    s.DescribeValue(-1e30, out, 0);
    EXPECT_EQ(Abbreviated(out), "-bi");
}

TEST(LinguisticSettingsTest, DescribeValueKeepsTheRecordWhenNothingFits)
{
    CLinguisticSettings s(0, 100);
    CLingTerm out(kAtomicMedium, kHedgeRoughly, 0, 0);
    // A NaN value must leave atomic and hedge as they were.
    s.DescribeValue(std::numeric_limits<double>::quiet_NaN(), out, 2);
    EXPECT_EQ(out.atomic, kAtomicMedium);
    EXPECT_EQ(out.hedge, kHedgeRoughly);
}

// The description as its definition reads: every candidate set made, scored
// and deleted per call.
void DescribeLiterally(CLinguisticSettings& s, double x, CLingTerm& out, int mode,
                       bool withUserTerms)
{
    const double low = s.GetLow(), high = s.GetHigh();
    double u;
    int sign = 0;
    // A symmetric context scales each side by its own bound, so u is a magnitude in (0, 1] and the
    // side goes into sign. For example, -5 on -10 to 10 gives u = 0.5 and sign -1.
    if (s.symmetric) {
        if (x < 0) {
            u = x / low;
            sign = -1;
        } else {
            u = x / high;
            sign = 1;
        }
        if (u > 1)
            u = 1;
    } else {
        // An ordinary context maps linearly and clamps to [0, 1]. For example, 120 on 0 to 100
        // gives 1.
        u = (x - low) / (high - low);
        u = u < 0 ? 0 : u > 1 ? 1 : u;
    }
    // u = 0 returns zero with no hedge before any candidate is scored.
    if (u == 0) {
        out.atomic = 3;
        out.hedge = -1;
        out.sign = sign;
        return;
    }
    // Only one side atomic competes with medium: small below the medium centre, big at or above
    // it.
    const int kind = u >= s.lingParams[kMediumCentre] ? 2 : 0;
    double best = 0;
    int bestRank = 0;
    // Membership is capped at 0.9, so every candidate that fits well enough ties, and specificity
    // then decides. Only a higher membership or a strictly lower rank replaces the best, so on a
    // full tie the earlier candidate stays. Because best starts at 0, a candidate with zero
    // membership never wins, and out keeps its fields. A user term always ranks 10.
    auto score = [&](int atomic, int hedge, double mu, int userTerm) {
        mu = mu < 0.9 ? mu : 0.9;
        CLingTerm candidate(atomic, hedge, 0, 0);
        int rank = atomic == kAtomicUserTerm ? 10 : SpecificityRank(candidate);
        if (mu > best || (mu == best && rank < bestRank)) {
            best = mu;
            bestRank = rank;
            out.atomic = atomic;
            out.hedge = hedge;
            if (atomic == kAtomicUserTerm)
                out.userTerm = userTerm;
        }
    };
    auto scoreTerm = [&](int atomic, int hedge) {
        std::unique_ptr<CFuzzyParamSet> set = s.MakeTermSet(atomic, hedge);
        // Standard expressions are evaluated at the normalised u. User terms, scored below, are
        // evaluated at the raw x.
        score(atomic, hedge, set->Membership(&u), -1);
    };
    // With user terms the hedges stop at roughly (5), dropping quite roughly and very roughly.
    const int widest = withUserTerms ? 5 : 7;
    std::vector<int> sideHedges, mediumHedges;
    if (mode == 0) {
        sideHedges = {-1};
        mediumHedges = {-1};
    } else if (mode == 1) {
        sideHedges = {-1, 2, 4};
        mediumHedges = {-1, 4};
    } else {
        for (int h = -1; h <= widest; ++h)
            sideHedges.push_back(h);
        mediumHedges.push_back(-1);
        for (int h = 4; h <= widest; ++h)
            mediumHedges.push_back(h);
    }
    // The order is side hedges, then medium, then user terms. This order settles ties of equal
    // membership and rank.
    for (int h : sideHedges)
        scoreTerm(kind, h);
    for (int h : mediumHedges)
        scoreTerm(kAtomicMedium, h);
    if (withUserTerms)
        for (int i = 0; i < static_cast<int>(s.userTerms.size()); ++i)
            score(kAtomicUserTerm, -1, s.userTerms[i]->element->Membership(&x), i);
    // The sign is set last, even when no candidate won.
    out.sign = sign;
}

TEST(LinguisticSettingsTest, PrebuiltCandidatesDescribeAsSetsMadePerCall)
{
    auto shifted = std::make_unique<CLinguisticSettings>(0, 100);
    // These values are stored in lingParams order, so the recomputed shapes differ from the
    // defaults and the prebuilt candidates must follow them.
    shifted->lingParams = {0.1, 0.85, 0.25, 0.5};
    shifted->RecomputeShapes();
    std::vector<std::unique_ptr<CLinguisticSettings>> all;
    all.push_back(std::make_unique<CLinguisticSettings>(0, 100));
    all.push_back(std::make_unique<CLinguisticSettings>(-10, 10));
    all.push_back(std::make_unique<CLinguisticSettings>(-5, 4));
    all.push_back(std::make_unique<CLinguisticSettings>(0.5, 0.75));
    all.push_back(std::move(shifted));
    CTriangSettings triangles(0, 100);
    // Only the first two contexts get user terms. userTermsChosen shows that at least one of them
    // wins somewhere.
    all[0]->CopyUserTerms(triangles);
    CTriangSettings signedTriangles(-10, 10);
    all[1]->CopyUserTerms(signedTriangles);

    int userTermsChosen = 0;
    for (auto& s : all) {
        const double low = s->GetLow(), high = s->GetHigh();
        // x runs from 2% below low to 2% above high in 1041 steps, so the clipping at both ends is
        // covered.
        for (int i = -20; i <= 1020; ++i) {
            const double x = low + (high - low) * i / 1000.0;
            for (int mode = 0; mode < 3; ++mode)
                for (bool user : {false, true}) {
                    // Both records start from the same impossible pair, so any field neither path
                    // writes still compares equal.
                    CLingTerm fast(kAtomicNothing, 9, 0, 0), literal(kAtomicNothing, 9, 0, 0);
                    if (user)
                        s->DescribeValueWithUserTerms(x, fast, mode);
                    else
                        s->DescribeValue(x, fast, mode);
                    DescribeLiterally(*s, x, literal, mode, user);
                    ASSERT_EQ(fast.atomic, literal.atomic) << x << " mode " << mode << " " << user;
                    ASSERT_EQ(fast.hedge, literal.hedge) << x << " mode " << mode << " " << user;
                    ASSERT_EQ(fast.sign, literal.sign) << x;
                    ASSERT_EQ(fast.userTerm, literal.userTerm) << x;
                    userTermsChosen += fast.atomic == kAtomicUserTerm;
                }
        }
    }
    EXPECT_GT(userTermsChosen, 0);
}

TEST(LinguisticSettingsTest, DescribeValueWithUserTerms)
{
    CLinguisticSettings s(0, 100);
    CLingTerm out;
    // Without user terms only the two widest hedges are missing.
    s.DescribeValueWithUserTerms(50, out, 2);
    // Without user terms, 50 in mode 2 gave vr bi (rank 28). With hedges capped at roughly, vr bi
    // is not scored, and ml me (rank 32) wins.
    EXPECT_EQ(Abbreviated(out), "ml me");
    s.DescribeValueWithUserTerms(2, out, 2);
    EXPECT_EQ(Abbreviated(out), "ex sm");

    // Without "quite roughly" and "very roughly" a value between medium and
    // big is described more loosely.
    s.DescribeValue(60, out, 2);
    EXPECT_EQ(Abbreviated(out), "qr bi");
    s.DescribeValueWithUserTerms(60, out, 2);
    EXPECT_EQ(Abbreviated(out), "ro bi");

    // A user term (rank 10) reaching the cap beats the standard expressions
    // that reach it too (ranks 12 and up); one that fits worse loses.
    CTriangSettings triangles(0, 100);
    s.CopyUserTerms(triangles); // sm (0, 0, 50), me (25, 50, 75), bi (50, 100, 100)
    s.DescribeValueWithUserTerms(50, out, 2);
    EXPECT_EQ(out.atomic, kAtomicUserTerm);
    // The me triangle gives 50 a membership of 1, which caps at 0.9 with rank 10. That beats ml
    // me, which also reaches the cap with rank 32.
    EXPECT_EQ(out.userTerm, 1);
    EXPECT_EQ(out.hedge, kHedgeNone);
    EXPECT_EQ(Abbreviated(out), "user_ex");
    s.DescribeValueWithUserTerms(2, out, 0);
    // At 2 the sm triangle gives 0.96, capped at 0.9. The standard sm also reaches the cap but
    // ranks 19, so user term 0 wins.
    EXPECT_EQ(out.atomic, kAtomicUserTerm);
    EXPECT_EQ(out.userTerm, 0);
    s.DescribeValueWithUserTerms(60, out, 2); // me fits at 0.6 only
    EXPECT_EQ(Abbreviated(out), "ro bi");
    // At low the value is zero before any candidate is scored.
    s.DescribeValueWithUserTerms(0, out, 2);
    EXPECT_EQ(Abbreviated(out), "ze");
}

TEST(LinguisticSettingsTest, TypicalValue)
{
    CLinguisticSettings s(0, 100);
    struct Case {
        int atomic, hedge;
        double value;
    };
    // Worked from the alpha-cuts of the default shapes.
    const Case cases[] = {
        {kAtomicSmall, kHedgeNone, 0.119117},        // cut 0.8 [0, 0.170167], 70% in
        {kAtomicMedium, kHedgeNone, 0.407589},       // middle of [0.364172, 0.451007]
        {kAtomicBig, kHedgeNone, 0.807476},          // cut 0.8 [0.724965, 1], 70% back
        {kAtomicBig, kHedgeExtremely, 0.976548},     // cut 0.95 [0.966497, 1]
        {kAtomicSmall, kHedgeVery, 0.071470},        // cut 0.8 [0, 0.102100]
        {kAtomicBig, kHedgeVery, 0.896585},          // cut 0.85 [0.852265, 1]
        {kAtomicSmall, kHedgeMoreOrLess, 0.201924},  // cut 0.7 [0, 0.252406], 80% in
        {kAtomicSmall, kHedgeVeryRoughly, 0.319216}, // cut 0.8 [0, 0.354685], 90% in
        {kAtomicZero, kHedgeNone, 0.007906},         // middle of [0, 0.015811]
    };
    for (const Case& c : cases)
        EXPECT_NEAR(s.TypicalValue(CLingTerm(c.atomic, c.hedge, 0, 0)), c.value, 1e-6)
            << c.atomic << " " << c.hedge;
    // A pair without a shape throws here just as in MakeTermSet.
    EXPECT_THROW(s.TypicalValue(CLingTerm(kAtomicMedium, kHedgeVery, 0, 0)), ESyntax);
}

} // namespace
