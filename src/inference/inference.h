#pragma once

#include "fuzzy/method_tables.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CRuleBase;

// Empty when the inference is carried out, otherwise why not.
std::string InferenceUnsupportedReason(InferenceFunction method);

// The inference of a rule base, prepared once and run on many input records.
//
// Each rule's cell texts become the fuzzy sets its variable's settings build
// for them over the variable's discretisation ("ignor" and "undef" are 1
// everywhere). An input outside a context counts as its nearest end; between
// grid points a membership is interpolated as the discrete sets do it.
//
// The firing degree H of a rule is the minimum over its antecedents of the
// membership of the input value. A rule fires when H > 0; disabled rules never
// do. On the fired rules, with B the rule's succedent set over the
// succedent's grid:
//   Logical_Deduction: perception keeps the rules of the greatest H and drops
//     each of them whose antecedent is less specific than another kept rule's
//     (every antecedent set includes the other's pointwise, and one strictly);
//     each kept rule concludes min(1, 1 - H + B(y)); the result is the
//     minimum of the conclusions;
//   Fuzzy_Approximation-logical: the same conclusion over every fired rule;
//   Fuzzy_Approximation-functional, -func_prod, -func_luk: the maximum over
//     the fired rules of T(H, B(y)) with T the minimum, the product or the
//     Lukasiewicz t-norm max(0, H + B(y) - 1);
//   Logical_Deduction-fallback, Fuzzy_Approximation-logical-fallback: as
//     Logical_Deduction or Fuzzy_Approximation-logical, and where that result
//     is contradictory, as Fuzzy_Approximation-functional over every fired
//     rule.
// A result that is the same at every grid point (perceived rules with
// disjoint succedents, for instance) says nothing about the succedent: the
// record gets no prediction (Contradictory) whatever the defuzzification.
// Otherwise the result is defuzzified (see defuzzification.h). Only the first
// succedent is inferred; bases of more than one are refused.
//
// Every membership table is built once; a record touches only the sets that
// are non-zero at its values, the rules that can fire, and one table per
// distinct succedent set of the fired rules.
class PreparedInference {
public:
    enum class Outcome {
        Predicted,
        NoRuleFired,
        // The rules fired but their result is constant over the universe.
        Contradictory,
    };

    // Records of a table without a prediction, by reason.
    struct Uncovered {
        std::size_t noRuleFired = 0;
        std::size_t contradictory = 0;
    };

    // Per-thread working memory of Infer; made by MakeWorkspace.
    struct Workspace {
        std::vector<double> membership; // per set of every variable (setOffset); 0 between records
        std::vector<int> cell;
        std::vector<double> fraction;
        std::vector<int> fired; // the first firedCount are the record's fired rules
        std::vector<double> firedDegree;
        std::size_t firedCount = 0;
        std::vector<double> consequentDegree; // per succedent set; 0 between records
        std::vector<int> consequentsUsed;
        std::vector<int> order;
        std::vector<std::uint64_t> candidates; // rules non-zero in every input's cell
        std::vector<std::size_t> groupStarts;
        std::vector<double> inputs;
        std::vector<double> result;
        // Bit h * groups + g: group h is narrower than group g, for the
        // records of one PredictTable; null: compare the antecedents.
        const std::uint64_t* groupNarrower = nullptr;
    };

    // Prepares base for the given methods. Null with error (and, when a cell
    // text is at fault, errorRule set to its rule) when a method is not
    // carried out, the base has no antecedent or not exactly one succedent,
    // or a text cannot be read into a set.
    static std::unique_ptr<PreparedInference> Prepare(CRuleBase& base, InferenceFunction inference,
                                                      DefuzzFunction defuzz, std::string& error,
                                                      int& errorRule);
    ~PreparedInference();

    std::unique_ptr<Workspace> MakeWorkspace() const;
    // Sizes a workspace for this base; after it, Infer allocates nothing.
    void ShapeWorkspace(Workspace& workspace) const;

    // inputs: one value per antecedent. The result set over the succedent's
    // grid goes to conclusion (when given); prediction is set for Predicted.
    Outcome Infer(std::span<const double> inputs, Workspace& workspace, double& prediction,
                  std::vector<double>* conclusion = nullptr) const;

    // The firing degree of every rule for the inputs (0 for a disabled rule),
    // computed directly from the tables: for tests and explanations.
    std::vector<double> FiringDegrees(std::span<const double> inputs) const;

    // Searches the rules from the most selective variable, as for bases too
    // large for bit sets of every grid cell: for tests and measurements.
    void DisableCellBitsets() { cellBitsets = false; }

    int AntecedentCount() const { return antecedentCount; }
    double SuccedentLow() const { return succedentGrid.low; }
    double SuccedentHigh() const { return succedentGrid.high; }

    // Predicts every record of a row-major table of floats (columns values a
    // row) on the worker threads (WorkerThreads()); inputColumns gives the
    // column of each antecedent. Predictions without a value are NaN. False when stop answered true
    // (the predictions are then incomplete); an exception of a worker is rethrown here.
    // progress, when given, hears the share of records done (0 to 1) now and
    // then, on the calling thread.
    bool PredictTable(const float* rows, std::size_t records, int columns,
                      std::span<const int> inputColumns, std::vector<double>& predictions,
                      Uncovered* uncovered = nullptr, const std::function<bool()>& stop = {},
                      const std::function<void(double)>& progress = {}) const;

private:
    struct Grid {
        double low = 0;
        double high = 1;
        int points = 0;
    };
    // The distinct sets of one variable's column, as tables over its grid.
    struct VariableSets {
        Grid grid;
        std::vector<std::vector<double>> tables;
        // Sets non-zero at either end of each grid cell (cell k lies between
        // points k and k + 1).
        std::vector<std::vector<int>> cellCandidates;
        // Rules holding each set.
        std::vector<std::vector<int>> rulesOf;
        // The cell candidates with their values at both ends of each cell,
        // cell k's from cellStart[k]: a record reads one short run of memory
        // instead of two points of many tables.
        struct CellEntry {
            int set;
            double left;
            double right;
        };
        std::vector<CellEntry> cellEntries;
        std::vector<std::uint32_t> cellStart;
        // Per grid cell, a bit per rule whose set here is a cell candidate
        // (ruleWords words a cell); empty when the base is too large for it.
        std::vector<std::uint64_t> cellRules;
        // includes[a * count + b]: set a includes set b pointwise.
        std::vector<std::uint8_t> includes;
    };

    PreparedInference() = default;
    double Membership(int variable, int set, double input) const;
    // The result over the succedent's grid; it is the same at every point
    // outside the returned [from, to).
    std::pair<std::size_t, std::size_t> Conclude(Workspace& w, InferenceFunction method,
                                                 std::vector<double>& result) const;
    // Every antecedent set of rule j lies in rule i's, one strictly.
    bool Narrower(int j, int i) const;
    // Narrower for every pair of groups (by their first rules) as bits;
    // empty for bases of too many groups or inferences without perception.
    std::vector<std::uint64_t> GroupNarrowerMatrix() const;

    InferenceFunction inference = InferenceFunction::LogicalDeduction;
    DefuzzFunction defuzz = DefuzzFunction::SimpleDefuzzLingExpression;
    int antecedentCount = 0;
    int ruleCount = 0; // enabled rules only
    int totalRules = 0;
    std::size_t ruleWords = 0; // words of a rule bit set
    bool cellBitsets = false;  // the rules of each cell are bit sets
    std::vector<VariableSets> antecedents;
    Grid succedentGrid;
    std::vector<std::vector<double>> consequents;
    // Grid points [first, last) where each succedent set is non-zero.
    std::vector<std::pair<std::size_t, std::size_t>> consequentSupport;
    // ruleSets[r * antecedentCount + v]: set of antecedent v in enabled rule r.
    std::vector<int> ruleSets;
    // The same sets as places in Workspace::membership.
    std::vector<int> ruleSlots;
    std::vector<int> setOffset; // per variable: its first place in membership
    // Rules of equal antecedent sets share a number (the specificity groups
    // of perception).
    std::vector<int> ruleGroup;
    std::vector<int> groupRule; // the first rule of each group
    std::vector<int> ruleConsequent;
    std::vector<int> ruleOrigin; // rule index in the base
};
