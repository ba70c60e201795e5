#pragma once

#include <memory>
#include <span>
#include <vector>

class CUniverse;

// One interval per selected column, in the order given (none: every column,
// in column order). A context reaching below zero becomes symmetric about
// zero: [-m, m] with m = max(-low, high). Returns nullptr when some interval
// has equal ends (or a selected index lies outside the columns).
std::unique_ptr<CUniverse> BuildContextUniverse(std::span<const float> low,
                                                std::span<const float> high, int columns,
                                                const std::vector<int>* selection = nullptr);
