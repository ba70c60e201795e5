#pragma once

#include "fuzzy/fuzzy_set.h"

#include <vector>

// A fuzzy set sampled on a regular grid: counts[j] points over universe
// interval j, point k at low_j + k * (high_j - low_j) / (counts[j] - 1).
// Values are stored by linear index, dimension 0 varying fastest.
class CFuzzyDiscreteSet : public CFuzzySet, public CTempBase {
public:
    // No universe, no grid, no values.
    CFuzzyDiscreteSet();
    // One dimension: n points over [low, high]; values copied unless null.
    CFuzzyDiscreteSet(int n, const double* values, double low, double high);
    // counts has one entry per universe dimension; values copied unless null.
    CFuzzyDiscreteSet(const int* counts, const double* values, const CUniverse& universe);
    // Deep copy with the full value table (a compressed source is expanded);
    // the copy is not temporary.
    CFuzzyDiscreteSet(const CFuzzyDiscreteSet& other);
    ~CFuzzyDiscreteSet() override;

    const char* GetTypeName() const override;
    void FreeData() override;
    void ForgetData() override;
    double Membership(const double* x) const override;
    CAlphaCut AlphaCut(double alpha) const override;

    void ReleaseData() override;

    // Replaces the value table: total values copied, or no table when null.
    virtual void SetValues(const double* values);
    virtual double ValueAt(const int* index) const;
    // Smallest linear index with a non-zero value, or total when none.
    virtual int FirstNonZero() const;
    // Largest linear index with a non-zero value, or -1 when none.
    virtual int LastNonZero() const;
    // Advances the multi-index, dimension 0 first; false (and all zeros)
    // once it has run past the last position.
    virtual bool NextIndex(int* index) const;
    // Becomes src: takes over the storage of a temporary src and deletes it,
    // otherwise copies it. Returns this set.
    virtual CFuzzyDiscreteSet* AssignFrom(CFuzzyDiscreteSet* src);
    // Takes over universe, grid and values of src (no copies).
    virtual void TakeDataFrom(CFuzzyDiscreteSet* src);
    virtual double SumOfValues() const;
    virtual double SumOfSquares() const;

    // Linear index of a multi-index.
    int LinearIndex(const int* index) const;

    std::vector<int> counts;    // grid points per dimension
    std::vector<double> values; // value table; empty until values are set
    int total = 0;              // product of counts
};

// A one-dimensional discrete set that keeps only the stretch first .. last
// between its first and last non-zero values; every other grid point is 0.
class CCompressedFuzzyDiscreteSet : public CFuzzyDiscreteSet {
public:
    explicit CCompressedFuzzyDiscreteSet(const CFuzzyDiscreteSet& source);
    CCompressedFuzzyDiscreteSet(const CCompressedFuzzyDiscreteSet& other);

    const char* GetTypeName() const override;
    // A new table, or one taken from another set, is compressed again so that
    // the stored stretch always matches first and last.
    void SetValues(const double* values) override;
    double ValueAt(const int* index) const override;
    int FirstNonZero() const override;
    int LastNonZero() const override;
    CFuzzyDiscreteSet* AssignFrom(CFuzzyDiscreteSet* src) override;
    void TakeDataFrom(CFuzzyDiscreteSet* src) override;

    int first = 0; // linear index of the first stored value
    int last = -1; // linear index of the last stored value; -1 when none

private:
    // Trims a full table in values down to its non-zero stretch.
    void Compress();
};
