#pragma once

#include "fuzzy/method_tables.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CRuleBase;
struct DataTable;

// How well predictions meet the actual values, and how well the constant
// prediction of the actual values' mean does on the same records.
struct PredictionEvaluation {
    int records = 0;
    int covered = 0;       // records with a prediction
    int contradictory = 0; // records whose fired rules concluded nothing
    int missingActual = 0; // records without an actual value: left out of the errors
    int compared = 0;      // covered records with an actual value
    double mae = 0;        // over the compared records
    double rmse = 0;       // over the compared records
    double mean = 0;       // of the actual values present
    double meanMae = 0;    // the mean as the prediction, over the compared records
    double meanRmse = 0;
};

// Errors over the records that have a prediction and an actual value (NaN
// marks none). The mean is taken over every actual value present, unless a
// mean is given (the training mean of a cross-validation fold).
PredictionEvaluation EvaluatePredictions(std::span<const double> predictions,
                                         std::span<const double> actual,
                                         std::optional<double> mean = std::nullopt);

// The report lines of an evaluation, for the command line and the window.
std::vector<std::string> EvaluationLines(const PredictionEvaluation& evaluation);

// Everything one prediction run gives.
struct PredictionResult {
    std::string succedentName;
    double contextLow = 0; // of the succedent: the precision predictions are printed at
    double contextHigh = 1;
    std::vector<double> predictions; // one per record, NaN without one
    std::vector<double> actual;      // one per record; empty without the column
    // The data's number (from 1) of each record predicted, when they are not
    // all of them in order (a held-out share); empty for 1, 2, ...
    std::vector<int> recordNumbers;
    PredictionEvaluation evaluation; // when actual is not empty
    int errorRule = -1;              // the rule whose text failed, after an error
    bool stopped = false;            // a stop request ended the run: no result
};

// Column of each antecedent of base in names, matched by name. With roles (one
// per column, as the Linguistic variable file reads them), antecedents are
// sought only among the columns of role 1. False with an error listing every
// missing name, or naming a variable that two candidate columns bear.
bool MatchAntecedentColumns(const CRuleBase& base, const std::vector<std::string>& names,
                            const std::vector<int>* roles, std::vector<int>& columns,
                            std::string& error);

// The column of the actual values: with roles the one column of role 2,
// otherwise the column named as base's first succedent; -1 when there is none,
// -2 when two columns bear the succedent's name.
int ActualColumn(const CRuleBase& base, const std::vector<std::string>& names,
                 const std::vector<int>* roles);

// The methods a prediction of base runs: the named ones, base's own where a
// name is empty. A name the method tables do not hold gives null.
struct PredictionMethods {
    const InferenceMethodEntry* inference = nullptr;
    const DefuzzMethodEntry* defuzz = nullptr;
};
PredictionMethods ChoosePredictionMethods(const CRuleBase& base, const std::string& inference,
                                          const std::string& defuzz);

// Runs the inference of base with the given methods over every record of
// data, on the worker threads. False with an error when the methods cannot
// run on base (a cell text at fault sets result.errorRule), a column is
// missing or ambiguous, or stop answered true (result.stopped).
bool PredictData(CRuleBase& base, InferenceFunction inference, DefuzzFunction defuzz,
                 const DataTable& data, const std::vector<int>* roles, PredictionResult& result,
                 std::string& error, const std::function<bool()>& stop = {},
                 const std::function<void(double)>& progress = {});

// The predictions as CSV: "record,<succedent>_predicted" (and ",actual" with
// actual values), one line per record numbered from 1 (or by recordNumbers),
// an empty field for no prediction.
std::string PredictionsCsv(const PredictionResult& result);

// A prediction as text at the resolution of a context [low, high]: enough
// decimals for a millionth of its width, without trailing zeros, so that
// float noise around 0 prints as 0.
std::string FormatPrediction(double value, double low, double high);

// Reads a data file for prediction: the table with its names and records.
// False with an error line when it cannot be read.
bool LoadPredictionData(const std::string& path, DataTable& table, std::string& error);
