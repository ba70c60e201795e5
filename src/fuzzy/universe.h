#pragma once

#include <type_traits>
#include <vector>

// A closed interval [low, high]; low > high denotes the empty interval.
struct CInterval {
    double low;
    double high;
};

// Universe of discourse: a product of closed intervals, one per dimension.
// One-dimensional code reads and writes intervals[0] ("low" and "high").
// Copies are deep.
class CUniverse {
public:
    // n intervals, each [low, high].
    CUniverse(double low, double high, int n = 1);
    // Copies the n intervals. A template so that a literal 0 (as in
    // CUniverse(0, 10)) is never taken for a null array.
    template <class P>
    requires std::is_same_v<P, const CInterval*> || std::is_same_v<P, CInterval*>
    CUniverse(P source, int n) : dimension(n), intervals(source, source + n)
    {
    }
    explicit CUniverse(std::vector<CInterval> intervals);
    CUniverse(const CUniverse& other) = default;
    CUniverse& operator=(const CUniverse& other) = default;
    ~CUniverse() = default;

    int dimension = 0;                // number of intervals
    std::vector<CInterval> intervals; // interval j bounds coordinate j
};
