#include "mining/condition_candidates.h"

#include <cstddef>
#include <utility>

namespace {

// Every combination of `length` positions below `count`, in lexicographic
// order.
std::vector<std::vector<int>> Combinations(int count, int length)
{
    std::vector<std::vector<int>> result;
    if (length > count || length <= 0)
        return result;
    std::vector<int> c(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        c[static_cast<std::size_t>(i)] = i;
    for (;;) {
        result.push_back(c);
        int i = length - 1;
        while (i >= 0 && c[static_cast<std::size_t>(i)] == count - length + i)
            --i;
        if (i < 0)
            return result;
        ++c[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < length; ++j)
            c[static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j - 1)] + 1;
    }
}

// Whether `set` is counted: each of its subsets one shorter was counted and
// has a condition that holds in the least support.
bool Candidate(const std::vector<int>& set, const std::map<std::vector<int>, bool>& supported)
{
    for (std::size_t drop = 0; set.size() > 1 && drop < set.size(); ++drop) {
        std::vector<int> subset = set;
        subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(drop));
        const auto it = supported.find(subset);
        if (it == supported.end() || !it->second)
            return false;
    }
    return true;
}

// Every column a byte a cell: the tree of sets counts them (see
} // namespace

std::vector<std::vector<int>> CandidateSets(int antecedents, int length,
                                            const std::map<std::vector<int>, bool>& supported)
{
    std::vector<std::vector<int>> sets;
    for (std::vector<int>& set : Combinations(antecedents, length)) {
        if (Candidate(set, supported))
            sets.push_back(std::move(set));
    }
    return sets;
}
