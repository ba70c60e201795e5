#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/parallel.h"

#include "mining/mining_host.h"

class CRuleBase;
struct DataShape;
struct DataTable;
class DataRows;

// Stores the records as rules of a base made with one variable per column
// (defaultRoles: 0 the next antecedent, 1 the succedent): every value becomes
// the abbreviated text of the expression that its variable's linguistic
// settings find best for it under rangeCode (2 all, 1 atomic with "ml" and
// "ve", 0 atomic only). Rule k is record k. `host`, when given, is polled for
// a stop; false when stopped (the base then holds only some whole columns
// and serves for nothing but its release).
bool FillDataRuleBase(CRuleBase& base, const DataTable& table, const DataShape& shape,
                      const std::vector<int>& defaultRoles, int rangeCode,
                      MiningHost* host = nullptr);

// FillDataRuleBase's work a block of records at a time, for records that
// are read a block at a time: the base ends up exactly as one fill of all
// of them leaves it. A fill that does not finish takes the base's columns
// back to their length before it.
class BlockFill {
public:
    BlockFill(CRuleBase& base, int columns, const std::vector<int>& defaultRoles, int rangeCode);
    BlockFill(const BlockFill&) = delete;
    BlockFill& operator=(const BlockFill&) = delete;
    ~BlockFill();

    // Room for this many records in every column (more still fit).
    void Reserve(std::size_t records);
    // Describes the records of `rows` (one column per variable) after those
    // of earlier blocks. False when `halted` answered true.
    bool Add(const DataRows& rows, const HaltCheck& halted);
    // Puts the expressions into the base's pool. False when the host asks to
    // stop (the base then serves for nothing but its release).
    bool Finish(MiningHost* host);

private:
    struct State;
    CRuleBase& base_;
    int rangeCode_;
    std::unique_ptr<State> state_;
};
