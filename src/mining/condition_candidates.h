#pragma once

#include <map>
#include <vector>

// The sets of `length` antecedents (positions below `antecedents`, ascending)
// that are counted, in lexicographic order: a set of two or more only when
// each of its subsets one shorter is in `supported` with true (it was counted
// and has a condition that holds in the least support).
std::vector<std::vector<int>> CandidateSets(int antecedents, int length,
                                            const std::map<std::vector<int>, bool>& supported);
