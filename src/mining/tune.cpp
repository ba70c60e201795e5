/*
 * Chooses mining and inference settings by K-fold cross-validation. RunTune loads the data once,
 * deals its records into folds with AssignFolds, and writes each fold's training table into a
 * ScratchFolder with WriteTable. For each setting from MiningSettings and each fold, it mines
 * through a FoldHost, which keeps the placed rules. It then scores every inference and
 * defuzzification pair on the fold's held-out records, pooling the errors into one Errors slot per
 * setting and pair. Completed settings become TuneRows ranked by coverage and then RMSE, and the
 * best row's setting is mined again on every record to give the result's rule base.
 */
#include "mining/tune.h"

#include "fuzzy/rule_base.h"
#include "inference/defuzzification.h"
#include "inference/inference.h"
#include "inference/prediction.h"
#include "mining/mining_run.h"
#include "mining/params.h"
#include "table/data_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Indexed by the codes MiningParams carries in quantifierIndex, rangeIndex and coverIndex, so the
// order must match the code lists TuneGrid documents: symmetrical is quantifier 2, which
// MiningSettings and SettingText test for.
const char* const kQuantifierNames[] = {"implicational", "reduction", "symmetrical"};
const char* const kRangeNames[] = {"all", "mlve", "atomic"};
const char* const kPartitionNames[] = {"quadratic", "triangular"};

// The folds' training tables and rule bases live in a folder of their own,
// removed with everything in it when the tuning ends.
class ScratchFolder {
public:
    // mkdtemp replaces the six X's in place and creates the folder with owner-only access. On
    // failure path_ stays empty, which RunTune checks and reports. An empty TMPDIR is treated as
    // if it were unset.
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/lingmine-tune-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    // The error_code overload keeps removal failures from throwing out of the destructor; nothing
    // is removed when creation failed.
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    // Not copyable, since two copies would both remove the same folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A host that keeps the rules a run places and the last report line (the
// reason when the run ends at a check).
class FoldHost : public MiningHost {
public:
    // Every GetParams call returns the same params. An empty stop function never asks for a stop.
    FoldHost(MiningParams params, const std::function<bool()>& stop)
        : params_(std::move(params)), stop_(stop)
    {
    }
    MiningParams GetParams() override { return params_; }
    void ClearOutput() override {}
    // Empty lines are skipped so lastLine keeps the last line with text, which RunTune quotes when
    // a run ends at a check.
    void AddOutputLine(const std::string& text) override
    {
        if (!text.empty())
            lastLine = text;
    }
    void SetStatusText(const std::string&) override {}
    // rules owns whatever the run placed last; FreeAssociations drops it, so after RunMining rules
    // may be null.
    void FreeAssociations() override { rules.reset(); }
    void PlaceAssociations(std::unique_ptr<CRuleBase> associations) override
    {
        rules = std::move(associations);
    }
    void SetAssociationsComment(const std::string&) override {}
    bool StopRequested() override { return stop_ && stop_(); }

    std::unique_ptr<CRuleBase> rules;
    std::string lastLine;

private:
    MiningParams params_;
    std::function<bool()> stop_;
};

// The records flagged in keep, written as a data file the readers take back
// exactly: floats at nine digits; a table with gaps as CSV with empty fields.
bool WriteTable(const DataTable& data, const std::vector<bool>& keep, const std::string& path,
                bool csv)
{
    // Binary mode writes '\n' unchanged. The first line holds the column names. A NaN cell is
    // written as nothing between separators, so RunTune passes csv false only for a table with no
    // NaN.
    std::ofstream out(path, std::ios::binary);
    const char separator = csv ? ',' : ' ';
    for (std::size_t c = 0; c < data.names.size(); c++)
        out << (c > 0 ? std::string(1, separator) : std::string()) << data.names[c];
    out << '\n';
    char field[32];
    std::string line;
    for (int r = 0; r < data.rows.size(); r++) {
        if (!keep[static_cast<std::size_t>(r)])
            continue;
        line.clear();
        const std::span<const float> row = data.rows[r];
        for (std::size_t c = 0; c < row.size(); c++) {
            if (c > 0)
                line += separator;
            if (!std::isnan(row[c])) {
                // Nine significant digits are enough for a float to be read back as the same
                // float: 0.1f prints as 0.100000001.
                std::snprintf(field, sizeof field, "%.9g", static_cast<double>(row[c]));
                line += field;
            }
        }
        line += '\n';
        out << line;
    }
    out.flush();
    // The stream state after flush reflects a failed open or any failed write; RunTune turns false
    // into an error.
    return static_cast<bool>(out);
}

// The mining settings of a grid, in the order the grid lists them.
std::vector<MiningParams> MiningSettings(const TuneGrid& g)
{
    // r varies slowest, then gamma, then length, quantifier and range, so the last list varies
    // fastest. For the F-transform only r, gamma and partition count: 4 r by 2 gamma by 1
    // partition gives 8 settings.
    std::vector<MiningParams> settings;
    for (const std::string& r : g.rTexts)
        for (const std::string& gamma : g.gammaTexts) {
            if (g.method == MiningMethod::FTransform) {
                for (int partition : g.partitions)
                    settings.push_back(SettingParams(g.method, r, gamma, "", 0, 0, partition));
                continue;
            }
            for (const std::string& length : g.maxLengthTexts)
                for (int quantifier : g.quantifiers)
                    for (int range : g.ranges) {
                        // The symmetrical quantifier has no gamma: one setting for all.
                        if (quantifier == 2 && gamma != g.gammaTexts.front())
                            continue;
                        // Only the first gamma passes for the symmetrical quantifier. So 3 gammas
                        // with quantifiers {0, 2} and ranges {0, 1} give 3×2 + 1×2 = 8 settings
                        // per r and length instead of 12.
                        settings.push_back(
                            SettingParams(g.method, r, gamma, length, quantifier, range, 0));
                    }
        }
    return settings;
}

// Sums over all folds for one setting and one inference/defuzzification pair, turned into the
// row's RMSE, MAE and mean rule count after the loop. records is set only after the loop, from the
// count of records with an actual value.
struct Errors {
    int records = 0;
    int covered = 0;
    int contradictory = 0;
    double squared = 0;
    double absolute = 0;
    double rules = 0;
    double seconds = 0;
};

} // namespace

// F-transform settings read alphaText, gammaFTText and coverIndex instead of rText and gammaText.
// For the linguistic method, gamma is left out for the symmetrical quantifier (MiningSettings
// gives it one setting for all gammas) and an empty length is left out.
std::string TuneRow::SettingText() const
{
    std::string text;
    if (params.method == MiningMethod::FTransform) {
        text = "r=" + params.alphaText + " gamma=" + params.gammaFTText + " " +
               kPartitionNames[params.coverIndex];
    } else {
        text = "r=" + params.rText;
        if (params.quantifierIndex != 2)
            text += " gamma=" + params.gammaText;
        if (!params.maxLengthText.empty())
            text += " length=" + params.maxLengthText;
        text += std::string(" ") + kQuantifierNames[params.quantifierIndex] + " " +
                kRangeNames[params.rangeIndex];
    }
    return text;
}

// The first entry of the method table with the same function gives the name.
const char* TuneRow::InferenceName() const
{
    for (const InferenceMethodEntry& entry : InferenceMethodTable)
        if (entry.function == inference)
            return entry.name;
    return "?";
}

const char* TuneRow::DefuzzName() const
{
    for (const DefuzzMethodEntry& entry : DefuzzMethodTable)
        if (entry.function == defuzz)
            return entry.name;
    return "?";
}

// Takes the grid by value and fills only its empty lists, so any list the caller gave is kept as
// is. The length defaults to one empty text, which SettingText leaves out.
TuneGrid DefaultTuneGrid(TuneGrid g)
{
    const bool linguistic = g.method == MiningMethod::Linguistic;
    if (g.rTexts.empty())
        g.rTexts = linguistic ? std::vector<std::string>{"0.002", "0.005", "0.01"}
                              : std::vector<std::string>{"0.05", "0.1", "0.2", "0.3"};
    if (g.gammaTexts.empty())
        g.gammaTexts = linguistic ? std::vector<std::string>{"0.1", "0.2", "0.3"}
                                  : std::vector<std::string>{"0.1", "0.2"};
    if (g.maxLengthTexts.empty())
        g.maxLengthTexts = {""};
    if (g.quantifiers.empty())
        g.quantifiers = {0};
    if (g.ranges.empty())
        g.ranges = {0, 1};
    if (g.partitions.empty())
        g.partitions = {0};
    if (g.inferences.empty())
        g.inferences = {InferenceFunction::LogicalDeduction,
                        InferenceFunction::LogicalDeductionFallback,
                        InferenceFunction::FuzzyApproximationLogical,
                        InferenceFunction::FuzzyApproximationLogicalFallback,
                        InferenceFunction::FuzzyApproximationFunctional,
                        InferenceFunction::FuzzyApproximationFuncProd,
                        InferenceFunction::FuzzyApproximationFuncLuk};
    if (g.defuzzes.empty())
        g.defuzzes = {DefuzzFunction::SimpleDefuzzLingExpression,
                      DefuzzFunction::SimpleCenterOfGravity, DefuzzFunction::MeanOfMaxima};
    return g;
}

// Shuffles the indices 0..records-1 from the top down, swapping each position i with a random j in
// 0..i. The record at shuffled position i then gets fold i mod folds, so fold sizes differ by at
// most one: 10 records in 3 folds give 4, 3 and 3. mt19937_64's sequence is fixed by the standard,
// so one seed gives the same folds everywhere.
std::vector<int> AssignFolds(int records, int folds, std::uint64_t seed)
{
    std::vector<int> order(static_cast<std::size_t>(records));
    for (int i = 0; i < records; i++)
        order[static_cast<std::size_t>(i)] = i;
    std::mt19937_64 random(seed);
    for (int i = records - 1; i > 0; i--) {
        // Modulo bias is below 2^-40 for any table that fits in memory.
        const auto j = static_cast<int>(random() % static_cast<std::uint64_t>(i + 1));
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
    }
    std::vector<int> fold(static_cast<std::size_t>(records));
    for (int i = 0; i < records; i++)
        fold[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i % folds;
    return fold;
}

// Requires at least two folds and at least as many records as folds, so that round-robin dealing
// gives every fold a record.
bool RunTune(const TuneRequest& request, TuneHost& host, TuneResult& result, std::string& error)
{
    using Clock = std::chrono::steady_clock;
    auto stopRequested = [&host] { return host.stop && host.stop(); };
    result = TuneResult{};
    DataTable data;
    if (!LoadPredictionData(request.dataPath, data, error))
        return false;
    const int records = data.rows.size();
    if (request.folds < 2 || records < request.folds) {
        error = "the data has " + std::to_string(records) + " records: too few for " +
                std::to_string(request.folds) + " folds";
        return false;
    }
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        error = "cannot make a temporary folder for the folds";
        return false;
    }
    // One NaN anywhere makes every written table CSV, with ',' passed as the runs' delimiter, so
    // that a gap travels as an empty field.
    bool gaps = false;
    for (int r = 0; r < records && !gaps; r++)
        for (float x : data.rows[r])
            gaps = gaps || std::isnan(x);
    const std::string extension = gaps ? ".csv" : ".dat";
    // Every fold's run, and the final one, reads contexts and roles from this one copy beside the
    // training tables.
    const std::string varPath = scratch.Path() + "/train.var";
    std::error_code copied;
    std::filesystem::copy_file(request.varPath, varPath, copied);
    if (copied) {
        error = request.varPath + ": " + copied.message();
        return false;
    }

    const TuneGrid grid = DefaultTuneGrid(request.grid);
    const std::vector<MiningParams> settings = MiningSettings(grid);
    const std::vector<int> fold = AssignFolds(records, request.folds, request.seed);
    result.records = records;
    result.totalSettings = static_cast<int>(settings.size());
    // Slot s * pairs + p of errors is setting s with inference p / defuzzes.size() and defuzz p %
    // defuzzes.size(). With 3 defuzzes, p = 4 is the second inference with the second defuzz.
    const std::size_t pairs = grid.inferences.size() * grid.defuzzes.size();

    // The training table of every fold, written once.
    std::vector<std::string> trainPaths;
    // Fold k's training table keeps every record not in fold k, written as train1 to trainK.
    for (int k = 0; k < request.folds; k++) {
        std::vector<bool> keep(static_cast<std::size_t>(records));
        for (int r = 0; r < records; r++)
            keep[static_cast<std::size_t>(r)] = fold[static_cast<std::size_t>(r)] != k;
        trainPaths.push_back(scratch.Path() + "/train" + std::to_string(k + 1) + extension);
        if (!WriteTable(data, keep, trainPaths.back(), gaps)) {
            error = "cannot write the folds to " + scratch.Path();
            return false;
        }
    }

    // The actual column is found on the first rule base; until then the
    // baseline waits.
    int actualColumn = -1;
    // complete marks settings that ran on every fold; only those become rows, so partial sums from
    // a setting cut short by a stop are dropped.
    std::vector<Errors> errors(settings.size() * pairs);
    std::vector<bool> complete(settings.size(), false);
    std::vector<double> predictions;
    std::vector<float> testRows;
    for (std::size_t s = 0; s < settings.size() && !stopRequested(); s++) {
        bool stopped = false;
        for (int k = 0; k < request.folds && !stopped; k++) {
            if (host.progress) {
                TuneRow row;
                row.params = settings[s];
                host.progress(static_cast<int>(s), static_cast<int>(settings.size()),
                              row.SettingText() + ", fold " + std::to_string(k + 1));
            }
            const auto started = Clock::now();
            MiningParams params = settings[s];
            params.dataPath = trainPaths[static_cast<std::size_t>(k)];
            params.varPath = varPath;
            params.delimiter = gaps ? ',' : 0;
            FoldHost fh(params, host.stop);
            // Stop is checked right after mining, before mined is tested, so a run cut short by a
            // stop is not reported as a run that ended at a check.
            const bool mined = RunMining(fh);
            if (stopRequested()) {
                stopped = true;
                break;
            }
            const double miningSeconds =
                std::chrono::duration<double>(Clock::now() - started).count();
            // A run that ends at a check fails the whole tuning, with the run's last report line
            // as the reason.
            if (!mined) {
                error = "the mining run ended at a check: " + fh.lastLine;
                return false;
            }
            // The test records of the fold.
            testRows.clear();
            // testRows packs the fold's rows end to end, row i at offset i times the column count,
            // and testIndex keeps their record numbers in the same order.
            std::vector<int> testIndex;
            for (int r = 0; r < records; r++)
                if (fold[static_cast<std::size_t>(r)] == k) {
                    const std::span<const float> row = data.rows[r];
                    testRows.insert(testRows.end(), row.begin(), row.end());
                    testIndex.push_back(r);
                }
            // With no rules placed, the fold still adds 0 rules to each pair but predicts nothing,
            // so its records stay uncovered.
            const int ruleCount = fh.rules != nullptr ? fh.rules->GetRuleCount() : 0;
            std::vector<int> columns;
            if (ruleCount > 0) {
                // columns maps the rule base's antecedent variables to data columns by name, in
                // the layout PredictTable reads.
                if (!MatchAntecedentColumns(*fh.rules, data.names, nullptr, columns, error))
                    return false;
                // -2 means the name occurs more than once, and any other negative value means it
                // is missing. The column found is kept for the baseline after the loop.
                const int actual = ActualColumn(*fh.rules, data.names, nullptr);
                if (actual == -2) {
                    error = "the data has more than one column named " +
                            fh.rules->GetVariableName(-1) + ": the actual values are ambiguous";
                    return false;
                }
                if (actual < 0) {
                    error = "the data has no column named " + fh.rules->GetVariableName(-1);
                    return false;
                }
                actualColumn = actual;
            }
            for (std::size_t p = 0; p < pairs; p++) {
                Errors& e = errors[s * pairs + p];
                e.rules += ruleCount;
                // Mining time is split evenly across the pairs, so a setting's rows add up to its
                // mining time once, plus each pair's own prediction time.
                e.seconds += miningSeconds / static_cast<double>(pairs);
                if (ruleCount == 0 || actualColumn < 0)
                    continue;
                const auto predictStarted = Clock::now();
                const InferenceFunction inference = grid.inferences[p / grid.defuzzes.size()];
                const DefuzzFunction defuzz = grid.defuzzes[p % grid.defuzzes.size()];
                std::string why;
                int errorRule = -1;
                // A rule base that cannot be prepared for a pair ends the tuning with the reason
                // Prepare gave.
                auto prepared =
                    PreparedInference::Prepare(*fh.rules, inference, defuzz, why, errorRule);
                if (prepared == nullptr) {
                    error = why;
                    return false;
                }
                PreparedInference::Uncovered missed;
                // A false return is treated as a stop: the setting is left incomplete and the
                // loops end.
                if (!prepared->PredictTable(testRows.data(), testIndex.size(), data.rows.columns(),
                                            columns, predictions, &missed, host.stop)) {
                    stopped = true;
                    break;
                }
                // Only records with both an actual value and a prediction count as covered and add
                // to the sums; a NaN prediction is an uncovered record.
                for (std::size_t i = 0; i < testIndex.size(); i++) {
                    const double actual =
                        testRows[i * static_cast<std::size_t>(data.rows.columns()) +
                                 static_cast<std::size_t>(actualColumn)];
                    if (std::isnan(actual) || std::isnan(predictions[i]))
                        continue;
                    const double d = predictions[i] - actual;
                    e.covered++;
                    e.squared += d * d;
                    e.absolute += std::fabs(d);
                }
                e.contradictory += static_cast<int>(missed.contradictory);
                e.seconds += std::chrono::duration<double>(Clock::now() - predictStarted).count();
            }
        }
        if (stopped)
            break;
        complete[s] = true;
        result.settings++;
    }
    result.stopped = stopRequested();

    // The baseline predicts each record by the mean of the actual values outside its fold. With
    // total 60 over 6 present values and the record's fold holding 20 over 2, the mean is (60 -
    // 20) / (6 - 2) = 10.
    if (actualColumn >= 0) {
        // Records with an actual value, and the baseline: each test fold
        // predicted by its training folds' mean.
        std::vector<double> sum(static_cast<std::size_t>(request.folds), 0.0);
        std::vector<int> count(static_cast<std::size_t>(request.folds), 0);
        double total = 0;
        int present = 0;
        for (int r = 0; r < records; r++) {
            const double y = data.rows[r][static_cast<std::size_t>(actualColumn)];
            if (std::isnan(y))
                continue;
            sum[static_cast<std::size_t>(fold[static_cast<std::size_t>(r)])] += y;
            count[static_cast<std::size_t>(fold[static_cast<std::size_t>(r)])]++;
            total += y;
            present++;
        }
        double squared = 0;
        double absolute = 0;
        for (int r = 0; r < records; r++) {
            const double y = data.rows[r][static_cast<std::size_t>(actualColumn)];
            if (std::isnan(y))
                continue;
            const std::size_t k = static_cast<std::size_t>(fold[static_cast<std::size_t>(r)]);
            const double mean = (total - sum[k]) / (present - count[k]);
            squared += (mean - y) * (mean - y);
            absolute += std::fabs(mean - y);
        }
        if (present > 0) {
            result.meanRmse = std::sqrt(squared / present);
            result.meanMae = absolute / present;
        }
        // Every slot gets the same count of records with an actual value, so Coverage compares
        // covered against it.
        for (Errors& e : errors)
            e.records = present;
    }

    for (std::size_t s = 0; s < settings.size(); s++) {
        if (!complete[s])
            continue;
        for (std::size_t p = 0; p < pairs; p++) {
            const Errors& e = errors[s * pairs + p];
            TuneRow row;
            row.params = settings[s];
            row.inference = grid.inferences[p / grid.defuzzes.size()];
            row.defuzz = grid.defuzzes[p % grid.defuzzes.size()];
            row.records = e.records;
            row.covered = e.covered;
            row.contradictory = e.contradictory;
            row.rmse = e.covered > 0 ? std::sqrt(e.squared / e.covered) : 0;
            row.mae = e.covered > 0 ? e.absolute / e.covered : 0;
            // The sum over folds divided by the fold count is the mean rule count per fold; rmse
            // and mae are 0 when nothing was covered.
            row.rules = e.rules / request.folds;
            row.seconds = e.seconds;
            result.rows.push_back(row);
        }
    }
    // Enough coverage first, then the error; equal rows keep the grid's order.
    auto rank = [&request](const TuneRow& row) {
        if (row.covered == 0)
            return 2;
        return row.Coverage() >= request.minCoverage ? 0 : 1;
    };
    // Within ranks 0 and 1 the lower RMSE goes first, and rank-2 rows compare equal, so
    // stable_sort keeps their grid order. With minCoverage 0.9, a row covering 95% with RMSE 3
    // goes before one covering 80% with RMSE 1.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [&rank](const TuneRow& a, const TuneRow& b) {
                         if (rank(a) != rank(b))
                             return rank(a) < rank(b);
                         return rank(a) < 2 && a.rmse < b.rmse;
                     });

    // When no row covered anything, best stays null; the rows and baseline are still returned with
    // success.
    if (result.rows.empty() || result.rows.front().covered == 0)
        return true;
    // The best setting on every record. A stop asked before this point is
    // already honoured; this last run is not interrupted by it.
    const TuneRow& best = result.rows.front();
    // The final run mines the full table, written in the same format and with the same variable
    // file as the folds.
    std::vector<bool> all(static_cast<std::size_t>(records), true);
    MiningParams params = best.params;
    params.dataPath = scratch.Path() + "/all" + extension;
    params.varPath = varPath;
    params.delimiter = gaps ? ',' : 0;
    if (!WriteTable(data, all, params.dataPath, gaps)) {
        error = "cannot write the data to " + scratch.Path();
        return false;
    }
    if (host.progress)
        host.progress(result.settings, result.totalSettings,
                      best.SettingText() + " on every record");
    // The empty stop function makes this last run ignore stop requests.
    FoldHost fh(params, {});
    if (!RunMining(fh) || fh.rules == nullptr) {
        error = "the best setting found no rules on every record: " + fh.lastLine;
        return false;
    }
    // The chosen methods are stored in the rule base as pointers to their table entries. A method
    // absent from a table leaves that field unchanged.
    for (const InferenceMethodEntry& entry : InferenceMethodTable)
        if (entry.function == best.inference) {
            fh.rules->inferenceMethod = &entry;
            break;
        }
    for (const DefuzzMethodEntry& entry : DefuzzMethodTable)
        if (entry.function == best.defuzz) {
            fh.rules->defuzzMethod = &entry;
            break;
        }
    result.best = std::move(fh.rules);
    return true;
}
