#pragma once

// Fuzzy operators on membership degrees and, lifted pointwise, on discrete
// fuzzy sets.
//
// Set operations follow the temporary-result protocol: every result is a new
// set marked temporary; an argument that is marked temporary is deleted once
// the operation has read it (the first argument before the second), an
// unmarked argument stays with its owner. A caller that keeps a result clears
// its mark; a caller that feeds it straight into the next operation leaves it
// marked, so a chain frees its intermediate sets by itself.

class CFuzzyDiscreteSet;

// One-argument operator (modifier).
class C1ArgOper {
public:
    C1ArgOper() = default;
    C1ArgOper(const C1ArgOper&) = delete;
    C1ArgOper& operator=(const C1ArgOper&) = delete;

    // The operator on one membership degree.
    virtual double Apply(double x) const = 0;
    // Pointwise application: a new set on a's grid and universe.
    virtual CFuzzyDiscreteSet* ApplyToSet(CFuzzyDiscreteSet* a) const;
    // Same as ApplyToSet.
    virtual CFuzzyDiscreteSet* OperatorCall(CFuzzyDiscreteSet* a) const;

    virtual ~C1ArgOper() = default;
};

// Two-argument operator (connective).
class C2ArgOper {
public:
    C2ArgOper() = default;
    C2ArgOper(const C2ArgOper&) = delete;
    C2ArgOper& operator=(const C2ArgOper&) = delete;

    // The operator on two membership degrees.
    virtual double Apply(double a, double b) const = 0;
    // Same as Combine.
    virtual CFuzzyDiscreteSet* OperatorCall(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b) const;
    // Pointwise combination of two sets on one grid: the point counts of a,
    // the universe of b.
    virtual CFuzzyDiscreteSet* Combine(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b) const;
    // Combination over the product of the two universes: the dimensions of a
    // followed by those of b; the result at (i..., j...) is Apply(a(i...), b(j...)).
    virtual CFuzzyDiscreteSet* CombineProduct(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b) const;
    // Combine of a and u's OperatorCall of b.
    virtual CFuzzyDiscreteSet* CombineWithUnary(const C1ArgOper* u, CFuzzyDiscreteSet* a,
                                                CFuzzyDiscreteSet* b) const;

    virtual ~C2ArgOper() = default;
};

// 1 - x
class CNegation : public C1ArgOper {
public:
    double Apply(double x) const override;
};

// x raised to a fixed exponent.
class CModifier : public C1ArgOper {
public:
    explicit CModifier(double exponent);
    double Apply(double x) const override;

    const double exponent;
};

// Minimum; on a tie the second argument.
class CMinTNorm : public C2ArgOper {
public:
    double Apply(double a, double b) const override;
};

// Maximum; on a tie the second argument.
class CMaxTConorm : public C2ArgOper {
public:
    double Apply(double a, double b) const override;
};

// a * b
class CProductTNorm : public C2ArgOper {
public:
    double Apply(double a, double b) const override;
};

// max(a + b - 1, 0)
class CLukasiewiczTNorm : public C2ArgOper {
public:
    double Apply(double a, double b) const override;
};

// min(1 - a + b, 1); exactly 1 whenever a <= b.
class CLukasiewiczImplication : public C2ArgOper {
public:
    double Apply(double a, double b) const override;
};

// Pointwise a - b where positive, else 0: the point counts of a, the universe
// of b. Same temporary-result protocol as the operators.
CFuzzyDiscreteSet* BoundedDifference(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b);
