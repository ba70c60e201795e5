/*
 * Implements one-dimensional fuzzy sets given by parameters (triangle, trapezoid, quadratic,
 * gaussian) and a set built from stacked alpha-cuts. Each shape computes membership and alpha-cuts
 * straight from its parameter array. SetLow and SetHigh first read the current bounds and rescale
 * the parameters so the shape keeps its relative place in the universe, and only then record the
 * new bound through CFuzzySet; reversing that order would rescale against the new bound.
 * CFuzzyACutSet keeps ascending levels with one cut each and answers both queries by scanning them
 * in order.
 */
#include "fuzzy/fuzzy_param_set.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// Maps a parameter so that the shape keeps its place relative to the universe
// when its low bound moves from lo to x.
double MapForLow(double p, double lo, double hi, double x)
{
    // Affine map that sends lo to x and keeps hi fixed; hi must differ from lo. Example: lo 0, hi
    // 10, x 2, p 5 gives 2 + 5 * 8 / 10 = 6.
    return x + (p - lo) * (hi - x) / (hi - lo);
}

// Likewise when the high bound moves from hi to x.
double MapForHigh(double p, double lo, double hi, double x)
{
    // Keeps lo fixed and sends hi to x. Example: lo 0, hi 10, x 20, p 5 gives 10.
    return lo + (p - lo) * (x - lo) / (hi - lo);
}

// The array size is a template parameter, so the same helper serves the 3, 4 and 6 parameter
// arrays.
template <std::size_t N> void MapAllForLow(double (&p)[N], double lo, double hi, double x)
{
    for (double& v : p)
        v = MapForLow(v, lo, hi, x);
}

template <std::size_t N> void MapAllForHigh(double (&p)[N], double lo, double hi, double x)
{
    for (double& v : p)
        v = MapForHigh(v, lo, hi, x);
}

} // namespace

// --- CFuzzyParamSet ---

CFuzzyParamSet::CFuzzyParamSet(double low, double high) : CFuzzySet(low, high) {}

const char* CFuzzyParamSet::GetTypeName() const
{
    return "noname";
}

// The base shape has no parameters, so its GetParams and SetParams touch nothing.
int CFuzzyParamSet::GetParamCount() const
{
    return 0;
}

void CFuzzyParamSet::GetParams(double*) const {}

void CFuzzyParamSet::SetParams(const double*) {}

// --- CFuzzyTriangSet ---

CFuzzyTriangSet::CFuzzyTriangSet(double low, double high) : CFuzzyParamSet(low, high) {}

CFuzzyTriangSet::CFuzzyTriangSet(double a_, double b_, double c_, double low, double high)
    : CFuzzyParamSet(low, high), a(a_), b(b_), c(c_)
{
}

const char* CFuzzyTriangSet::GetTypeName() const
{
    return "triang";
}

// Example with a 0, b 2, c 6: x 1 gives 0.5, x 2 gives 1, and x 4 gives (6 - 4) / 4 = 0.5.
double CFuzzyTriangSet::Membership(const double* point) const
{
    const double x = point[0];
    if (x < b) {
        if (x < a)
            return 0;
        if (a == b)
            return 1;
        return (x - a) / (b - a);
    }
    if (x > c)
        return 0;
    // Covers a right edge with zero width: x equals b here, so the division below is skipped.
    if (c == b)
        return 1;
    return (c - x) / (c - b);
}

double CFuzzyTriangSet::SetLow(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    double p[3] = {a, b, c};
    MapAllForLow(p, lo, hi, x);
    SetParams(p);
    return CFuzzySet::SetLow(x);
}

double CFuzzyTriangSet::SetHigh(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    double p[3] = {a, b, c};
    MapAllForHigh(p, lo, hi, x);
    SetParams(p);
    return CFuzzySet::SetHigh(x);
}

// Linear in alpha: 0 gives the support [a, c] and 1 gives the peak [b, b]. Example a 0, b 2, c 6,
// alpha 0.5 gives [1, 4].
CAlphaCut CFuzzyTriangSet::AlphaCut(double alpha) const
{
    return CAlphaCut(a + alpha * (b - a), c + alpha * (b - c));
}

int CFuzzyTriangSet::GetParamCount() const
{
    return 3;
}

void CFuzzyTriangSet::GetParams(double* params) const
{
    params[0] = a;
    params[1] = b;
    params[2] = c;
}

void CFuzzyTriangSet::SetParams(const double* params)
{
    a = params[0];
    b = params[1];
    c = params[2];
}

// --- CFuzzyTrapezoidSet ---

CFuzzyTrapezoidSet::CFuzzyTrapezoidSet(double low, double high) : CFuzzyParamSet(low, high) {}

CFuzzyTrapezoidSet::CFuzzyTrapezoidSet(double a_, double b_, double c_, double d_, double low,
                                       double high)
    : CFuzzyParamSet(low, high), a(a_), b(b_), c(c_), d(d_)
{
}

const char* CFuzzyTrapezoidSet::GetTypeName() const
{
    return "trapezoid";
}

// The comparisons reach a division only when a < x < b or c < x <= d, so neither divisor can be
// zero.
double CFuzzyTrapezoidSet::Membership(const double* point) const
{
    const double x = point[0];
    if (x < b) {
        if (x <= a)
            return 0;
        return (x - a) / (b - a);
    }
    if (x > d)
        return 0;
    if (x <= c)
        return 1;
    return (d - x) / (d - c);
}

double CFuzzyTrapezoidSet::SetLow(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    double p[4] = {a, b, c, d};
    MapAllForLow(p, lo, hi, x);
    SetParams(p);
    return CFuzzySet::SetLow(x);
}

double CFuzzyTrapezoidSet::SetHigh(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    double p[4] = {a, b, c, d};
    MapAllForHigh(p, lo, hi, x);
    SetParams(p);
    return CFuzzySet::SetHigh(x);
}

// Alpha 0 gives the support [a, d] and alpha 1 gives the core [b, c].
CAlphaCut CFuzzyTrapezoidSet::AlphaCut(double alpha) const
{
    return CAlphaCut(a + alpha * (b - a), d + alpha * (c - d));
}

int CFuzzyTrapezoidSet::GetParamCount() const
{
    return 4;
}

void CFuzzyTrapezoidSet::GetParams(double* params) const
{
    params[0] = a;
    params[1] = b;
    params[2] = c;
    params[3] = d;
}

void CFuzzyTrapezoidSet::SetParams(const double* params)
{
    a = params[0];
    b = params[1];
    c = params[2];
    d = params[3];
}

// --- CFuzzyQuadraticSet ---

CFuzzyQuadraticSet::CFuzzyQuadraticSet(double low, double high) : CFuzzyParamSet(low, high) {}

CFuzzyQuadraticSet::CFuzzyQuadraticSet(double p0, double p1, double p2, double p3, double p4,
                                       double p5, double low, double high)
    : CFuzzyParamSet(low, high), p{p0, p1, p2, p3, p4, p5}
{
}

const char* CFuzzyQuadraticSet::GetTypeName() const
{
    return "quadratic";
}

double CFuzzyQuadraticSet::Membership(const double* point) const
{
    return QuadraticMembership(p, point[0]);
}

// p is an array member, so it is mapped in place without going through SetParams.
double CFuzzyQuadraticSet::SetLow(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    MapAllForLow(p, lo, hi, x);
    return CFuzzySet::SetLow(x);
}

double CFuzzyQuadraticSet::SetHigh(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    MapAllForHigh(p, lo, hi, x);
    return CFuzzySet::SetHigh(x);
}

CAlphaCut CFuzzyQuadraticSet::AlphaCut(double alpha) const
{
    if (alpha > 0.5) {
        const double s = std::sqrt(2 * (1 - alpha));
        return CAlphaCut(p[2] - s * (p[2] - p[1]), p[3] + s * (p[4] - p[3]));
    }
    const double s = std::sqrt(2 * alpha);
    return CAlphaCut(p[0] + s * (p[1] - p[0]), p[5] - s * (p[5] - p[4]));
}

int CFuzzyQuadraticSet::GetParamCount() const
{
    return 6;
}

void CFuzzyQuadraticSet::GetParams(double* params) const
{
    for (int i = 0; i < 6; ++i)
        params[i] = p[i];
}

void CFuzzyQuadraticSet::SetParams(const double* params)
{
    for (int i = 0; i < 6; ++i)
        p[i] = params[i];
}

// --- CFuzzyGaussianSet ---

CFuzzyGaussianSet::CFuzzyGaussianSet(double low, double high) : CFuzzyParamSet(low, high) {}

CFuzzyGaussianSet::CFuzzyGaussianSet(double g0, double g1, double g2, double g3, double low,
                                     double high)
    : CFuzzyParamSet(low, high), g{g0, g1, g2, g3}
{
}

const char* CFuzzyGaussianSet::GetTypeName() const
{
    return "gaussian";
}

double CFuzzyGaussianSet::Membership(const double* point) const
{
    const double x = point[0];
    if (x < g[1]) {
        const double r = g[1] - x;
        return std::exp(-(r * r) / g[0]);
    }
    // The kernel includes both of its ends, so every point of [g[1], g[2]] scores exactly 1.
    if (x <= g[2])
        return 1;
    const double r = x - g[2];
    return std::exp(-(r * r) / g[3]);
}

// Both spreads are multiplied by the ratio of the new width to the old one, and the kernel ends
// are mapped like the other shapes' parameters. Example: lo 0, hi 10, x 5 gives ratio 0.5.
double CFuzzyGaussianSet::SetLow(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    const double ratio = (hi - x) / (hi - lo);
    g[0] = g[0] * ratio;
    g[3] = g[3] * ratio;
    g[1] = MapForLow(g[1], lo, hi, x);
    g[2] = MapForLow(g[2], lo, hi, x);
    return CFuzzySet::SetLow(x);
}

double CFuzzyGaussianSet::SetHigh(double x)
{
    const double lo = GetLow(), hi = GetHigh();
    const double ratio = (x - lo) / (hi - lo);
    g[0] = g[0] * ratio;
    g[3] = g[3] * ratio;
    g[1] = MapForHigh(g[1], lo, hi, x);
    g[2] = MapForHigh(g[2], lo, hi, x);
    return CFuzzySet::SetHigh(x);
}

CAlphaCut CFuzzyGaussianSet::AlphaCut(double alpha) const
{
    // Where each flank falls to alpha: distance sqrt(spread * ln(1 / alpha))
    // from the kernel. Level 1 is the kernel; no point reaches a level above 1;
    // every point reaches level 0 or below.
    if (alpha > 1)
        return CAlphaCut();
    // Written as a negation so that NaN also lands here and yields the whole line.
    if (!(alpha > 0)) {
        const double inf = std::numeric_limits<double>::infinity();
        return CAlphaCut(-inf, inf);
    }
    // For alpha in (0, 1] depth is at least 0. Example: g[0] 2 and alpha exp(-0.5) give depth 0.5,
    // so the left end is g[1] - 1.
    const double depth = -std::log(alpha);
    return CAlphaCut(g[1] - std::sqrt(g[0] * depth), g[2] + std::sqrt(g[3] * depth));
}

int CFuzzyGaussianSet::GetParamCount() const
{
    return 4;
}

void CFuzzyGaussianSet::GetParams(double* params) const
{
    for (int i = 0; i < 4; ++i)
        params[i] = g[i];
}

void CFuzzyGaussianSet::SetParams(const double* params)
{
    for (int i = 0; i < 4; ++i)
        g[i] = params[i];
}

// --- CFuzzyACutSet ---

CFuzzyACutSet::CFuzzyACutSet(int n, const double* source, const CAlphaCut* sourceCuts, double low,
                             double high)
    : CFuzzySet(low, high), levelCount(std::max(n, 0)),
      levels(static_cast<std::size_t>(levelCount)), cuts(static_cast<std::size_t>(levelCount))
{
    // A negative n gives no levels. With levels null, n 4 gives 0.25, 0.5, 0.75 and 1; with cuts
    // null the cuts stay default-constructed.
    for (int i = 0; i < levelCount; ++i) {
        const std::size_t si = static_cast<std::size_t>(i);
        levels[si] = source ? source[i] : static_cast<double>(i + 1) / n;
        if (sourceCuts)
            cuts[si] = sourceCuts[i];
    }
}

const char* CFuzzyACutSet::GetTypeName() const
{
    return "alfacut";
}

double CFuzzyACutSet::Membership(const double* x) const
{
    return MembershipEx(x, 0);
}

CAlphaCut CFuzzyACutSet::AlphaCut(double alpha) const
{
    return AlphaCutEx(alpha, 0);
}

double CFuzzyACutSet::MembershipEx(const double* x, int) const
{
    // Stops at the first cut that misses x, so a later cut that contains x again does not count.
    // Example: levels 0.25, 0.5, 0.75 with only the first two cuts holding x gives 0.5.
    int i = 0;
    while (i < levelCount && cuts[static_cast<std::size_t>(i)].Contains(x))
        ++i;
    if (i == 0)
        return 0;
    return levels[static_cast<std::size_t>(i - 1)];
}

CAlphaCut CFuzzyACutSet::GetCut(int k) const
{
    // k runs from 1 to levelCount.
    return cuts[static_cast<std::size_t>(k - 1)];
}

CAlphaCut CFuzzyACutSet::AlphaCutEx(double alpha, int) const
{
    // The count is tested first, so an empty set never reads levels[0]; an alpha below the lowest
    // level gets an empty cut.
    if (levelCount < 1 || alpha < levels[0])
        return CAlphaCut();
    // Returns the cut just before the first level above alpha. Example: levels 0.25, 0.5, 0.75 and
    // alpha 0.6 give the 0.5 cut; alpha 0.75 or more gives the last cut.
    for (int i = 1; i < levelCount; ++i)
        if (alpha < levels[static_cast<std::size_t>(i)])
            return cuts[static_cast<std::size_t>(i - 1)];
    return cuts[static_cast<std::size_t>(levelCount - 1)];
}
