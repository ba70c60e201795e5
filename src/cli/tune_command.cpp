/*
 * Implements the tune subcommand. TuneMain declares and parses the options into a TuneOptions.
 * Tune turns them into a TuneRequest and hands it to RunTune together with a TuneHost, which
 * reports progress and polls the stop flag. PrintTable then prints the ranked rows, and the best
 * rule base is saved when -o is given. Names given as text are mapped here to indices or method
 * functions, and the index a name gets depends on the lists written in Tune. Running out of memory
 * anywhere in the run becomes exit status 1.
 */
#include "cli/tune_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <new>

#include "cli/arguments.h"
#include "fuzzy/method_tables.h"
#include "fuzzy/rule_base.h"
#include "mining/saving.h"
#include "mining/tune.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

// Holds the parsed command line. An option vector stays empty when its option is not given; the
// defaults named in the help texts are not filled in here.
struct TuneOptions {
    std::string dataPath;
    std::string varPath;
    std::string method;
    std::vector<std::string> r;
    std::vector<std::string> gamma;
    std::vector<std::string> maxLength;
    std::vector<std::string> quantifiers;
    std::vector<std::string> ranges;
    std::vector<std::string> partitions;
    std::vector<std::string> inferences;
    std::vector<std::string> defuzzes;
    int folds = 10;
    std::uint64_t seed = 1;
    double minCoverage = 0.9;
    int top = 20;
    std::string outPath;
    bool quiet = false;
    bool noTime = false;
};

// Indices of the chosen names in their list.
std::vector<int> Indices(const std::vector<std::string>& chosen,
                         const std::vector<std::string>& names)
{
    // The result follows the order of chosen, not of names. A duplicate choice gives a duplicate
    // index, and a name not in the list gives none. Example: chosen {"mlve","all"} against
    // {"all","mlve","atomic"} gives {1, 0}.
    std::vector<int> indices;
    for (const std::string& name : chosen)
        for (std::size_t i = 0; i < names.size(); i++)
            if (names[i] == name)
                indices.push_back(static_cast<int>(i));
    return indices;
}

// Formats with a fixed number of decimals, for example Fixed(2.0/3, 4) gives "0.6667".
std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void PrintTable(const TuneResult& result, const TuneOptions& opt, std::ostream& out)
{
    char line[400];
    out << "Records: " << result.records << ", folds: " << opt.folds << " (seed " << opt.seed
        << "), mining settings: " << result.settings << " of " << result.totalSettings << "\n";
    std::snprintf(line, sizeof line, "Mean of the training folds: RMSE %.4f, MAE %.4f\n",
                  result.meanRmse, result.meanMae);
    out << line;
    // The header's widths match the row format below. With --no-time both leave the time column
    // out, so the columns stay aligned.
    std::snprintf(line, sizeof line, "%4s  %9s  %9s  %8s  %7s  %8s  %s%s\n", "rank", "RMSE", "MAE",
                  "covered", "contra", "rules", opt.noTime ? "" : "   time  ",
                  "setting, inference, defuzzification");
    out << line;
    // A top of 0 or less prints every row; otherwise at most top rows are printed. Example: 35
    // rows with --top 20 show ranks 1 to 20, then the note "(15 more rows; ...)".
    const std::size_t shown = opt.top <= 0
                                  ? result.rows.size()
                                  : std::min(result.rows.size(), static_cast<std::size_t>(opt.top));
    for (std::size_t i = 0; i < shown; i++) {
        const TuneRow& row = result.rows[i];
        // A row that predicted no record has no error to show, so its RMSE and MAE print as "-".
        const std::string rmse = row.covered > 0 ? Fixed(row.rmse, 4) : "-";
        const std::string mae = row.covered > 0 ? Fixed(row.mae, 4) : "-";
        // Stays empty under --no-time, so the time's %s in the row format prints nothing.
        char time[32] = "";
        if (!opt.noTime)
            std::snprintf(time, sizeof time, "%6.2fs  ", row.seconds);
        // The rank is the 1-based position in result.rows, which are printed in the order given.
        // Coverage shows as a percentage, for example 0.875 as 87.50 %.
        std::snprintf(line, sizeof line, "%4zu  %9s  %9s  %6.2f %%  %7d  %8.1f  %s%s, %s, %s\n",
                      i + 1, rmse.c_str(), mae.c_str(), 100 * row.Coverage(), row.contradictory,
                      row.rules, time, row.SettingText().c_str(), row.InferenceName(),
                      row.DefuzzName());
        out << line;
    }
    if (shown < result.rows.size())
        out << "(" << result.rows.size() - shown << " more rows; --top 0 shows them all)\n";
}

int Tune(TuneOptions& opt, const CLI::App& app, std::ostream& out, std::ostream& err,
         bool showProgress, const std::atomic<bool>* stop)
{
    TuneRequest request;
    request.dataPath = opt.dataPath;
    // Without VARS the variable file is DATA with its extension changed to .var, so sales.csv
    // gives sales.var.
    request.varPath = opt.varPath.empty() ? ChangeFileExt(opt.dataPath, ".var") : opt.varPath;
    request.folds = opt.folds;
    request.seed = opt.seed;
    request.minCoverage = opt.minCoverage;
    // The -o path is checked, together with the two input paths, only when -o appears on the
    // command line. Any non-empty problem text ends the run as a usage error.
    if (app.count("-o") > 0)
        if (const std::string problem = CheckOutputPaths(
                {{"the data file", request.dataPath}, {"the variable file", request.varPath}}, {},
                {{"-o", opt.outPath}});
            !problem.empty())
            return UsageError(app, problem, err);
    // The variable file must exist before any mining starts. When it is missing the exit status is
    // 1, not the usage status 2.
    if (!FileExists(request.varPath)) {
        err << "lingmine tune: " << request.varPath
            << ": no variable file (run lingmine on the data once to write a default one)\n";
        return 1;
    }

    TuneGrid& grid = request.grid;
    // Without --method the method follows the variable file: F-transform when the file is detected
    // as one, linguistic in every other case.
    if (opt.method.empty())
        grid.method = DetectVariableFileMethod(request.varPath) == VariableFileMethod::FTransform
                          ? MiningMethod::FTransform
                          : MiningMethod::Linguistic;
    else
        grid.method =
            opt.method == "ftransform" ? MiningMethod::FTransform : MiningMethod::Linguistic;
    grid.rTexts = opt.r;
    grid.gammaTexts = opt.gamma;
    grid.maxLengthTexts = opt.maxLength;
    // The index a name gets is its position in these lists, so these lists fix what the grid's
    // numbers mean.
    grid.quantifiers = Indices(opt.quantifiers, {"implicational", "reduction", "symmetrical"});
    grid.ranges = Indices(opt.ranges, {"all", "mlve", "atomic"});
    grid.partitions = Indices(opt.partitions, {"quadratic", "triangular"});
    // The names were checked against InferenceMethodTable and DefuzzMethodTable during parsing, so
    // each lookup asks for a name that is in its table.
    for (const std::string& name : opt.inferences)
        grid.inferences.push_back(FindInferenceMethod(name)->function);
    for (const std::string& name : opt.defuzzes)
        grid.defuzzes.push_back(FindDefuzzMethod(name)->function);

    TuneHost host;
    // The stop pointer is captured by value; with no stop flag the run is never asked to stop.
    host.stop = [stop] { return stop != nullptr && stop->load(); };
    const bool onTerminal = showProgress && !opt.quiet;
    // On a terminal one line is rewritten in place: \r returns to the line's start, and \x1b[K
    // erases whatever is left of an earlier, longer text.
    if (onTerminal) {
        host.progress = [&err](int done, int total, const std::string& what) {
            err << "\rlingmine tune: " << done << "/" << total << " " << what << "\x1b[K"
                << std::flush;
        };
    } else if (!opt.quiet) {
        // A log or a supervising process gets a plain line each time a setting
        // is done: it can tell how far the run is, or wait for a setting.
        host.progress = [&err, shown = 0](int done, int total, const std::string&) mutable {
            // Only a larger done count prints, so repeated reports for one setting give one line,
            // and the first line printed is for done 1.
            if (done <= shown)
                return;
            shown = done;
            err << "lingmine tune: " << done << "/" << total << " settings done\n" << std::flush;
        };
    }
    TuneResult result;
    std::string error;
    const bool ran = RunTune(request, host, result, error);
    // The progress line is erased before anything else is written to err or the table is written
    // to out.
    if (onTerminal)
        err << "\r\x1b[K" << std::flush;
    if (!ran) {
        err << "lingmine tune: " << error << "\n";
        return 1;
    }
    PrintTable(result, opt, out);
    // A stopped run still prints its table and may still save its best rule base, but it exits
    // with 1.
    int status = result.stopped ? 1 : 0;
    // best is null when no setting predicted any record; in that case -o writes nothing.
    if (result.best == nullptr) {
        out << "No setting predicts any record\n";
        if (!opt.outPath.empty())
            err << "lingmine tune: no rule base; " << opt.outPath << " not written\n";
    } else {
        // The setting text comes from the first row of the table, while the methods and the rule
        // count come from best.
        out << "Best: " << result.rows.front().SettingText() << ", "
            << result.best->inferenceMethod->name << ", " << result.best->defuzzMethod->name << " ("
            << result.best->GetRuleCount() << " rules on every record)\n";
        if (!opt.outPath.empty()) {
            // A failed save sets status 1, but the table already printed stays on out.
            if (!SaveAssociations(*result.best, opt.outPath, opt.dataPath, request.varPath,
                                  error)) {
                err << "lingmine tune: cannot write " << opt.outPath << ": " << error << "\n";
                status = 1;
            }
        }
    }
    if (result.stopped)
        err << "lingmine tune: stopped; the table holds the settings completed\n";
    return status;
}

} // namespace

int TuneMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool showProgress, const std::atomic<bool>* stop)
{
    TuneOptions opt;
    CLI::App app{"Chooses mining and inference settings by K-fold cross-validation.",
                 "lingmine tune"};
    app.add_option("DATA", opt.dataPath, "data file (.dat, .csv, .tsv)")->required();
    app.add_option("VARS", opt.varPath, "variable file (default: DATA with the extension .var)");
    app.add_option("--method", opt.method, "mining method (default: as the variable file says)")
        ->check(CLI::IsMember({"linguistic", "ftransform"}));
    // Each occurrence of a list option takes one command-line token and splits it at commas, so -r
    // 0.1,0.2 gives two values. allow_extra_args(false) keeps a following bare token from being
    // read as a further value.
    auto list = [&app](const std::string& name, std::vector<std::string>& values,
                       const std::string& help) {
        return app.add_option(name, values, help)->delimiter(',')->allow_extra_args(false);
    };
    list("-r", opt.r,
         "r values, comma-separated (default 0.002,0.005,0.01 linguistic; "
         "0.05,0.1,0.2,0.3 F-transform)");
    list("-g,--gamma", opt.gamma,
         "gamma values (default 0.1,0.2,0.3 linguistic; 0.1,0.2 F-transform)");
    list("--max-length", opt.maxLength, "longest conditions (default: all antecedents)");
    list("--quantifier", opt.quantifiers, "quantifiers (default implicational)")
        ->check(CLI::IsMember({"implicational", "reduction", "symmetrical"}));
    list("--range", opt.ranges, "ranges of expressions (default all,mlve)")
        ->check(CLI::IsMember({"all", "mlve", "atomic"}));
    list("--partition", opt.partitions, "F-transform partitions (default quadratic)")
        ->check(CLI::IsMember({"quadratic", "triangular"}));
    // The names accepted for --inference and --defuzz are read from the method tables, so an entry
    // added to a table is accepted without any change here.
    std::vector<std::string> inferences;
    for (const InferenceMethodEntry& entry : InferenceMethodTable)
        inferences.emplace_back(entry.name);
    std::vector<std::string> defuzzes;
    for (const DefuzzMethodEntry& entry : DefuzzMethodTable)
        defuzzes.emplace_back(entry.name);
    list("--inference", opt.inferences, "inference methods (default: every one carried out)")
        ->check(CLI::IsMember(inferences));
    list("--defuzz", opt.defuzzes, "defuzzification methods (default: every one carried out)")
        ->check(CLI::IsMember(defuzzes));
    // With a single fold, K-1 leaves no fold to mine on, so at least two folds are required.
    app.add_option("--folds", opt.folds, "number of folds")
        ->check(CLI::Range(2, 1000))
        ->capture_default_str();
    app.add_option("--seed", opt.seed, "seed of the shuffle dealing the folds")
        ->capture_default_str();
    app.add_option("--min-coverage", opt.minCoverage,
                   "share of records a setting must predict to rank by its error")
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    app.add_option("--top", opt.top, "rows of the table to print (0: all)")->capture_default_str();
    app.add_option("-o,--output", opt.outPath,
                   "write the best setting's rule base, mined on every record, to this file");
    app.add_flag("--quiet", opt.quiet, "no progress output");
    app.add_flag("--no-time", opt.noTime,
                 "leave the time column out, so that tables of two runs compare");
    app.footer("Every setting is mined on K-1 folds and predicts the remaining fold, for every\n"
               "inference and defuzzification; the table ranks them by the RMSE over the\n"
               "records they predict (settings under --min-coverage rank after the rest).\n"
               "Uncovered records are counted, never filled. Exit status: 0 done, 1 a file\n"
               "could not be read or written or a signal stopped the run (the best so far is\n"
               "still written), 2 usage error.");
    // A returned status means the command ends here, for example after help or a parse error; no
    // value means the options are ready to use.
    if (const std::optional<int> status = ParseArguments(app, args, out, err))
        return *status;
    // std::bad_alloc thrown anywhere in the run becomes a message and status 1, instead of ending
    // the process.
    try {
        return Tune(opt, app, out, err, showProgress, stop);
    } catch (const std::bad_alloc&) {
        err << "lingmine tune: not enough memory\n";
        return 1;
    }
}
