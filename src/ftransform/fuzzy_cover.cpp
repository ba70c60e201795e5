/*
 * Gives the membership of one basic function that lies between left and right and peaks at their
 * midpoint, in four shapes; CreateCover picks the shape by kind. Each constructor fixes the break
 * points, so Membership only compares and evaluates. Every shape returns 0 outside [left, right]
 * and for a NaN.
 */
#include "ftransform/fuzzy_cover.h"

#include <cmath>

namespace {

// The fuzzy-number bell derives all its constants from this one.
constexpr double kFlat = 0.2;
constexpr double kSupport = 1 - kFlat;           // 0.8
constexpr double kHalf = (kFlat + kSupport) / 2; // 0.5
// kE and kF both come to 0.3 * 0.6 = 0.18, so the two quadratic pieces of each side meet at 0.5 at
// m1 and m2.
constexpr double kE = (kSupport - kHalf) * (kSupport - kFlat);
constexpr double kF = (kHalf - kFlat) * (kSupport - kFlat);

constexpr double kPi = 3.141592653589793;

} // namespace

TFuzzyCover::TFuzzyCover(double left, double right)
    : left(left), right(right), center((left + right) / 2)
{
}

TFuzzyTriangCover::TFuzzyTriangCover(double left, double right) : TFuzzyCover(left, right) {}

double TFuzzyTriangCover::Membership(double x) const
{
    if (x >= left && x < center)
        return (x - left) / (center - left);
    if (x >= center && x <= right)
        return (right - x) / (right - center);
    return 0;
}

TFuzzyQuadraticCover::TFuzzyQuadraticCover(double left, double right)
    : TFuzzyCover(left, right), leftMid((left + center) / 2), rightMid((center + right) / 2)
{
}

double TFuzzyQuadraticCover::Membership(double x) const
{
    if (!(x >= left && x <= right)) // also refuses a NaN
        return 0;
    // Two parabolas per side that meet at 0.5 at the quarter points: with left 0 and right 4, x =
    // 0.5 gives 0.125, x = 1 gives 0.5 and x = 2 gives 1.
    if (x < leftMid) {
        double t = (x - left) / (leftMid - left);
        return 0.5 * (t * t);
    }
    if (x < center) {
        double t = (center - x) / (center - leftMid);
        return 1 - 0.5 * (t * t);
    }
    if (x < rightMid) {
        double t = (x - center) / (rightMid - center);
        return 1 - 0.5 * (t * t);
    }
    double t = (right - x) / (right - rightMid);
    return 0.5 * (t * t);
}

TFuzzySinusCover::TFuzzySinusCover(double left, double right) : TFuzzyCover(left, right) {}

double TFuzzySinusCover::Membership(double x) const
{
    if (!(x >= left && x <= right)) // also refuses a NaN
        return 0;
    // The angle runs from -pi/2 at left to 3pi/2 at right, so the value is 0 at both ends and 1 at
    // the midpoint.
    return (std::sin(kPi * (2 * (x - left) / (right - left) - 0.5)) + 1) / 2;
}

TFuzzyNumberCover::TFuzzyNumberCover(double left, double right)
    : TFuzzyCover(left, right), peak(center), leftWidth(center - left), rightWidth(right - center)
{
    p1 = center - kFlat * leftWidth;
    p2 = center + kFlat * rightWidth;
    m1 = center - kHalf * leftWidth;
    m2 = center + kHalf * rightWidth;
    q1 = center - kSupport * leftWidth;
    q2 = center + kSupport * rightWidth;
}

double TFuzzyNumberCover::Membership(double x) const
{
    // A plateau of 1 within 0.2 of each half-width of the peak, and 0 beyond 0.8: with left 0 and
    // right 2, p1 = 0.8, m1 = 0.5 and q1 = 0.2, and x = 0.5 gives 0.5 from either piece.
    if (p1 <= x && x <= p2)
        return 1;
    if (x <= q1 || x >= q2)
        return 0;
    double l2 = leftWidth * leftWidth;
    double r2 = rightWidth * rightWidth;
    if (m1 <= x && x < p1)
        return 1 - (p1 - x) * (p1 - x) / (l2 * kE);
    if (q1 < x && x < m1)
        return (x - q1) * (x - q1) / (l2 * kF);
    if (p2 < x && x <= m2)
        return 1 - (p2 - x) * (p2 - x) / (r2 * kE);
    if (m2 < x && x < q2)
        return (x - q2) * (x - q2) / (r2 * kF);
    return 0; // only a NaN gets here
}

std::unique_ptr<TFuzzyCover> CreateCover(int kind, double left, double right)
{
    switch (kind) {
    case kCoverTriangular:
        return std::make_unique<TFuzzyTriangCover>(left, right);
    case kCoverQuadratic:
        return std::make_unique<TFuzzyQuadraticCover>(left, right);
    case kCoverSinusoidal:
        return std::make_unique<TFuzzySinusCover>(left, right);
    case kCoverFuzzyNumber:
        return std::make_unique<TFuzzyNumberCover>(left, right);
    default:
        // An unknown kind gives a null cover.
        return nullptr;
    }
}
