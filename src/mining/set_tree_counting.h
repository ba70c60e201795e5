#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "mining/condition_sets.h"

// One variable's cells as byte digits below `radix`.
struct ByteDigits {
    const std::uint8_t* digits = nullptr;
    int radix = 1;
};

// What the counting of one set of antecedents gives.
struct SetOutcome {
    std::vector<FourFoldTable> tables; // the kept ones, in order of first occurrence
    int hypotheses = 0;                // tables counted, kept or not
    bool reaches = false;              // a condition holds in minSupport records
};

// The counting of condition sets down the tree of sets: every set is the
// set one shorter (its members but the last) plus one member, and the
// records are held grouped by the shorter set's condition, each group in
// record order. A set is then counted group by group in arrays of a few
// hundred slots that stay in the first-level cache, whatever the number of
// combinations of its labels; a set that goes on has its records split once
// more by its last member.
struct SetTreeJob {
    std::size_t records = 0;
    std::vector<ByteDigits> antecedents;
    ByteDigits succedent; // the class of each record's succedent part
    int maxLength = 1;
    int minSupport = 0;
    const TableFilter* keep = nullptr; // null: keep all
    int keepFrom = 0;                  // `keep` accepts no table with a below it
};

// Counts every set of up to maxLength antecedents whose every leading part
// (a set of its first members) has a condition that holds in minSupport
// records; these are all the sets the level-by-level pruning can take, and a
// few it drops. Sets are counted on several threads; what each gives does not
// depend on their number. False when `stop` answered true.
bool CountSetTree(const SetTreeJob& job, std::map<std::vector<int>, SetOutcome>& sets,
                  const std::function<bool()>& stop);
