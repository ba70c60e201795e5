#pragma once

#include "fuzzy/alpha_cut.h"
#include "fuzzy/universe.h"

#include <memory>

class CFuzzyDiscreteSet;
class CFuzzyACutSet;

// Root of every fuzzy set. A set owns its own deep copy of its universe (null
// in a set that holds no data). The virtual operations keep this order in
// every derived class; derived classes append theirs after them.
// Discretize and ToAlphaCutSet hand back new sets: include
// fuzzy/fuzzy_discrete_set.h or fuzzy/fuzzy_param_set.h to use them.
class CFuzzySet {
public:
    virtual ~CFuzzySet();
    CFuzzySet& operator=(const CFuzzySet&) = delete;

    virtual const char* GetTypeName() const;
    // Takes over the other set's universe (no copy); returns the other set.
    virtual CFuzzySet* ShareUniverse(CFuzzySet* other);
    // Releases the universe.
    virtual void FreeData();
    // Drops the data handles; used on a set whose data another set took over.
    virtual void ForgetData();
    // Degree of membership of the point x (one coordinate per dimension).
    virtual double Membership(const double* x) const = 0;
    // Bounds of universe interval 0.
    virtual double SetLow(double x);
    virtual double SetHigh(double x);
    virtual double GetLow() const;
    virtual double GetHigh() const;
    // Samples the set on a grid of counts[j] points per dimension over its
    // universe; the result is not marked temporary.
    virtual std::unique_ptr<CFuzzyDiscreteSet> Discretize(const int* counts) const;
    virtual CAlphaCut AlphaCut(double alpha) const = 0;
    // Stacks the alpha-cuts at n levels; levels null means (i + 1) / n.
    virtual std::unique_ptr<CFuzzyACutSet> ToAlphaCutSet(int n, const double* levels) const;

    std::unique_ptr<CUniverse> universe;

protected:
    CFuzzySet() = default;
    explicit CFuzzySet(const CUniverse& u);
    CFuzzySet(double low, double high);
    // Deep copy of the universe.
    CFuzzySet(const CFuzzySet& other);
};

// Mix-in for the temporary-result protocol: an intermediate set is marked so
// that the operation that consumes it may take over its storage or delete it.
class CTempBase {
public:
    virtual ~CTempBase() = default;

    virtual bool MarkTemporary();   // returns true
    virtual bool UnmarkTemporary(); // returns false
    virtual bool IsTemporary() const;
    // Drops the data handles of the set that contains the mix-in.
    virtual void ReleaseData() = 0;

    bool temporary = false;
};
