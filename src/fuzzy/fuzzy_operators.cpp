#include "fuzzy/fuzzy_operators.h"

#include "fuzzy/fuzzy_discrete_set.h"

#include <cmath>
#include <vector>

namespace {

// Reads a set's values by linear index. A plain set keeps its whole table; a
// compressed one keeps only its non-zero stretch and answers through ValueAt.
class LinearReader {
public:
    explicit LinearReader(const CFuzzyDiscreteSet& set_)
        : set(set_), dense(dynamic_cast<const CCompressedFuzzyDiscreteSet*>(&set_) == nullptr
                               ? set_.values.data()
                               : nullptr)
    {
    }

    double operator()(int i) const
    {
        if (dense)
            return dense[i];
        return set.ValueAt(&i);
    }

private:
    const CFuzzyDiscreteSet& set;
    const double* dense;
};

// A new set with the grid of `grid` and the given universe, with a value
// table of the right size (one allocation for the table).
CFuzzyDiscreteSet* NewResult(const CFuzzyDiscreteSet& grid, const CUniverse& universe)
{
    auto* result = new CFuzzyDiscreteSet(grid.counts.data(), nullptr, universe);
    result->values.resize(static_cast<size_t>(result->total));
    return result;
}

void DeleteIfTemporary(CFuzzyDiscreteSet* set)
{
    if (set->IsTemporary())
        delete set;
}

// The first argument, then the second; a set passed as both goes once.
void DeleteArgumentsIfTemporary(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b)
{
    bool same = a == b;
    DeleteIfTemporary(a);
    if (!same)
        DeleteIfTemporary(b);
}

template <class Op>
CFuzzyDiscreteSet* CombinePointwise(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b, Op op)
{
    CFuzzyDiscreteSet* result = NewResult(*a, *b->universe);
    LinearReader readA(*a), readB(*b);
    double* out = result->values.data();
    for (int i = 0; i < result->total; ++i)
        out[i] = op(readA(i), readB(i));
    DeleteArgumentsIfTemporary(a, b);
    result->MarkTemporary();
    return result;
}

} // namespace

CFuzzyDiscreteSet* C1ArgOper::ApplyToSet(CFuzzyDiscreteSet* a) const
{
    CFuzzyDiscreteSet* result = NewResult(*a, *a->universe);
    LinearReader readA(*a);
    double* out = result->values.data();
    for (int i = 0; i < result->total; ++i)
        out[i] = Apply(readA(i));
    DeleteIfTemporary(a);
    result->MarkTemporary();
    return result;
}

CFuzzyDiscreteSet* C1ArgOper::OperatorCall(CFuzzyDiscreteSet* a) const
{
    return ApplyToSet(a);
}

CFuzzyDiscreteSet* C2ArgOper::OperatorCall(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b) const
{
    return Combine(a, b);
}

CFuzzyDiscreteSet* C2ArgOper::Combine(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b) const
{
    return CombinePointwise(a, b, [this](double x, double y) { return Apply(x, y); });
}

CFuzzyDiscreteSet* C2ArgOper::CombineProduct(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b) const
{
    const int m = a->universe->dimension;
    const int n = b->universe->dimension;

    std::vector<CInterval> intervals(a->universe->intervals.begin(),
                                     a->universe->intervals.begin() + m);
    intervals.insert(intervals.end(), b->universe->intervals.begin(),
                     b->universe->intervals.begin() + n);
    std::vector<int> counts(a->counts.begin(), a->counts.begin() + m);
    counts.insert(counts.end(), b->counts.begin(), b->counts.begin() + n);

    CUniverse universe(intervals.data(), m + n);
    auto* result = new CFuzzyDiscreteSet(counts.data(), nullptr, universe);
    result->values.resize(static_cast<size_t>(result->total));

    // One multi-index over the product grid: its first m entries index a, the
    // last n entries index b; it advances in step with the linear position.
    std::vector<int> index(static_cast<size_t>(m + n), 0);
    for (int i = 0; i < result->total; ++i) {
        result->values[static_cast<size_t>(i)] =
            Apply(a->ValueAt(index.data()), b->ValueAt(index.data() + m));
        result->NextIndex(index.data());
    }

    DeleteArgumentsIfTemporary(a, b);
    result->MarkTemporary();
    return result;
}

CFuzzyDiscreteSet* C2ArgOper::CombineWithUnary(const C1ArgOper* u, CFuzzyDiscreteSet* a,
                                               CFuzzyDiscreteSet* b) const
{
    return Combine(a, u->OperatorCall(b));
}

double CNegation::Apply(double x) const
{
    return 1.0 - x;
}

CModifier::CModifier(double exponent_) : exponent(exponent_) {}

double CModifier::Apply(double x) const
{
    return std::pow(x, exponent);
}

double CMinTNorm::Apply(double a, double b) const
{
    return a < b ? a : b;
}

double CMaxTConorm::Apply(double a, double b) const
{
    return a > b ? a : b;
}

double CProductTNorm::Apply(double a, double b) const
{
    return a * b;
}

double CLukasiewiczTNorm::Apply(double a, double b) const
{
    double t = a + b - 1.0;
    return t > 0.0 ? t : 0.0;
}

double CLukasiewiczImplication::Apply(double a, double b) const
{
    // 1 - a + b can round just below 1 when a equals b; the implication of
    // a <= b is true outright.
    if (a <= b)
        return 1.0;
    double t = 1.0 - a + b;
    return t < 1.0 ? t : 1.0;
}

CFuzzyDiscreteSet* BoundedDifference(CFuzzyDiscreteSet* a, CFuzzyDiscreteSet* b)
{
    return CombinePointwise(a, b, [](double x, double y) {
        double d = x - y;
        return d > 0.0 ? d : 0.0;
    });
}
