/*
 * Builds a universe from n copies of one interval, or takes over a vector whose size becomes the
 * dimension.
 */
#include "fuzzy/universe.h"

#include <cstddef>
#include <utility>

CUniverse::CUniverse(double low, double high, int n)
    : dimension(n), intervals(static_cast<std::size_t>(n), CInterval{low, high})
{
}

CUniverse::CUniverse(std::vector<CInterval> source)
    : dimension(static_cast<int>(source.size())), intervals(std::move(source))
{
}
