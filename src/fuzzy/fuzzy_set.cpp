#include "fuzzy/fuzzy_set.h"

#include "fuzzy/fuzzy_param_set.h"

#include <cstddef>
#include <vector>

CFuzzySet::CFuzzySet(const CUniverse& u) : universe(std::make_unique<CUniverse>(u)) {}

CFuzzySet::CFuzzySet(double low, double high) : universe(std::make_unique<CUniverse>(low, high, 1))
{
}

CFuzzySet::CFuzzySet(const CFuzzySet& other)
    : universe(other.universe ? std::make_unique<CUniverse>(*other.universe) : nullptr)
{
}

CFuzzySet::~CFuzzySet() = default;

const char* CFuzzySet::GetTypeName() const
{
    return "noname";
}

CFuzzySet* CFuzzySet::ShareUniverse(CFuzzySet* other)
{
    // The universe changes hands: the other set no longer holds it, so the
    // pair can never release it twice.
    universe = std::move(other->universe);
    return other;
}

void CFuzzySet::FreeData()
{
    universe.reset();
}

void CFuzzySet::ForgetData()
{
    // Data handed to another set has already left this one; whatever is
    // still held here is owned by nobody else and is released, not leaked.
    universe.reset();
}

double CFuzzySet::SetLow(double x)
{
    universe->intervals[0].low = x;
    return x;
}

double CFuzzySet::SetHigh(double x)
{
    universe->intervals[0].high = x;
    return x;
}

double CFuzzySet::GetLow() const
{
    return universe->intervals[0].low;
}

double CFuzzySet::GetHigh() const
{
    return universe->intervals[0].high;
}

std::unique_ptr<CFuzzyACutSet> CFuzzySet::ToAlphaCutSet(int n, const double* levels) const
{
    std::vector<double> made;
    if (!levels) {
        made.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            made[static_cast<std::size_t>(i)] = static_cast<double>(i + 1) / n;
        levels = made.data();
    }
    auto result = std::make_unique<CFuzzyACutSet>(n, levels, nullptr, GetLow(), GetHigh());
    for (int i = 0; i < n; ++i)
        result->cuts[static_cast<std::size_t>(i)] =
            AlphaCut(result->levels[static_cast<std::size_t>(i)]);
    return result;
}

bool CTempBase::MarkTemporary()
{
    temporary = true;
    return true;
}

bool CTempBase::UnmarkTemporary()
{
    temporary = false;
    return false;
}

bool CTempBase::IsTemporary() const
{
    return temporary;
}
