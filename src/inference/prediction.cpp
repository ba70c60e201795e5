/*
 * Predicts a rule base's succedent for each record of a data table and scores the predictions.
 * PredictData prepares the inference and binds each antecedent to a column by name, or by role
 * when roles are given. It then looks for an actual-value column, runs the table prediction and,
 * when actual values exist, scores the predictions with EvaluatePredictions against the constant
 * mean. EvaluationLines and PredictionsCsv turn a result into text, with FormatPrediction choosing
 * decimals from the succedent's context. LoadPredictionData reads the table and turns each load
 * outcome into an error line.
 */
#include "inference/prediction.h"

#include "fuzzy/rule_base.h"
#include "inference/inference.h"
#include "table/csv_reader.h"
#include "table/data_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Example: actual {1, NaN, 3} and predictions {2, 5, NaN} give a mean of 2 and one missing actual
// value. Covered is 2 (records 1 and 2), compared is 1, and mae, rmse and meanMae are all 1.
PredictionEvaluation EvaluatePredictions(std::span<const double> predictions,
                                         std::span<const double> actual, std::optional<double> mean)
{
    PredictionEvaluation e;
    e.records = static_cast<int>(actual.size());
    // Missing actual values (NaN, from a table with gaps) count nowhere.
    double sum = 0;
    int present = 0;
    for (double a : actual)
        if (!std::isnan(a)) {
            sum += a;
            present++;
        }
    e.missingActual = e.records - present;
    // A given mean is used as it is. Otherwise the mean is taken over the present values, and it
    // is 0 when none is present.
    e.mean = mean ? *mean : present == 0 ? 0 : sum / present;
    double absolute = 0, squared = 0, meanAbsolute = 0, meanSquared = 0;
    int compared = 0;
    // Only indices within both spans are visited, so records past the end of predictions are never
    // covered.
    for (std::size_t i = 0; i < actual.size() && i < predictions.size(); i++) {
        if (std::isnan(predictions[i]))
            continue;
        // Covered counts a prediction even without an actual value, so covered is never below
        // compared.
        e.covered++;
        if (std::isnan(actual[i]))
            continue;
        compared++;
        const double error = predictions[i] - actual[i];
        const double meanError = e.mean - actual[i];
        absolute += std::fabs(error);
        squared += error * error;
        meanAbsolute += std::fabs(meanError);
        meanSquared += meanError * meanError;
    }
    e.compared = compared;
    // With nothing compared, the errors keep their default of 0.
    if (compared > 0) {
        e.mae = absolute / compared;
        e.rmse = std::sqrt(squared / compared);
        e.meanMae = meanAbsolute / compared;
        e.meanRmse = std::sqrt(meanSquared / compared);
    }
    return e;
}

std::vector<std::string> EvaluationLines(const PredictionEvaluation& e)
{
    std::vector<std::string> lines;
    // snprintf truncates any line longer than the buffer instead of overrunning it.
    char line[200];
    std::snprintf(line, sizeof line, "Records: %i", e.records);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Covered: %i (%.2f %%)", e.covered,
                  e.records > 0 ? 100.0 * e.covered / e.records : 0.0);
    lines.emplace_back(line);
    if (e.contradictory > 0) {
        std::snprintf(line, sizeof line,
                      "Contradictory: %i (the fired rules conclude nothing: no prediction)",
                      e.contradictory);
        lines.emplace_back(line);
    }
    if (e.missingActual > 0) {
        std::snprintf(line, sizeof line, "Missing actual values: %i (left out of the errors)",
                      e.missingActual);
        lines.emplace_back(line);
    }
    // The error lines are skipped here because their values would only be the zero defaults.
    if (e.compared == 0) {
        lines.emplace_back("No covered record has an actual value: no errors to compare");
        return lines;
    }
    std::snprintf(line, sizeof line, "Rules: MAE %.4f, RMSE %.4f", e.mae, e.rmse);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Mean %.4f: MAE %.4f, RMSE %.4f (on the covered records)",
                  e.mean, e.meanMae, e.meanRmse);
    lines.emplace_back(line);
    return lines;
}

// On success, columns holds one index per antecedent in variable order. A missing antecedent still
// gets a -1 entry, so every missing name can be listed.
bool MatchAntecedentColumns(const CRuleBase& base, const std::vector<std::string>& names,
                            const std::vector<int>* roles, std::vector<int>& columns,
                            std::string& error)
{
    columns.clear();
    std::string missing;
    for (int v = 0; v < base.GetAntecedentCount(); v++) {
        const std::string& name = base.GetVariableName(v);
        int found = -1;
        for (std::size_t c = 0; c < names.size(); c++) {
            // A column beyond the end of roles counts as not having role 1.
            if (names[c] != name || (roles != nullptr && (c >= roles->size() || (*roles)[c] != 1)))
                continue;
            if (found >= 0) {
                // Binding either column would be a guess that can quietly
                // halve the coverage.
                error = "the data has more than one column named " + name +
                        ": the variable of the rule base is ambiguous";
                return false;
            }
            found = static_cast<int>(c);
        }
        if (found < 0)
            missing += (missing.empty() ? "" : ", ") + name;
        columns.push_back(found);
    }
    if (missing.empty())
        return true;
    // The wording says where the column was sought: among the data's names, or among the role-1
    // columns.
    error = roles == nullptr ? "the data has no column for " + missing
                             : "the variable file gives no antecedent column for " + missing;
    return false;
}

// With roles, two role-2 columns give -1 and not -2. PredictData then treats the data as having no
// actual values instead of failing.
int ActualColumn(const CRuleBase& base, const std::vector<std::string>& names,
                 const std::vector<int>* roles)
{
    if (roles != nullptr) {
        int found = -1;
        for (std::size_t c = 0; c < roles->size() && c < names.size(); c++)
            if ((*roles)[c] == 2) {
                if (found >= 0)
                    return -1;
                found = static_cast<int>(c);
            }
        return found;
    }
    // This returns before GetVariableName(-1) is asked for a succedent the base lacks.
    if (base.GetSuccedentCount() == 0)
        return -1;
    int found = -1;
    for (std::size_t c = 0; c < names.size(); c++)
        if (names[c] == base.GetVariableName(-1)) {
            if (found >= 0)
                return -2;
            found = static_cast<int>(c);
        }
    return found;
}

PredictionMethods ChoosePredictionMethods(const CRuleBase& base, const std::string& inference,
                                          const std::string& defuzz)
{
    PredictionMethods methods;
    // An empty name falls back to the method stored in the base. A name that is not found is
    // passed on as null.
    methods.inference = inference.empty() ? base.inferenceMethod : FindInferenceMethod(inference);
    methods.defuzz = defuzz.empty() ? base.defuzzMethod : FindDefuzzMethod(defuzz);
    return methods;
}

bool PredictData(CRuleBase& base, InferenceFunction inference, DefuzzFunction defuzz,
                 const DataTable& data, const std::vector<int>* roles, PredictionResult& result,
                 std::string& error, const std::function<bool()>& stop,
                 const std::function<void(double)>& progress)
{
    // Preparation comes first, so a method or cell-text failure is reported before any column
    // matching.
    auto prepared = PreparedInference::Prepare(base, inference, defuzz, error, result.errorRule);
    if (prepared == nullptr)
        return false;
    std::vector<int> columns;
    if (!MatchAntecedentColumns(base, data.names, roles, columns, error))
        return false;
    const int actual = ActualColumn(base, data.names, roles);
    // Only -2 is an error. -1 means prediction without evaluation.
    if (actual == -2) {
        error = "the data has more than one column named " + base.GetVariableName(-1) +
                ": the actual values are ambiguous";
        return false;
    }
    result.succedentName = base.GetVariableName(-1);
    result.contextLow = prepared->SuccedentLow();
    result.contextHigh = prepared->SuccedentHigh();
    const std::size_t records = static_cast<std::size_t>(data.rows.size());
    PreparedInference::Uncovered uncovered;
    // A false return from PredictTable is treated as a stop request.
    if (!prepared->PredictTable(data.rows.data(), records, data.rows.columns(), columns,
                                result.predictions, &uncovered, stop, progress)) {
        result.stopped = true;
        error = "stopped";
        return false;
    }
    // Clearing the values keeps a reused result from carrying the previous run's actual values.
    result.actual.clear();
    if (actual >= 0) {
        result.actual.reserve(records);
        for (std::size_t i = 0; i < records; i++)
            result.actual.push_back(
                data.rows[static_cast<int>(i)][static_cast<std::size_t>(actual)]);
        result.evaluation = EvaluatePredictions(result.predictions, result.actual);
    }
    // This is set after EvaluatePredictions, whose fresh struct would otherwise overwrite it with
    // 0.
    result.evaluation.contradictory = static_cast<int>(uncovered.contradictory);
    return true;
}

std::string PredictionsCsv(const PredictionResult& result)
{
    // Named apart from the data, so that the file is never read back as a
    // column of actual values.
    std::string text = "record," + result.succedentName + "_predicted";
    const bool actual = !result.actual.empty();
    if (actual)
        text += ",actual";
    text += '\n';
    char field[64];
    for (std::size_t i = 0; i < result.predictions.size(); i++) {
        // The record numbers are used only when there is one per prediction; otherwise records are
        // numbered from 1 by position.
        if (result.recordNumbers.size() == result.predictions.size())
            std::snprintf(field, sizeof field, "%d,", result.recordNumbers[i]);
        else
            std::snprintf(field, sizeof field, "%zu,", i + 1);
        text += field;
        // A NaN prediction leaves an empty field between the commas.
        if (!std::isnan(result.predictions[i]))
            text += FormatPrediction(result.predictions[i], result.contextLow, result.contextHigh);
        if (actual) {
            std::snprintf(field, sizeof field, ",%g", result.actual[i]);
            text += field;
        }
        text += '\n';
    }
    return text;
}

std::string FormatPrediction(double value, double low, double high)
{
    const double width = high - low;
    int decimals = 6;
    // Example: a width of 100 gives ceil(log10) = 2, so 4 decimals. A width of 0.5 gives 6, and a
    // width of 1e-12 gives 18, which is clamped to 15. A zero, negative or infinite width keeps 6.
    if (width > 0 && std::isfinite(width))
        decimals = std::clamp(6 - static_cast<int>(std::ceil(std::log10(width))), 0, 15);
    // The buffer is large enough for a value near the double maximum written with up to 15
    // decimals.
    char field[400];
    std::snprintf(field, sizeof field, "%.*f", decimals, value);
    std::string text = field;
    // Zeros are trimmed only after a decimal point, so "100" stays whole while "2.5000" becomes
    // "2.5" and "3.0000" becomes "3".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // A tiny negative such as -1e-9 prints as "-0.000000" at 6 decimals and trims to "-0", so it
    // is turned into "0".
    if (text == "-0")
        text = "0";
    return text;
}

bool LoadPredictionData(const std::string& path, DataTable& table, std::string& error)
{
    DataShape shape;
    DataLoadOptions options;
    // The loader is asked not to require records.
    options.requireRecords = false;
    CsvReport csv;
    options.csvReport = &csv;
    switch (LoadDataTable(path, table, shape, options)) {
    case DataLoad::Ok:
        return true;
    case DataLoad::Unreadable:
        error = "Error opening file with data.";
        break;
    case DataLoad::NoMemory:
        error = "Error opening file with data. (not enough memory)";
        break;
    case DataLoad::BadData:
    case DataLoad::Refused:
        // Bad and refused data report the CSV reader's own message when it has one.
        error = csv.error.empty() ? "Error reading data" : CsvErrorText(csv);
        break;
    }
    return false;
}
