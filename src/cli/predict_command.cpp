/*
 * Implements `lingmine predict`. PredictMain parses and checks the arguments with CLI11, then
 * hands the options to Predict and turns a bad_alloc raised there into status 1. Predict loads the
 * rule base, chooses the inference and defuzzification methods, loads the data and, when a
 * variable file is given, its column roles, then runs PredictData. The CSV goes to out or to the
 * -o file, and the evaluation lines go to the other stream. A stop seen before the prediction
 * ends, or during it, ends the run with status 1 before any output.
 */
#include "cli/predict_command.h"

#include <CLI/CLI.hpp>
#include <new>

#include "cli/arguments.h"
#include "fuzzy/method_tables.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_reader.h"
#include "inference/prediction.h"
#include "platform/safe_file_writer.h"
#include "table/data_file.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

// Option values as parsed: an empty method or defuzz leaves the choice to ChoosePredictionMethods,
// and an empty outPath sends the CSV to out.
struct PredictOptions {
    std::string rulesPath;
    std::string dataPath;
    std::string varPath;
    std::string method;
    std::string defuzz;
    std::string outPath;
};

// Collects the names of InferenceMethodTable in table order, so --method accepts exactly the
// methods that table lists.
std::vector<std::string> InferenceNames()
{
    std::vector<std::string> names;
    for (const InferenceMethodEntry& entry : InferenceMethodTable)
        names.emplace_back(entry.name);
    return names;
}

// Same as InferenceNames, for DefuzzMethodTable and --defuzz.
std::vector<std::string> DefuzzNames()
{
    std::vector<std::string> names;
    for (const DefuzzMethodEntry& entry : DefuzzMethodTable)
        names.emplace_back(entry.name);
    return names;
}

} // namespace

namespace {

int Predict(const PredictOptions& opt, std::ostream& out, std::ostream& err,
            const std::atomic<bool>* stop);

} // namespace

int PredictMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* stop)
{
    PredictOptions opt;
    CLI::App app{"Runs the inference of a rule base on every record of a data file.",
                 "lingmine predict"};
    app.add_option("RULES", opt.rulesPath, "rule base file (.rb)")->required();
    app.add_option("DATA", opt.dataPath, "data file (.dat)")->required();
    app.add_option("VARS", opt.varPath,
                   "variable file of DATA: antecedents are then taken only from its columns of "
                   "role 1, the actual values from its column of role 2");
    app.add_option("--method", opt.method, "inference method (default: the rule base's)")
        ->check(CLI::IsMember(InferenceNames()));
    app.add_option("--defuzz", opt.defuzz, "defuzzification method (default: the rule base's)")
        ->check(CLI::IsMember(DefuzzNames()));
    app.add_option("-o,--output", opt.outPath,
                   "write the predictions to this file (default: the standard output)");
    app.footer("Variables are matched to data columns by name. The predictions are CSV:\n"
               "record, NAME_predicted (empty when no rule fires or the fired rules\n"
               "contradict each other), and the actual value when the data has it; the\n"
               "evaluation (records, coverage, MAE, RMSE, and the same for the mean) goes to\n"
               "the standard output when -o is given, else to the standard error. Exit\n"
               "status: 0 done, 1 a file could not be read or written, the rule base cannot\n"
               "run on the data, memory ran out or a signal stopped it, 2 usage error.");

    // ParseArguments yields a status when parsing ends the command, such as help or a usage error;
    // an empty optional means the run goes on.
    if (const std::optional<int> status = ParseArguments(app, args, out, err))
        return *status;
    // The -o path is checked against the input paths before any file is read, and a non-empty
    // problem text becomes a usage error with status 2.
    if (app.count("--output") > 0) {
        std::vector<NamedPath> inputs{{"the rule base", opt.rulesPath},
                                      {"the data file", opt.dataPath}};
        if (!opt.varPath.empty())
            inputs.push_back({"the variable file", opt.varPath});
        if (const std::string problem = CheckOutputPaths(inputs, {}, {{"-o", opt.outPath}});
            !problem.empty())
            return UsageError(app, problem, err);
    }
    // A bad_alloc from anywhere in the run becomes status 1 with a message, instead of reaching
    // main.
    try {
        return Predict(opt, out, err, stop);
    } catch (const std::bad_alloc&) {
        err << "lingmine predict: not enough memory\n";
        return 1;
    }
}

namespace {

int Predict(const PredictOptions& opt, std::ostream& out, std::ostream& err,
            const std::atomic<bool>* stop)
{
    // With no stop pointer, the run never counts as stopped.
    auto stopped = [stop] { return stop != nullptr && stop->load(); };

    const RuleBaseReadResult read = LoadRuleBase(opt.rulesPath);
    if (read.base == nullptr) {
        err << "lingmine predict: " << opt.rulesPath << ": " << read.ErrorText() << "\n";
        return 1;
    }
    CRuleBase& base = *read.base;
    // An empty rule base is refused before the data is loaded.
    if (base.GetRuleCount() == 0) {
        err << "lingmine predict: " << opt.rulesPath << ": the rule base has no rules\n";
        return 1;
    }
    const auto [inference, defuzz] = ChoosePredictionMethods(base, opt.method, opt.defuzz);

    DataTable data;
    std::string error;
    if (!LoadPredictionData(opt.dataPath, data, error)) {
        err << "lingmine predict: " << opt.dataPath << ": " << error << "\n";
        return 1;
    }
    std::vector<int> roles;
    // The low, high and roles vectors are sized to the data's column count before ReadVariableFile
    // fills them. Only an unreadable file or a bad context stops the run; other statuses go on
    // with the roles as read.
    if (!opt.varPath.empty()) {
        const int columns = static_cast<int>(data.names.size());
        data.low.resize(data.names.size());
        data.high.resize(data.names.size());
        roles.assign(data.names.size(), 0);
        const int status = ReadVariableFile(roles, opt.varPath, data, columns);
        if (status == kVarUnreadable || status == kVarBadContext) {
            err << "lingmine predict: " << opt.varPath << ": cannot read the variable file\n";
            return 1;
        }
    }

    PredictionResult result;
    // stopped is checked before the prediction and also passed into PredictData. After a failure
    // it is checked again first, so that a stop is not reported as an error of the rule base.
    if (stopped() || !PredictData(base, inference->function, defuzz->function, data,
                                  opt.varPath.empty() ? nullptr : &roles, result, error, stopped)) {
        if (stopped()) {
            err << "lingmine predict: stopped\n";
            return 1;
        }
        err << "lingmine predict: " << opt.rulesPath << ": ";
        // A non-negative errorRule is added to firstRuleLine to name a line of the rule base file.
        if (result.errorRule >= 0)
            err << "line " << read.firstRuleLine + result.errorRule << ": ";
        err << error << "\n";
        return 1;
    }

    const std::string csv = PredictionsCsv(result);
    // The report goes to whichever stream does not carry the CSV, so out stays pure CSV when it
    // carries the predictions.
    std::ostream& report = opt.outPath.empty() ? err : out;
    // Flushing here sends the whole CSV before any evaluation line reaches err.
    if (opt.outPath.empty()) {
        out << csv;
        out.flush();
    } else if (const std::error_code written = WriteFileSafely(opt.outPath, csv)) {
        err << "lingmine predict: cannot write " << opt.outPath << ": " << written.message()
            << "\n";
        return 1;
    }

    report << "Inference: " << InferenceTableEntryOf(inference)->name << ", "
           << DefuzzTableEntryOf(defuzz)->name << "\n";
    // Without actual values, only counts are printed: the records and, when there are any, the
    // contradictory ones.
    if (result.actual.empty()) {
        report << "Records: " << result.predictions.size() << "\n";
        if (result.evaluation.contradictory > 0)
            report << "Contradictory: " << result.evaluation.contradictory
                   << " (the fired rules conclude nothing: no prediction)\n";
        report << "No column of actual values (" << result.succedentName << "): no evaluation\n";
    } else {
        for (const std::string& line : EvaluationLines(result.evaluation))
            report << line << "\n";
    }
    return 0;
}

} // namespace
