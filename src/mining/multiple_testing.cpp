/*
 * Adjusts a list of p-values by Holm's step-down or the Benjamini-Hochberg step-up rule. It works
 * over a family at least as large as the list, walking the p-values in sorted order and keeping
 * the adjusted values monotone.
 */
#include "mining/multiple_testing.h"

#include <algorithm>
#include <numeric>

std::vector<double> AdjustPValues(const std::vector<double>& p, long long m, Correction kind)
{
    std::vector<double> adjusted = p;
    if (kind == Correction::None || p.empty())
        return adjusted;
    // m never falls below the list size.
    m = std::max<long long>(m, static_cast<long long>(p.size()));
    std::vector<std::size_t> order(p.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&p](std::size_t x, std::size_t y) { return p[x] < p[y]; });
    const auto md = static_cast<double>(m);
    if (kind == Correction::Holm) {
        // The hypotheses with p = 1 rank last and leave these ranks alone.
        double running = 0.0;
        for (std::size_t j = 0; j < order.size(); ++j) {
            // Example with p = {0.01, 0.02} and m = 4: 4 * 0.01 = 0.04, then 3 * 0.02 = 0.06; the
            // running maximum keeps later ranks from dropping below earlier ones.
            const double value = std::min(1.0, (md - static_cast<double>(j)) * p[order[j]]);
            running = std::max(running, value);
            adjusted[order[j]] = running;
        }
    } else {
        // m * 1 / j >= 1 for the members with p = 1: they cap nothing below 1.
        double running = 1.0;
        for (std::size_t j = order.size(); j-- > 0;) {
            // Example with p = {0.01, 0.04} and m = 2, from the top: 2 * 0.04 / 2 = 0.04, then 2 *
            // 0.01 / 1 = 0.02; the running minimum starts at 1, so no value exceeds 1.
            const double value = md * p[order[j]] / static_cast<double>(j + 1);
            running = std::min(running, value);
            adjusted[order[j]] = running;
        }
    }
    return adjusted;
}
