/*
 * Builds the fuzzy sets of the evaluative terms from four shape parameters, and describes a value
 * by the term that best fits it. The constructor sets the parameters, fills allowedTerms and then
 * runs ComputeHedgeCoefficients. That call ends in BuildCandidates, which makes every candidate's
 * set through MakeTermSet, so MakeTermSet needs the coefficients to be current. A later
 * RecomputeShapes reruns the same chain. Describe scores a scaled value against one precomputed
 * candidate list, and the user terms can also enter the contest.
 */
#include "fuzzy/linguistic_settings.h"

#include "fuzzy/fuzzy_param_set.h"

#include <algorithm>

// The entries are base terms, then the "+" forms, then the "-" forms. MakeTermSet relies on this
// layout: kind%4 gives the atomic and kind>=8 marks a negative term.
const CTermName kAtomicTermNames[kAtomicTermCount] = {
    {"small", "sm"},   {"medium", "me"},   {"big", "bi"},   {"zero", "ze"},
    {"+small", "+sm"}, {"+medium", "+me"}, {"+big", "+bi"}, {"+zero", "+ze"},
    {"-small", "-sm"}, {"-medium", "-me"}, {"-big", "-bi"}, {"-zero", "-ze"},
};

const CTermName kHedgeNames[kHedgeCount] = {
    {"extremely", "ex"},     {"significantly", "si"}, {"very", "ve"},
    {"rather", "ra"},        {"more or less", "ml"},  {"roughly", "ro"},
    {"quite roughly", "qr"}, {"very roughly", "vr"},
};

const CTermName kConnectiveNames[kConnectiveCount] = {
    {"shem ham and az", "land"},
    {"fug ho or az", "lor"},
};

namespace {

// Rows are indexed by atomic code. Each row holds six ascending points: the support start, the
// left 0.5 point, the kernel start and end, the right 0.5 point and the support end.
const CShapeTable kDefaultShapes = {{
    {0, 0, 0, 0.05, 0.24, 0.36},                // small
    {0.304, 0.348, 0.392, 0.408, 0.476, 0.544}, // medium
    {0.44, 0.6, 0.94, 1, 1, 1},                 // big
    {-0.05, -0.025, 0, 0, 0.025, 0.05},         // zero
}};

// These defaults match the table: small's kernel ends at 0.05, big's kernel starts at 0.94,
// medium's support starts at 0.304, and medium's centre is 0.4.
const std::array<double, 4> kDefaultLingParams = {0.05, 0.94, 0.304, 0.4};

// Memberships at or above this level count as a full fit, so that the most
// specific of the well-fitting expressions wins.
const double kMembershipCap = 0.9;

std::unique_ptr<CFuzzyParamSet> MakeShape(const double* p, bool mirror, double lo)
{
    // Mirroring negates and reverses the points, so they stay ascending. Small's points
    // {0,0,0,0.05,0.24,0.36} become {-0.36,-0.24,-0.05,0,0,0}.
    if (mirror)
        return std::make_unique<CFuzzyQuadraticSet>(-p[5], -p[4], -p[3], -p[2], -p[1], -p[0], lo,
                                                    1.0);
    return std::make_unique<CFuzzyQuadraticSet>(p[0], p[1], p[2], p[3], p[4], p[5], lo, 1.0);
}

} // namespace

CLinguisticSettings::CLinguisticSettings(double low, double high) : CBasicSettings(low, high)
{
    // A range centred on zero, such as [-10,10], is treated as symmetric.
    symmetric = (low == -high) ? 1 : 0;
    lingParams = kDefaultLingParams;
    // allowedTerms is still empty here, so this call skips the coefficients; they are computed
    // once the list is filled.
    RecomputeShapes();

    // The admissible expressions: small and big with every hedge, medium with
    // no hedge or a widening one, zero with no hedge or "roughly".
    for (int kind : {kAtomicSmall, kAtomicBig}) {
        // The list ends with 24 entries: 9 for small, 9 for big, 5 for medium and 2 for zero.
        allowedTerms.emplace_back(kind, kHedgeNone, 0.0, 0.0);
        for (int hedge = kHedgeExtremely; hedge <= kHedgeVeryRoughly; ++hedge)
            allowedTerms.emplace_back(kind, hedge, 0.0, 0.0);
    }
    allowedTerms.emplace_back(kAtomicMedium, kHedgeNone, 0.0, 0.0);
    for (int hedge = kHedgeMoreOrLess; hedge <= kHedgeVeryRoughly; ++hedge)
        allowedTerms.emplace_back(kAtomicMedium, hedge, 0.0, 0.0);
    allowedTerms.emplace_back(kAtomicZero, kHedgeNone, 0.0, 0.0);
    allowedTerms.emplace_back(kAtomicZero, kHedgeRoughly, 0.0, 0.0);

    ComputeHedgeCoefficients();
}

CLinguisticSettings::~CLinguisticSettings() = default;

const char* CLinguisticSettings::GetTypeName() const
{
    return "linguistic";
}

void CLinguisticSettings::GetLingParams(double* params) const
{
    // params must have room for four values.
    for (int i = 0; i < 4; ++i)
        params[i] = lingParams[static_cast<size_t>(i)];
}

void CLinguisticSettings::RecomputeShapes()
{
    // Starting from the defaults means any point not set below keeps its default value.
    shapeTable = kDefaultShapes;
    const double a = lingParams[kSmallKernelEnd];
    const double b = lingParams[kBigKernelStart];
    const double m = lingParams[kMediumSupportStart];
    const double c = lingParams[kMediumCentre];

    // Ratios of the default shapes, so that moved parameters keep the
    // proportions of the flanks.
    const double t1 = (c - m) / (2 * c);
    const double t2 = 0.5 * (c - 0.392) / c;
    const double t3 = (c - 0.36) / (c - 0.304);
    const double t4 = (0.36 - 0.24) / (c - 0.05);
    const double t5 = (0.44 - c) / (0.544 - c);
    const double t6 = (0.6 - 0.44) / (0.94 - c);

    auto& small = shapeTable[kAtomicSmall];
    auto& medium = shapeTable[kAtomicMedium];
    auto& big = shapeTable[kAtomicBig];
    small[3] = a;
    big[2] = b;
    medium[0] = m;

    // The order of these lines matters. medium[5] and medium[3] must be set before medium[4],
    // medium[0] and medium[2] before medium[1], the medium points before small[5], and medium[5]
    // before big[0].
    medium[5] = c + 2 * (1 - c) * t1;
    medium[2] = c - 2 * c * t2;
    medium[3] = c + 2 * c * t2;
    medium[1] = (medium[0] + medium[2]) / 2;
    medium[4] = (medium[3] + medium[5]) / 2;
    small[5] = c - (c - medium[0]) * t3;
    small[4] = small[5] - (c - a) * t4;
    big[0] = c + (medium[5] - c) * t5;
    big[1] = big[0] + (b - c) * t6;

    if (!allowedTerms.empty())
        ComputeHedgeCoefficients();
}

void CLinguisticSettings::ComputeHedgeCoefficients()
{
    const auto& small = shapeTable[kAtomicSmall];
    const auto& medium = shapeTable[kAtomicMedium];
    const auto& big = shapeTable[kAtomicBig];
    const double c = lingParams[kMediumCentre];

    // Steps of the widening hedges: "very roughly" (four steps) takes the
    // kernel of small and big to the middle of medium's flank, and medium's
    // kernel to the middles of the inner flanks of small and big.
    const double tS = ((medium[0] + medium[1]) / (2 * small[3]) - 1) / 4;
    const double tB = ((medium[5] + medium[4] - 2 * big[3]) / (2 * (big[2] - big[3])) - 1) / 4;
    const double tL = ((small[5] + small[4] - 2 * c) / (2 * (medium[2] - c)) - 1) / 4;
    const double tR = ((big[0] + big[1] - 2 * c) / (2 * (medium[3] - c)) - 1) / 4;

    for (CLingTerm& term : allowedTerms) {
        double left = 0.0;
        double right = 0.0;
        const int h = term.hedge;
        // The narrowing hedges give negative values here, but they never reach the k branch.
        const int k = h - kHedgeRather; // 1..4 for the widening hedges
        if (term.atomic == kAtomicSmall || term.atomic == kAtomicBig) {
            // The narrowing hedges and "rather" have fixed coefficients. The widening hedges grow
            // by one step per k.
            if (h == kHedgeExtremely)
                left = right = 0.2;
            else if (h == kHedgeSignificantly)
                left = right = 0.4;
            else if (h == kHedgeVery)
                left = right = 0.6;
            else if (h == kHedgeRather)
                left = right = 2.5;
            else if (h >= kHedgeMoreOrLess)
                left = right = 1 + k * (term.atomic == kAtomicSmall ? tS : tB);
        } else if (term.atomic == kAtomicMedium && h >= kHedgeMoreOrLess) {
            left = 1 + k * tL;
            right = 1 + k * tR;
        }
        // Unhedged terms and zero keep 0. MakeTermSet never reads the coefficients in those cases.
        term.leftCoef = left;
        term.rightCoef = right;
    }

    // The candidate points depend on the coefficients, so they are rebuilt every time the
    // coefficients change.
    BuildCandidates();
}

std::unique_ptr<CFuzzyParamSet> CLinguisticSettings::MakeTermSet(int kind, int hedge)
{
    const double lo = symmetric ? -1.0 : 0.0;
    // Only kinds 0..11 name a term, as in kAtomicTermNames.
    if (kind < 0 || kind >= kAtomicTermCount)
        throw ESyntax("hedge not allowed with this term", 0);

    // For example, kind 10 ("-big") reduces to big and is negative. Kinds 4..7 build the same sets
    // as plain kinds 0..3.
    const int reduced = kind % 4;
    const bool negative = kind >= 8;

    const CLingTerm* entry = nullptr;
    for (const CLingTerm& term : allowedTerms) {
        if (term.atomic == reduced && term.hedge == hedge) {
            entry = &term;
            break;
        }
    }
    // No shape is defined for such a pair (say "extremely medium"): refuse it
    // rather than hand back a set that describes something else.
    if (entry == nullptr)
        throw ESyntax("hedge not allowed with this term", 0);
    const double L = entry->leftCoef;
    const double R = entry->rightCoef;
    const double c = lingParams[kMediumCentre];

    double p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = shapeTable[static_cast<size_t>(reduced)][static_cast<size_t>(i)];

    // "Roughly" doubles zero's points. Plain zero in an asymmetric range and "+zero" keep only the
    // right half, "-zero" in a symmetric range keeps only the left half, and plain zero in a
    // symmetric range keeps both. The negative flag is not applied here.
    if (reduced == kAtomicZero) {
        const double f = hedge == kHedgeRoughly ? 2.0 : 1.0;
        double z[6] = {0, 0, 0, f * p[3], f * p[4], f * p[5]};
        if (symmetric && kind == 3) {
            for (int i = 0; i < 6; ++i)
                z[i] = f * p[i];
        } else if (symmetric && kind == 11) {
            z[0] = f * p[0];
            z[1] = f * p[1];
            z[2] = f * p[2];
            z[3] = z[4] = z[5] = 0;
        }
        return MakeShape(z, false, lo);
    }

    if (hedge == kHedgeNone)
        return MakeShape(p, negative, lo);

    // Relative places of the 0.5 points on the flanks, kept when a flank moves.
    double sL = 0.0;
    double sR = 0.0;
    if (p[2] != p[0])
        sL = (p[2] - p[1]) / (p[2] - p[0]);
    if (p[3] != p[5])
        sR = (p[4] - p[5]) / (p[3] - p[5]);

    const auto& small = shapeTable[kAtomicSmall];
    const auto& big = shapeTable[kAtomicBig];

    if (hedge == kHedgeRather) {
        if (reduced == kAtomicSmall) {
            // With R = 2.5, small becomes p5 = 0.3 and p3 = 0.125, with p4 about 0.232. The
            // support narrows while the kernel widens.
            p[5] = (R / 3) * p[5];
            p[3] = R * p[3];
            p[4] = p[5] + (p[3] - p[5]) * sR;
        } else { // big; medium takes no "rather"
            // "Rather big" pulls p0 and p2 towards big's kernel end by the same kind of fractions
            // that "rather small" uses.
            p[0] = (1 - L / 3) * p[3] + (L / 3) * p[0];
            p[2] = (1 - L) * p[3] + L * p[2];
            p[1] = p[2] - (p[2] - p[0]) * sL;
        }
    } else if (reduced == kAtomicSmall) {
        // The narrowing hedges pass through this branch too. "Extremely small" (R = 0.2) gives
        // points 0.01, 0.048 and 0.072.
        for (int i = 3; i < 6; ++i)
            p[i] = R * small[static_cast<size_t>(i)];
        // A widened small never reaches past the centre.
        if (p[5] > c) {
            p[5] = c;
            p[4] = p[5] + (p[3] - p[5]) * sR;
        }
    } else if (reduced == kAtomicMedium) {
        // Medium's flanks scale around the centre, the left one by L and the right one by R.
        for (int i = 0; i < 3; ++i)
            p[i] = (1 - L) * c + L * p[i];
        // Nor does a widened medium pass the middle of a neighbour's flank.
        const double leftLimit = (small[3] + small[4]) / 2;
        if (leftLimit > p[0]) {
            p[0] = leftLimit;
            p[1] = p[2] - (p[2] - p[0]) * sL;
        }
        for (int i = 3; i < 6; ++i)
            p[i] = (1 - R) * c + R * p[i];
        const double rightLimit = (big[2] + big[1]) / 2;
        if (rightLimit < p[5]) {
            p[5] = rightLimit;
            p[4] = p[5] + (p[3] - p[5]) * sR;
        }
    } else { // big
        // Big's left side scales around big's kernel end.
        for (int i = 0; i < 3; ++i)
            p[i] = (1 - L) * big[3] + L * big[static_cast<size_t>(i)];
        if (p[0] < c) {
            p[0] = c;
            p[1] = p[2] - (p[2] - p[0]) * sL;
        }
    }
    return MakeShape(p, negative, lo);
}

void CLinguisticSettings::BuildCandidates()
{
    candidates.clear();

    // The points are those of the sets a description made per call would
    // make, so the two score alike.
    auto add = [&](int kind, int hedge) {
        Candidate candidate{};
        MakeTermSet(kind, hedge)->GetParams(candidate.p);
        candidate.kind = kind;
        candidate.hedge = hedge;
        candidate.rank = SpecificityRank(CLingTerm(kind, hedge, 0.0, 0.0));
        candidates.push_back(candidate);
    };

    // This builds 12 lists, one for each combination of user terms (off or on), side (small or
    // big) and mode. When user terms are on, the hedges stop at "roughly".
    for (int withUser = 0; withUser < 2; ++withUser) {
        const int widest = withUser ? kHedgeRoughly : kHedgeVeryRoughly;
        for (int side = 0; side < 2; ++side) {
            const int kind = side ? kAtomicBig : kAtomicSmall;
            for (int mode = 0; mode < 3; ++mode) {
                CandidateRange& range = candidateLists[withUser][side][mode];
                range.begin = static_cast<int>(candidates.size());
                add(kind, kHedgeNone);
                if (mode == kDescribeAtomicVeryMoreOrLess) {
                    add(kind, kHedgeVery);
                    add(kind, kHedgeMoreOrLess);
                } else if (mode == kDescribeAll) {
                    for (int hedge = kHedgeExtremely; hedge <= widest; ++hedge)
                        add(kind, hedge);
                }
                add(kAtomicMedium, kHedgeNone);
                if (mode == kDescribeAtomicVeryMoreOrLess) {
                    add(kAtomicMedium, kHedgeMoreOrLess);
                } else if (mode == kDescribeAll) {
                    for (int hedge = kHedgeMoreOrLess; hedge <= widest; ++hedge)
                        add(kAtomicMedium, hedge);
                }
                range.end = static_cast<int>(candidates.size());
                // The ranks within a list differ, so the expression taken is
                // the one with the highest capped membership and, among
                // those, the lowest rank, whatever the order of scoring. In
                // rank order the scoring may stop at the first capped fit.
                std::stable_sort(
                    candidates.begin() + range.begin, candidates.begin() + range.end,
                    [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
            }
        }
    }
}

void CLinguisticSettings::Describe(double x, CLingTerm& out, int mode, bool withUserTerms)
{
    const double low = GetLow();
    const double high = GetHigh();
    double u;
    int sign;
    // In a symmetric range, u is |x| scaled to the bound on its own side. For example, x = -5 in
    // [-10,10] gives u = 0.5 with sign -1.
    if (symmetric) {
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
        u = (x - low) / (high - low);
        if (u < 0)
            u = 0;
        if (u > 1)
            u = 1;
        sign = 0;
    }

    // A value at zero, or at the low end of an asymmetric range, is described as zero in every
    // mode.
    if (u == 0) {
        out.atomic = kAtomicZero;
        out.hedge = kHedgeNone;
        out.sign = sign;
        return;
    }

    // The list is picked by side: u = 0.3 uses the small list and u = 0.4 uses the big one. Medium
    // is a candidate in both.
    const int side = u >= lingParams[kMediumCentre] ? 1 : 0;
    // Any mode at or below atomic-only is treated as atomic-only, and any value not otherwise
    // known is treated as all.
    const int m = mode <= kDescribeAtomicOnly             ? kDescribeAtomicOnly
                  : mode == kDescribeAtomicVeryMoreOrLess ? kDescribeAtomicVeryMoreOrLess
                                                          : kDescribeAll;
    const CandidateRange range = candidateLists[withUserTerms ? 1 : 0][side][m];

    // Starting from 0 means a zero membership is never taken. If no candidate fits, out keeps its
    // previous atomic and hedge.
    double best = 0;
    int bestRank = 0;
    for (int i = range.begin; i < range.end; ++i) {
        const Candidate& candidate = candidates[static_cast<size_t>(i)];
        // Left of the support nothing can be taken. (Right of it is not
        // tested alone: shapes from unusual parameters need not be ascending.)
        if (u < candidate.p[0])
            continue;
        double mu = QuadraticMembership(candidate.p, u);
        if (mu > kMembershipCap)
            mu = kMembershipCap;
        // On equal capped memberships, the lower rank (the more specific term) wins.
        if (mu > best || (mu == best && candidate.rank < bestRank)) {
            best = mu;
            bestRank = candidate.rank;
            out.atomic = candidate.kind;
            out.hedge = candidate.hedge;
            if (best == kMembershipCap)
                break; // every later candidate ranks lower
        }
    }

    if (withUserTerms) {
        // This is the rank SpecificityRank gives a user term.
        const int userRank = 10;
        for (int i = 0; i < static_cast<int>(userTerms.size()); ++i) {
            // User terms are scored on the raw x, not on the scaled u.
            double mu = userTerms[i]->element->Membership(&x);
            if (mu > kMembershipCap)
                mu = kMembershipCap;
            if (mu > best || (mu == best && userRank < bestRank)) {
                best = mu;
                bestRank = userRank;
                out.atomic = kAtomicUserTerm;
                out.userTerm = i;
                out.hedge = kHedgeNone;
            }
        }
    }

    out.sign = sign;
}

void CLinguisticSettings::DescribeValue(double x, CLingTerm& out, int mode)
{
    Describe(x, out, mode, false);
}

void CLinguisticSettings::DescribeValueWithUserTerms(double x, CLingTerm& out, int mode)
{
    Describe(x, out, mode, true);
}

double CLinguisticSettings::TypicalValue(const CLingTerm& term)
{
    // This throws ESyntax for a pair with no shape. The term's sign is not passed on, so the value
    // is taken from the unsigned shape.
    std::unique_ptr<CFuzzyParamSet> set = MakeTermSet(term.atomic, term.hedge);
    const bool small = term.atomic == kAtomicSmall;
    double alpha = 0.8;
    double r = 0.7;
    switch (term.hedge) {
    case kHedgeExtremely:
        alpha = 0.95;
        break;
    case kHedgeVery:
        alpha = small ? 0.8 : 0.85;
        break;
    case kHedgeMoreOrLess:
        alpha = 0.7;
        r = small ? 0.8 : 0.7;
        break;
    case kHedgeRoughly:
    case kHedgeQuiteRoughly:
    case kHedgeVeryRoughly:
        r = 0.9;
        break;
    default:
        break;
    }
    // The alpha-cut's first interval sets the span. For example, a cut of [0.1,0.3] for small with
    // r = 0.7 gives 0.24; big measures back from the right end; medium takes the midpoint.
    const CAlphaCut cut = set->AlphaCut(alpha);
    const double l = cut.boxes[0][0].low;
    const double h = cut.boxes[0][0].high;
    if (small)
        return l + (h - l) * r;
    if (term.atomic == kAtomicBig)
        return h - (h - l) * r;
    return (l + h) / 2;
}

int CLinguisticSettings::CompareExpressionTexts(const std::string& text1, const std::string& text2)
{
    // If either text fails the syntax check, the result is -1.
    if (CheckSyntax(text1) != nullptr || CheckSyntax(text2) != nullptr)
        return -1;

    CLingTerm term1;
    CLingTerm term2;
    bool scanned = false;
    try {
        // A scan that throws counts the same as a text that is not a single term.
        scanned = ScanTerm(text1, term1) == 0 && ScanTerm(text2, term2) == 0;
    } catch (const ESyntax&) {
        scanned = false;
    }
    if (scanned)
        return IsBefore(term1, term2) ? 1 : 0;

    // Not both single terms: compare the texts, lower-case letters folded.
    auto fold = [](char c) {
        const auto code = static_cast<unsigned char>(c);
        // Every code above 96 drops by 32, which turns lower-case letters into capitals.
        return code > 96 ? code - 32 : static_cast<int>(code);
    };
    for (std::size_t i = 0;; ++i) {
        // When one text runs out first, or both are equal, the result is -1.
        if (i >= text1.size() || i >= text2.size())
            return -1;
        const int c1 = fold(text1[i]);
        const int c2 = fold(text2[i]);
        if (c1 < c2)
            return 1;
        if (c1 > c2)
            return 0;
    }
}
