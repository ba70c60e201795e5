#pragma once

#include "fuzzy/fuzzy_set.h"

#include <vector>

// One-dimensional set given by a few real parameters.
class CFuzzyParamSet : public CFuzzySet {
public:
    const char* GetTypeName() const override;

    virtual int GetParamCount() const;
    // Copies GetParamCount() parameters into / out of params, in order.
    virtual void GetParams(double* params) const;
    virtual void SetParams(const double* params);

protected:
    CFuzzyParamSet() = default;
    CFuzzyParamSet(double low, double high);
    CFuzzyParamSet(const CFuzzyParamSet& other) = default;
};

// Triangle: left foot a, peak b, right foot c.
class CFuzzyTriangSet : public CFuzzyParamSet {
public:
    CFuzzyTriangSet(double low, double high);
    CFuzzyTriangSet(double a, double b, double c, double low, double high);
    CFuzzyTriangSet(const CFuzzyTriangSet& other) = default;

    const char* GetTypeName() const override;
    double Membership(const double* x) const override;
    double SetLow(double x) override;
    double SetHigh(double x) override;
    CAlphaCut AlphaCut(double alpha) const override;
    int GetParamCount() const override;
    void GetParams(double* params) const override;
    void SetParams(const double* params) override;

    double a = 0, b = 0, c = 0;
};

// Trapezoid: left foot a, left shoulder b, right shoulder c, right foot d.
class CFuzzyTrapezoidSet : public CFuzzyParamSet {
public:
    CFuzzyTrapezoidSet(double low, double high);
    CFuzzyTrapezoidSet(double a, double b, double c, double d, double low, double high);
    CFuzzyTrapezoidSet(const CFuzzyTrapezoidSet& other) = default;

    const char* GetTypeName() const override;
    double Membership(const double* x) const override;
    double SetLow(double x) override;
    double SetHigh(double x) override;
    CAlphaCut AlphaCut(double alpha) const override;
    int GetParamCount() const override;
    void GetParams(double* params) const override;
    void SetParams(const double* params) override;

    double a = 0, b = 0, c = 0, d = 0;
};

// Membership of x in the quadratic shape with points p. Inline because a value
// description scores up to fourteen shapes per value without a virtual call.
inline double QuadraticMembership(const double* p, double x)
{
    if (x < p[0])
        return 0;
    if (x < p[1]) {
        const double r = (x - p[0]) / (p[1] - p[0]);
        return 0.5 * (r * r);
    }
    if (x < p[2]) {
        const double r = (x - p[2]) / (p[2] - p[1]);
        return 1 - 0.5 * (r * r);
    }
    if (x <= p[3])
        return 1;
    if (x < p[4]) {
        const double r = (x - p[3]) / (p[4] - p[3]);
        return 1 - 0.5 * (r * r);
    }
    if (x <= p[5]) {
        if (p[5] == p[4])
            return 0.5;
        const double r = (x - p[5]) / (p[5] - p[4]);
        return 0.5 * (r * r);
    }
    return 0;
}

// Two half-parabolas on each flank: feet p[0] and p[5], crossovers (value
// 0.5) p[1] and p[4], shoulders p[2] and p[3].
class CFuzzyQuadraticSet : public CFuzzyParamSet {
public:
    CFuzzyQuadraticSet(double low, double high);
    CFuzzyQuadraticSet(double p0, double p1, double p2, double p3, double p4, double p5, double low,
                       double high);
    CFuzzyQuadraticSet(const CFuzzyQuadraticSet& other) = default;

    const char* GetTypeName() const override;
    double Membership(const double* x) const override;
    double SetLow(double x) override;
    double SetHigh(double x) override;
    CAlphaCut AlphaCut(double alpha) const override;
    int GetParamCount() const override;
    void GetParams(double* params) const override;
    void SetParams(const double* params) override;

    double p[6] = {0, 0, 0, 0, 0, 0};
};

// Kernel [g[1], g[2]] with gaussian flanks of spreads g[0] (left) and g[3]
// (right): exp(-distance^2 / spread).
class CFuzzyGaussianSet : public CFuzzyParamSet {
public:
    CFuzzyGaussianSet(double low, double high);
    CFuzzyGaussianSet(double g0, double g1, double g2, double g3, double low, double high);
    CFuzzyGaussianSet(const CFuzzyGaussianSet& other) = default;

    const char* GetTypeName() const override;
    double Membership(const double* x) const override;
    double SetLow(double x) override;
    double SetHigh(double x) override;
    CAlphaCut AlphaCut(double alpha) const override;
    int GetParamCount() const override;
    void GetParams(double* params) const override;
    void SetParams(const double* params) override;

    double g[4] = {0, 0, 0, 0};
};

// A set given by ascending levels in (0, 1] with one cut per level.
class CFuzzyACutSet : public CFuzzySet {
public:
    // levels null: level i = (i + 1) / n; cuts null: n empty cuts.
    CFuzzyACutSet(int n, const double* levels, const CAlphaCut* cuts, double low, double high);
    CFuzzyACutSet(const CFuzzyACutSet& other) = default;

    const char* GetTypeName() const override;
    double Membership(const double* x) const override;
    CAlphaCut AlphaCut(double alpha) const override;

    // The level of the last cut in the unbroken run of cuts that contain x
    // (0 when the first cut misses); the integer is not used.
    virtual double MembershipEx(const double* x, int unused) const;
    // Copy of cut k - 1 (k is 1-based).
    virtual CAlphaCut GetCut(int k) const;
    // The cut of the highest level not above alpha; the integer is not used.
    virtual CAlphaCut AlphaCutEx(double alpha, int unused) const;

    int levelCount = 0;
    std::vector<double> levels;
    std::vector<CAlphaCut> cuts;
};
