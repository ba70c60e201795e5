#pragma once

#include <vector>

// How the p-values of a family of hypotheses are adjusted.
enum class Correction {
    None, // each p-value as it is
    Holm, // step-down: controls the chance of any false discovery
    Fdr,  // Benjamini-Hochberg step-up: controls the expected share of false ones
};

// The adjusted p-values of `p` in its order, for a family of m >= p.size()
// hypotheses whose other members have p = 1 (not counted, or not eligible):
// those only make the family larger, so the adjustment stays valid. Ties keep
// their order.
std::vector<double> AdjustPValues(const std::vector<double>& p, long long m, Correction kind);
