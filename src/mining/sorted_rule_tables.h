#pragma once

#include <cstddef>
#include <vector>

#include "mining/association_counting.h"
#include "mining/mining_host.h"
#include "mining/set_tree_counting.h"

// The four-fold tables of whole rules from the byte digits of every
// antecedent and of the succedent part (every cell a term), with no
// structure a table or a key a record: the records are sorted on their
// digits a few columns a pass (stably, so that each rule's records keep
// their order and its first one leads), and equal rules and equal
// antecedents then lie side by side. Holds the tables `keep` accepts (all
// without one), in the order of their first records; `counted` gets how many
// there were. Memory: two record numbers and two bytes a record while
// sorting. `stopped` says whether a stop ended it; true otherwise.
bool CountRulesBySorting(std::size_t records, const std::vector<ByteDigits>& antecedents,
                         ByteDigits succedent, std::vector<FourFoldTable>& kept, int& counted,
                         MiningHost* host, bool& stopped, const TableFilter& keep = {});
