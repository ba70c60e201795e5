#pragma once

#include <cstdint>
#include <memory>

// Basic functions of a uniform fuzzy partition: each is 1 at the centre of its
// interval [left, right] and falls to 0 at both ends. Placed at every node of a
// uniform grid with the interval spanning one step on each side, the functions
// of all nodes sum to 1 at every point of the grid's range.
class TFuzzyCover {
public:
    double left;
    double right;
    double center; // (left + right) / 2

    TFuzzyCover(double left, double right);
    // Coverings own their shape through this base, so it is destroyed through
    // it as well.
    virtual ~TFuzzyCover() = default;

    // Membership of x, in [0, 1]; 0 outside [left, right].
    virtual double Membership(double x) const = 0;
    virtual const char* TypeName() const = 0;
};

// Kind codes, as stored in a covering description.
enum : std::uint8_t {
    kCoverTriangular = 0,
    kCoverQuadratic = 1,
    kCoverSinusoidal = 2,
    kCoverFuzzyNumber = 3,
};

class TFuzzyTriangCover : public TFuzzyCover {
public:
    TFuzzyTriangCover(double left, double right);
    double Membership(double x) const override;
    const char* TypeName() const override { return "triangular"; }
};

// Two half-parabolas on each flank, 0.5 at leftMid and rightMid.
class TFuzzyQuadraticCover : public TFuzzyCover {
public:
    double leftMid;  // (left + center) / 2
    double rightMid; // (center + right) / 2

    TFuzzyQuadraticCover(double left, double right);
    double Membership(double x) const override;
    const char* TypeName() const override { return "quadratic"; }
};

// One period of a raised sine from trough to trough.
class TFuzzySinusCover : public TFuzzyCover {
public:
    TFuzzySinusCover(double left, double right);
    double Membership(double x) const override;
    const char* TypeName() const override { return "sinusoidal"; }
};

// A piecewise quadratic bell with a flat top: 1 within 0.2 of the half-widths
// around the peak, 0.5 at half of them, 0 beyond 0.8 of them.
class TFuzzyNumberCover : public TFuzzyCover {
public:
    double peak;       // = center
    double leftWidth;  // center - left
    double rightWidth; // right - center
    // Breakpoints, left and right of the peak: end of the flat top (P), the
    // half-membership points (M) and the ends of the support (Q).
    double p1, p2, m1, m2, q1, q2;

    TFuzzyNumberCover(double left, double right);
    double Membership(double x) const override;
    const char* TypeName() const override { return "fuzzynumber"; }
};

// The cover of the given kind over [left, right]; none for an unknown kind.
std::unique_ptr<TFuzzyCover> CreateCover(int kind, double left, double right);
