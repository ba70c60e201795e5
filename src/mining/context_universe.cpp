/*
 * Turns per-column low and high bounds into a universe with one interval per chosen column, in the
 * order chosen. It builds nothing when any chosen column is out of range or would give an interval
 * with equal ends.
 */
#include "mining/context_universe.h"

#include <algorithm>

#include "fuzzy/universe.h"

std::unique_ptr<CUniverse> BuildContextUniverse(std::span<const float> low,
                                                std::span<const float> high, int columns,
                                                const std::vector<int>* selection)
{
    std::vector<CInterval> intervals;
    auto add = [&](int column) {
        if (column < 0 || column >= columns || static_cast<std::size_t>(column) >= low.size() ||
            static_cast<std::size_t>(column) >= high.size())
            return false;
        double lowEnd = low[column];
        double highEnd = high[column];
        // Signed variables are judged on a scale symmetric about zero.
        if (lowEnd < 0) {
            // Example: low -2 and high 5 give m = 5 and the interval [-5, 5]; low -7 and high 3
            // give [-7, 7].
            const double m = std::max(-lowEnd, highEnd);
            lowEnd = -m;
            highEnd = m;
        }
        if (lowEnd == highEnd)
            return false;
        intervals.push_back({lowEnd, highEnd});
        return true;
    };

    if (selection == nullptr) {
        for (int column = 0; column < columns; ++column)
            if (!add(column))
                return nullptr;
    } else {
        for (int column : *selection)
            if (!add(column))
                return nullptr;
    }
    return std::make_unique<CUniverse>(std::move(intervals));
}
