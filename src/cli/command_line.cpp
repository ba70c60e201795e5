/*
 * Implements the lingmine command: a first argument of predict, sql or tune goes to that command,
 * anything else is a mining run. The run's options are parsed into Options, checked for usage
 * errors before anything is written, and turned into MiningParams the way the window's fields
 * would be set. A CliHost takes the run's report and rule base; SaveOutputs then writes the report
 * and rule base, each --export file is written, and the exit status is built from the outcome,
 * stops, problems and failed saves.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <sstream>

#include <cerrno>

#include <sys/stat.h>

#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "cli/predict_command.h"
#include "cli/sql_command.h"
#include "cli/tune_command.h"
#include "fuzzy/rule_base.h"
#include "mining/mining_run.h"
#include "mining/params.h"
#include "mining/rule_export.h"
#include "mining/saving.h"
#include "platform/version.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

// Every numeric option is kept as text so the run's own checks judge it; the defaults here are the
// ones --help shows for the options marked capture_default_str.
struct Options {
    std::string dataPath;
    std::string varPath;
    std::string method;
    std::string quantifier = "implicational";
    std::string range = "all";
    std::string partition = "quadratic";
    std::string r;
    std::string gamma;
    std::string maxLength;
    std::string assocPath;
    std::string infoPath;
    bool quiet = false;
    std::string delimiter;
    std::vector<std::string> exportPaths;
    DatabaseOptions db;
    std::string correction;
    std::string level;
    std::string prune;
    std::string holdout;
    std::string seed;
};

std::string AbsolutePath(const std::string& path)
{
    // The path is made absolute and normalised for recording in a saved rule base; on failure it
    // is kept as given.
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    return abs.lexically_normal().string();
}

bool Stopped(const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

// The explicit outputs must be named and must not be an input, one of the
// rule bases a Linguistic run writes beside the data, or each other. Returns
// the usage error, or an empty text.
std::string CheckOutputs(const CLI::App& app, const Options& opt, bool linguistic)
{
    std::vector<NamedPath> outputs;
    // An option counts once given, even with an empty value, which the check then reports as
    // unnamed.
    if (app.count("--assoc") > 0)
        outputs.push_back({"-o", opt.assocPath});
    if (app.count("--info") > 0)
        outputs.push_back({"--info", opt.infoPath});
    for (const std::string& path : opt.exportPaths)
        outputs.push_back({"--export", path});
    std::vector<NamedPath> beside;
    // The rule bases beside the data are the data path with its extension changed to .rb and to
    // 2.rb, checked only for a Linguistic run on data that is its own regular file.
    if (linguistic && IsOwnRegularFile(opt.dataPath))
        beside = {{"the rule base", ChangeFileExt(opt.dataPath, ".rb")},
                  {"the rule base", ChangeFileExt(opt.dataPath, "2.rb")}};
    return CheckOutputPaths({{"the data file", opt.dataPath}, {"the variable file", opt.varPath}},
                            beside, outputs);
}

// Whether nothing at all is at `path`, not even a link that leads nowhere:
// only there is a default variable file written (or its failure told: a
// path through a file).
bool NothingAt(const std::string& path)
{
    struct stat info {};
    // lstat examines a link itself, so a dangling link counts as something and is not replaced.
    return ::lstat(path.c_str(), &info) != 0;
}

// As when a variable file is chosen in the window: a missing one is written
// with every column's default role and its data range as context.
void WriteMissingVariableFile(const Options& opt, char delimiter, std::ostream& err)
{
    std::error_code error;
    // Each message of the writer goes to err as it comes, prefixed with lingmine:.
    const int written = WriteDefaultVariableFile(
        opt.dataPath, opt.varPath,
        [&err](const std::string& line) { err << "lingmine: " << line << "\n"; }, delimiter,
        &error);
    if (written == kDefaultVarWritten) {
        err << "lingmine: wrote a default variable file " << opt.varPath << "\n";
        return;
    }
    std::string why;
    switch (written) {
    case kDefaultVarNoData:
        why = "the data file cannot be read";
        break;
    case kDefaultVarBadData:
        why = "the data file is malformed or has no record";
        break;
    case kDefaultVarNoMemory:
        why = "not enough memory";
        break;
    // Any other code reports the system error the writer filled in.
    default:
        why = error.message();
        break;
    }
    err << "lingmine: could not write a default variable file " << opt.varPath << ": " << why
        << "\n";
}

// An F-transform run that keeps no cell still places its (empty) rule base:
// both methods then say alike that nothing was found and write nothing.
bool FoundNone(const CliHost& host)
{
    // Having no rule base at all counts the same as having an empty one.
    return host.Associations() == nullptr || host.Associations()->GetRuleCount() == 0;
}

// The files asked for, after the run. A stop request is honoured between two
// files, never inside one. Returns false when a save failed or was stopped.
bool SaveOutputs(const Options& opt, const CliHost& host, bool completed, std::ostream& err,
                 const std::atomic<bool>* stop)
{
    bool ok = true;
    // The report is saved whether or not the run completed, so a report that ended at a check is
    // still kept.
    if (!opt.infoPath.empty()) {
        std::string error;
        try {
            if (!SaveInfo(host.Lines(), opt.infoPath, error)) {
                err << "lingmine: cannot save the report to " << opt.infoPath << ": " << error
                    << "\n";
                ok = false;
            }
        } catch (const std::bad_alloc&) {
            err << "lingmine: not enough memory to save the report to " << opt.infoPath << "\n";
            ok = false;
        }
        // A stop during the report save skips the rule base and counts as a failed save.
        if (Stopped(stop))
            return false;
    }
    // The rule base is saved only for a completed run; an empty one gives a note but does not fail
    // the save.
    if (!opt.assocPath.empty() && completed) {
        if (FoundNone(host)) {
            err << "lingmine: no associations found; " << opt.assocPath << " not written\n";
        } else {
            std::string error;
            try {
                // The recorded source is the database text with --db, otherwise the absolute data
                // path; the variable path is made absolute in both cases.
                if (!SaveAssociations(*host.Associations(), opt.assocPath,
                                      opt.db.uri.empty() ? AbsolutePath(opt.dataPath)
                                                         : DatabaseSourceText(opt.db),
                                      AbsolutePath(opt.varPath), error)) {
                    err << "lingmine: cannot save the associations to " << opt.assocPath << ": "
                        << error << "\n";
                    ok = false;
                }
            } catch (const std::bad_alloc&) {
                err << "lingmine: not enough memory to save the associations to " << opt.assocPath
                    << "\n";
                ok = false;
            }
        }
    }
    return ok;
}

// The significance options into the run's fields, checked as the run checks
// them. Returns the usage error, or an empty text.
std::string SetSignificance(const CLI::App& app, const Options& opt, MiningParams& params)
{
    // The keys match the values --correction accepts, so at never meets an unknown one; no option
    // given is index 0.
    const std::map<std::string, int> corrections{{"none", 1}, {"holm", 2}, {"fdr", 3}};
    params.correctionIndex = opt.correction.empty() ? 0 : corrections.at(opt.correction);
    params.levelText = opt.level;
    params.pruneUnproductive = !opt.prune.empty();
    params.holdoutText = opt.holdout;
    params.seedText = opt.seed;
    // These three take texts the run reads; given with an empty value they are rejected here.
    for (const char* name : {"--alpha", "--holdout", "--seed"})
        if (app.count(name) > 0 && app[name]->as<std::string>().empty())
            return std::string(name) + " needs a value";
    // Pruning, a correction, or any of the three options given asks for significance checks; with
    // none of them nothing more is checked.
    const bool given = params.correctionIndex != 0 || params.pruneUnproductive ||
                       app.count("--alpha") > 0 || app.count("--holdout") > 0 ||
                       app.count("--seed") > 0;
    if (!given)
        return {};
    if (params.method != MiningMethod::Linguistic)
        return "--correction, --alpha, --prune, --holdout and --seed apply to the linguistic "
               "method only";
    if (!opt.db.uri.empty())
        return "--correction, --alpha, --prune, --holdout and --seed work on data files, not "
               "with --db";
    const SignificanceCheck check = CheckSignificance(params);
    if (!check.choice) {
        // The problem names the option by the check's field with the text typed for it; a field
        // other than alpha and holdout is taken as the seed. Example: --alpha 2 gives "--alpha 2:
        // " followed by the check's problem.
        const std::string& value = check.field == "alpha"     ? opt.level
                                   : check.field == "holdout" ? opt.holdout
                                                              : opt.seed;
        return "--" + check.field + " " + value + ": " + check.problem;
    }
    return {};
}

} // namespace

int LingmineMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool showProgress, const std::atomic<bool>* stop)
{
    // Subcommands get the arguments after their name; sql gets neither the stop flag nor the
    // progress setting.
    if (!args.empty() && args[0] == "predict")
        return PredictMain({args.begin() + 1, args.end()}, out, err, stop);
    if (!args.empty() && args[0] == "sql")
        return SqlMain({args.begin() + 1, args.end()}, out, err);
    if (!args.empty() && args[0] == "tune")
        return TuneMain({args.begin() + 1, args.end()}, out, err, showProgress, stop);

    Options opt;
    CLI::App app{"Mines linguistic associations from a table of numeric data.", "lingmine"};
    app.add_option("DATA", opt.dataPath, "data file (.dat); with --db, the variable file");
    app.add_option("VARS", opt.varPath,
                   "variable file (default: DATA with the extension .var; written with "
                   "defaults when it does not exist)");
    // The IsMember checks here and below reject other values at parse time, which keeps the map
    // lookups further down from failing.
    app.add_option("--method", opt.method,
                   "mining method (default: ftransform when the variable file holds \": -1\")")
        ->check(CLI::IsMember({"linguistic", "ftransform"}));
    app.add_option("--quantifier", opt.quantifier, "quantifier of the linguistic method")
        ->check(CLI::IsMember({"implicational", "reduction", "symmetrical"}))
        ->capture_default_str();
    app.add_option("--range", opt.range, "expressions of the linguistic method")
        ->check(CLI::IsMember({"all", "mlve", "atomic"}))
        ->capture_default_str();
    app.add_option("-r", opt.r, "r parameter (default 0.005 linguistic, 0.2 F-transform)");
    app.add_option("-g,--gamma", opt.gamma,
                   "gamma parameter (default 0.2; not used by the symmetrical quantifier)");
    app.add_option("--max-length", opt.maxLength,
                   "linguistic method: conditions over 1 to K antecedents (default: all of them)");
    app.add_option("--partition", opt.partition, "type of partition of the F-transform method")
        ->check(CLI::IsMember({"quadratic", "triangular"}))
        ->capture_default_str();
    app.add_option("-o,--assoc", opt.assocPath, "save the found associations to this file");
    app.add_option("--info", opt.infoPath, "save the report to this file (CR LF lines)");
    app.add_flag("--quiet", opt.quiet, "no progress output");
    app.add_option(
           "--delimiter", opt.delimiter,
           "delimiter of a .csv or .tsv table: , ; or tab (default: detected; tab for .tsv)")
        ->check(CLI::IsMember({",", ";", "tab", "\t"}));
    // Each --export takes one path; the option is repeated for more files.
    app.add_option("--export", opt.exportPaths,
                   "export the found associations; the extension chooses the format: .csv, "
                   ".json or .fcl (repeatable, one file each time)")
        ->allow_extra_args(false);
    app.add_option("--db", opt.db.uri,
                   "mine a database table instead of a data file: postgresql://..., "
                   "postgresql:SETTINGS or sqlite:PATH (no password: libpq's password file or "
                   "environment gives it)");
    app.add_option("--table", opt.db.table, "the table of --db");
    app.add_option("--order-by", opt.db.orderColumn,
                   "with --db: the column that orders the records (default: the table's own "
                   "order)");
    app.set_version_flag("--version", std::string("lingmine ") + kLingmineVersion);
    app.add_option("--correction", opt.correction,
                   "linguistic method: test every rule (Fisher) and correct for the number of "
                   "hypotheses; report only rules whose adjusted p-value is at most --alpha")
        ->check(CLI::IsMember({"none", "holm", "fdr"}));
    app.add_option("--alpha", opt.level,
                   "significance level of --correction and --holdout (default 0.05)");
    app.add_option("--prune", opt.prune,
                   "keep only rules more confident than each of their generalisations")
        ->check(CLI::IsMember({"unproductive"}));
    app.add_option("--holdout", opt.holdout,
                   "mine on the other records, report the rules that hold on this share of them");
    app.add_option("--seed", opt.seed, "seed of the --holdout split (default 0)");
    app.footer("The report goes to the standard output; progress, when the messages go to a\n"
               "terminal, to the standard error. Exit status: 0 the run completed, 1 it ended\n"
               "at a check (its line is in the report) or a requested save failed, 2 usage\n"
               "error.\n\n"
               "Other commands (each has its own --help):\n"
               "  lingmine predict RULES DATA [VARS]  predict with a saved rule base\n"
               "  lingmine tune DATA [VARS]           find good settings by cross-validation\n"
               "  lingmine sql --dialect D --table T VARS  print the query that counts a table "
               "where it lives");

    // Help, version and parse errors return here with 0 or 2.
    if (const std::optional<int> status = ParseArguments(app, args, out, err))
        return *status;
    if (opt.db.uri.empty() && app.count("DATA") == 0)
        return UsageError(app, "DATA is required", err);
    if (!opt.db.uri.empty()) {
        // The table stands in for DATA, and the one file named is the
        // variable file.
        if (opt.db.table.empty() || app.count("VARS") > 0)
            return UsageError(app, "--db needs --table and takes no DATA, only VARS", err);
        // With --db, DATA when given is the variable file; otherwise a default path is made from
        // the table's name.
        opt.varPath =
            app.count("DATA") == 0 ? DefaultTableVariablePath(opt.db.table) : opt.dataPath;
        // An empty data path marks a database run for the later steps, so no default variable file
        // is written from data.
        opt.dataPath.clear();
    }

    // A format that cannot be written is a usage error, found before the run.
    for (const std::string& path : opt.exportPaths)
        if (!ExportFormatOf(path)) {
            err << "lingmine: --export " << path
                << ": unknown format (the extension must be .csv, .json or .fcl)\n";
            return 2;
        }

    if (opt.varPath.empty()) {
        // Standard input and other descriptors have no folder to hold a
        // variable file: DATA.var would be made in /dev.
        struct stat info {};
        // A data path that cannot be stat'ed falls through to the .var name.
        if (::stat(opt.dataPath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
            !IsOwnRegularFile(opt.dataPath))
            return UsageError(app,
                              "the data " + opt.dataPath +
                                  " is no regular file of its own; name its variable file (VARS)",
                              err);
        opt.varPath = ChangeFileExt(opt.dataPath, ".var");
    }
    // Empty means detected, passed as the null character; tab may be given as the word or the
    // character; , and ; are passed as their own character.
    const char delimiter = opt.delimiter.empty()                             ? '\0'
                           : opt.delimiter == "tab" || opt.delimiter == "\t" ? '\t'
                                                                             : opt.delimiter[0];

    // The method decides whether rule bases are written beside the data; a
    // variable file still to be written is one of the Linguistic method.
    const auto methodOf = [&opt] {
        // --method wins; otherwise the variable file decides, so the answer can change once a
        // default variable file has been written.
        if (!opt.method.empty())
            return opt.method == "ftransform" ? MiningMethod::FTransform : MiningMethod::Linguistic;
        return DetectVariableFileMethod(opt.varPath) == VariableFileMethod::FTransform
                   ? MiningMethod::FTransform
                   : MiningMethod::Linguistic;
    };
    // Outputs are checked before any default variable file is written, so a usage error here
    // leaves nothing new on disk.
    if (const std::string problem = CheckOutputs(app, opt, methodOf() == MiningMethod::Linguistic);
        !problem.empty())
        return UsageError(app, problem, err);

    // A default variable file is written only for a data file that exists, never with --db, and
    // only where nothing at all, not even a link, is at the variable path.
    if (NothingAt(opt.varPath) && !opt.dataPath.empty() && FileExists(opt.dataPath))
        WriteMissingVariableFile(opt, delimiter, err);

    MiningParams params;
    params.dataPath = opt.dataPath;
    params.varPath = opt.varPath;
    params.delimiter = delimiter;
    // Asked again here, so a variable file written just above decides the method.
    params.method = methodOf();
    const std::map<std::string, int> quantifiers{
        {"implicational", 0}, {"reduction", 1}, {"symmetrical", 2}};
    const std::map<std::string, int> ranges{{"all", 0}, {"mlve", 1}, {"atomic", 2}};
    params.quantifierIndex = quantifiers.at(opt.quantifier);
    params.rangeIndex = ranges.at(opt.range);
    params.coverIndex = opt.partition == "triangular" ? 1 : 0;
    if (params.method == MiningMethod::Linguistic) {
        // The default applies only when -r was not given; -r given with an empty value keeps the
        // empty text.
        params.rText = opt.r.empty() && !app.count("-r") ? "0.005" : opt.r;
        params.gammaText = opt.gamma.empty() && !app.count("--gamma") ? "0.2" : opt.gamma;
        params.rVisible = true;
        // The symmetrical quantifier, index 2, uses no gamma.
        params.gammaVisible = params.quantifierIndex != 2;
        params.maxLengthText = opt.maxLength;
        params.alphaVisible = false;
        params.gammaFTVisible = false;
    } else {
        // The F-transform run reads -r and --gamma into its own alpha and gamma fields, both
        // defaulting to 0.2.
        params.alphaText = opt.r.empty() && !app.count("-r") ? "0.2" : opt.r;
        params.gammaFTText = opt.gamma.empty() && !app.count("--gamma") ? "0.2" : opt.gamma;
        params.rVisible = false;
        params.gammaVisible = false;
        params.alphaVisible = true;
        params.gammaFTVisible = true;
    }

    if (const std::string problem = SetSignificance(app, opt, params); !problem.empty())
        return UsageError(app, problem, err);

    // Progress goes to err only when the caller allows it and --quiet is off; warnings and
    // problems always go to err.
    CliHost host(params, out, showProgress && !opt.quiet ? &err : nullptr, stop);
    host.SetWarnings(&err);
    RunOutcome outcome;
    try {
        if (opt.db.uri.empty()) {
            outcome = RunMiningOutcome(host);
        } else if (!RunOnDatabase(host, opt.db, !FileExists(opt.varPath), err)) {
            outcome.end = RunEnd::CheckFailed;
            outcome.check = host.FirstFailedCheck();
        }
    } catch (const std::bad_alloc&) {
        // Memory exhaustion is reported below, after the progress line is cleared and the report
        // flushed.
        outcome.end = RunEnd::OutOfMemory;
        outcome.reason = "not enough memory for the run";
    } catch (const std::exception& e) {
        // As the window does: the run ends, the report so far stands.
        host.EndProgress();
        out.flush();
        err << "lingmine: the run ended with an error: " << e.what() << "\n";
        return 1;
    }
    host.EndProgress();
    out.flush();
    if (outcome.end == RunEnd::OutOfMemory) {
        err << "lingmine: " << outcome.reason << "\n";
        return 1;
    }
    // A stop flag seen after the run counts as a stop even when the run completed; nothing is
    // saved then.
    if (outcome.end == RunEnd::Stopped || Stopped(stop)) {
        err << "lingmine: stopped\n";
        return 1;
    }
    const bool completed = outcome.Completed();
    // For data such as a pipe or a descriptor, this note tells that no rule bases were written
    // beside it.
    if (completed && params.method == MiningMethod::Linguistic && opt.db.uri.empty() &&
        !IsOwnRegularFile(opt.dataPath))
        err << "lingmine: the data is no regular file of its own; no rule bases were written "
               "beside it\n";

    // Status 1 covers a run that ended at a check and one that reported a problem even though it
    // completed; saving still goes on.
    int status = completed && !host.ProblemReported() ? 0 : 1;
    if (!SaveOutputs(opt, host, completed, err, stop))
        status = 1;
    // A stop during saving skips every export.
    if (Stopped(stop)) {
        err << "lingmine: stopped\n";
        return 1;
    }
    for (const std::string& path : opt.exportPaths) {
        // Exports need a completed run; without one nothing is exported.
        if (!completed)
            break;
        // No rule base gives a note for each export path but leaves the status as it is.
        if (FoundNone(host)) {
            err << "lingmine: no associations found; " << path << " not written\n";
            continue;
        }
        RuleExportSource source;
        source.params = params;
        // Exports record the data path as given, not made absolute as for the rule base save.
        source.params.dataPath = opt.db.uri.empty() ? opt.dataPath : DatabaseSourceText(opt.db);
        source.params.varPath = opt.varPath;
        source.rules = host.Associations();
        source.counts = host.Counts();
        source.cells = host.Cells();
        std::string error;
        // A failed export sets status 1 and the remaining exports are still tried.
        if (!ExportRules(source, path, error)) {
            err << "lingmine: cannot export the associations to " << path << ": " << error << "\n";
            status = 1;
        }
    }
    return status;
}
