#pragma once

#include "fuzzy/method_tables.h"
#include "mining/mining_host.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CRuleBase;

// Settings of the mining methods and of the inference, chosen by K-fold
// cross-validation.
//
// The records are dealt into K folds once (a shuffle seeded by `seed`), and
// every setting sees the same folds. For each mining setting and fold the
// rules are mined on the other folds' records and every inference and
// defuzzification pair predicts the fold's records; the errors of all folds
// are pooled. Mining and prediction give the same results on any number of
// threads, so the table does not depend on it either.

// What to try. Empty lists take the defaults of DefaultTuneGrid.
struct TuneGrid {
    MiningMethod method = MiningMethod::Linguistic;
    std::vector<std::string> rTexts;     // r (linguistic) or the F-transform's r
    std::vector<std::string> gammaTexts; // gamma of either method
    std::vector<std::string> maxLengthTexts;
    std::vector<int> quantifiers; // 0 implicational, 1 reduction, 2 symmetrical
    std::vector<int> ranges;      // 0 all, 1 mlve, 2 atomic
    std::vector<int> partitions;  // 0 quadratic, 1 triangular
    std::vector<InferenceFunction> inferences;
    std::vector<DefuzzFunction> defuzzes;
};

// The grid with its empty lists filled: r 0.002 0.005 0.01 and gamma 0.1 0.2
// 0.3 (linguistic) or r 0.05 0.1 0.2 0.3 and gamma 0.1 0.2 (F-transform), the
// ranges all and mlve, the mining command's default quantifier and
// partition, and every inference and defuzzification that is carried out.
TuneGrid DefaultTuneGrid(TuneGrid grid);

struct TuneRequest {
    std::string dataPath;
    std::string varPath; // the variable file: contexts and roles for every fold
    char delimiter = 0;
    TuneGrid grid;
    int folds = 10;
    std::uint64_t seed = 1;
    // Settings that cover fewer records than this share rank after those
    // that cover enough, whatever their error.
    double minCoverage = 0.9;
};

// One mining setting with one inference and defuzzification.
struct TuneRow {
    MiningParams params; // paths left empty
    InferenceFunction inference = InferenceFunction::LogicalDeduction;
    DefuzzFunction defuzz = DefuzzFunction::SimpleDefuzzLingExpression;
    int records = 0;       // with an actual value
    int covered = 0;       // of those, predicted
    int contradictory = 0; // fired rules that concluded nothing
    double rmse = 0;       // over the covered records
    double mae = 0;
    double rules = 0;   // mean over the folds
    double seconds = 0; // mining (shared by the setting's pairs) and prediction, all folds
    double Coverage() const { return records > 0 ? static_cast<double>(covered) / records : 0; }
    std::string SettingText() const; // "r=0.005 gamma=0.2 implicational all"
    // The written names of the row's methods ("?" for one outside the tables).
    const char* InferenceName() const;
    const char* DefuzzName() const;
};

struct TuneResult {
    int records = 0;
    int settings = 0;      // mining settings evaluated on every fold
    int totalSettings = 0; // mining settings of the grid
    double meanRmse = 0;   // the training folds' mean predicting each test fold
    double meanMae = 0;
    std::vector<TuneRow> rows; // best first
    bool stopped = false;      // rows hold the settings completed before the stop
    // The best row's mining setting on every record, with the best inference
    // and defuzzification written into it; null when no setting found rules.
    std::unique_ptr<CRuleBase> best;
};

// The caller's side of a tuning: progress (settings done, of total; the line
// being worked on) and a stop request, both asked on the calling thread.
struct TuneHost {
    std::function<void(int done, int total, const std::string& what)> progress;
    std::function<bool()> stop;
};

// Runs the cross-validation. False with an error when the data or the
// variable file cannot be read, a fold has no record, or a rule base's
// variable is missing from the data or ambiguous in it. After a stop the
// result holds what was completed (and its best rule base) and the call
// returns true.
bool RunTune(const TuneRequest& request, TuneHost& host, TuneResult& result, std::string& error);

// Fold of every record: a Fisher-Yates shuffle driven by a 64-bit Mersenne
// twister seeded with seed, dealt round-robin; the same on every platform.
std::vector<int> AssignFolds(int records, int folds, std::uint64_t seed);
