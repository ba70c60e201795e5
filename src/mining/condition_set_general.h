#pragma once

#include <cstdint>
#include <vector>

#include "mining/association_counting.h"
#include "mining/condition_set_input.h"

// Working room of the general counting of one thread, kept from set to set.
struct GeneralRoom {
    std::vector<char> valid;           // whether each record's condition has a key
    std::vector<int> id;               // each record's condition number so far
    std::vector<int> numberOf;         // per pair of number and digit; all zero between links
    std::vector<std::uint32_t> pairs;  // the pairs of a link, in order of first occurrence
    std::vector<int> conditionEnd;     // per condition; all zero between sets
    std::vector<int> order;            // records by condition, then marks of first records
    std::vector<FourFoldTable> found;  // the tables in order of condition
    std::vector<FourFoldTable> tables; // the tables of the set, in record order
};

// Any set: the conditions numbered through a chain of numberings (no width
// limit), cells without a term leave the condition without a key. The tables
// of `set`, in order of first occurrence; they live in `room`.
const std::vector<FourFoldTable>& CountSetGeneral(const SetInput& in, const std::vector<int>& set,
                                                  GeneralRoom& room);
