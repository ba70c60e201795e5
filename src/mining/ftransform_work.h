#pragma once

// What an F-transform run learns with, whichever way its records come (the
// whole table in memory, or the data file read a block at a time): the
// selected columns, the empty result, the learner and the cells' quality
// sums.

#include <memory>
#include <vector>

#include "ftransform/cell_quality.h"
#include "ftransform/ftransform.h"
#include "fuzzy/rule_base.h"
#include "mining/mining_host.h"
#include "mining/params.h"

struct DataTable;

struct FTransformWork {
    explicit FTransformWork(DataTable& data) : table(data) {}
    int records = 0;
    int columns = 0;
    DataTable& table;             // names, ranges and contexts; the rows when read whole
    std::vector<int> antecedents; // columns, in column order
    int succedent = -1;
    std::unique_ptr<CRuleBase> result;
    std::unique_ptr<FTr_learn> learner;
    // Every record again, as the learner took it (for the quality sums).
    TRecordPass replay;
    // Whether the quality sums may hold a double a record, to replay once.
    bool holdApproximations = false;
    TQualitySums quality;                   // filled when some cell reaches r
    std::vector<CellMeasures> cellMeasures; // one per accepted cell, in report order

    int Antecedents() const { return static_cast<int>(antecedents.size()); }
    // The antecedents, then the succedent: the columns a record is made of.
    std::vector<int> Selected() const;
};

// The antecedents (roles 2 and up) and the one succedent (role -1) of the
// roles. Null when they do for a run, else the line that ends it.
const char* SelectVariables(const std::vector<int>& roles, FTransformWork& work);

enum class LearnerMade {
    Ok,
    EqualContext, // the contexts of the selected columns give no universe
    TooManyCells, // the grid of cells does not fit in memory
};

// The line that ends a run for a learner not made.
inline constexpr const char* kTooManyCellsLine =
    "Too many partition nodes: the grid of cells does not fit in memory.";

// The empty result over the selected columns' contexts (the table's low and
// high) and the learner over the antecedents' partitions, with r and gamma
// from the parameters. work.records is the learner's record count.
LearnerMade MakeLearner(const std::vector<int>& roles, const CheckedParams& params,
                        FTransformWork& work);

// The quality sums of the cells over work.replay, when some cell reaches r
// (after the learner's Compute). False when the replay was cut short.
bool SumQuality(FTransformWork& work);
