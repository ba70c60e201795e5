/*
 * Prepares a rule base for repeated inference and runs it record by record. Prepare turns each
 * distinct value text of each variable into a membership table on that variable's grid, numbers
 * the enabled rules, groups equal antecedents and indexes, per grid cell, the sets and rules that
 * can be non-zero there. Infer locates each input, interpolates memberships into a Workspace,
 * takes each rule's minimum, lets Conclude combine succedent tables by method and defuzzifies. A
 * Workspace must be shaped by the same prepared object. PredictTable runs Infer over blocks in
 * parallel with pooled workspaces.
 */
#include "inference/inference.h"

#include "fuzzy/fuzzy_discrete_set.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/syntax_error.h"
#include "inference/defuzzification.h"
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace {

// Above this many distinct sets in one column, inclusion is decided pair by
// pair when asked instead of in a table of count squared entries.
constexpr std::size_t kMaxInclusionTable = 2048;

// Up to this many words (64 MB) the rules of every grid cell are kept as bit
// sets, so that a record finds the rules that can fire by a few word ANDs.
// Larger bases (data rule bases of millions of rules) search from the most
// selective variable instead.
constexpr std::size_t kMaxBitsetWords = std::size_t{8} << 20;

// Up to this many groups of equal antecedents, which group is narrower than
// which is a bit matrix made once (512 KB at most); perception then tests a
// pair by one bit instead of comparing every antecedent set.
constexpr std::size_t kMaxNarrowerGroups = 2048;

// The matrix costs a comparison of antecedents per pair of groups, and saves
// a few dozen a record: a table of fewer records than this share of the
// pairs is quicker without it (the folds of a tuning, for instance).
constexpr std::size_t kNarrowerPairsPerRecord = 16;

// Set a includes set b at every grid point. The tolerance absorbs rounding
// in sets built by different formulas that agree in exact arithmetic.
bool IncludesPointwise(const std::vector<double>& a, const std::vector<double>& b)
{
    // Compares over a's length, so both tables must come from one grid.
    for (std::size_t k = 0; k < a.size(); k++)
        if (a[k] < b[k] - 1e-12)
            return false;
    return true;
}

} // namespace

std::string InferenceUnsupportedReason(InferenceFunction method)
{
    switch (method) {
    case InferenceFunction::LogicalDeduction:
    case InferenceFunction::FuzzyApproximationLogical:
    case InferenceFunction::FuzzyApproximationFunctional:
    case InferenceFunction::FuzzyApproximationFuncProd:
    case InferenceFunction::FuzzyApproximationFuncLuk:
    case InferenceFunction::LogicalDeductionFallback:
    case InferenceFunction::FuzzyApproximationLogicalFallback:
        return {};
    case InferenceFunction::LogicalInferenceFuzzy:
    case InferenceFunction::FunctionalInferenceFuzzy:
    case InferenceFunction::TakagiSugenoInference:
        break;
    }
    for (const InferenceMethodEntry& entry : InferenceMethodTable)
        if (entry.function == method)
            return std::string("the inference \"") + entry.name +
                   "\" is not supported (Logical_Deduction, Logical_Deduction-fallback and the "
                   "Fuzzy_Approximation methods are)";
    return "unknown inference";
}

PreparedInference::~PreparedInference() = default;

std::unique_ptr<PreparedInference> PreparedInference::Prepare(CRuleBase& base,
                                                              InferenceFunction inference,
                                                              DefuzzFunction defuzz,
                                                              std::string& error, int& errorRule)
{
    // errorRule stays -1 unless a value text of one particular rule is at fault.
    errorRule = -1;
    error = InferenceUnsupportedReason(inference);
    if (error.empty())
        error = DefuzzUnsupportedReason(defuzz);
    if (!error.empty())
        return nullptr;
    const int n = base.GetAntecedentCount();
    if (n == 0) {
        error = "the rule base has no antecedent variable";
        return nullptr;
    }
    if (base.GetSuccedentCount() != 1) {
        error = "only rule bases of one succedent variable can be inferred; this one has " +
                std::to_string(base.GetSuccedentCount());
        return nullptr;
    }

    std::unique_ptr<PreparedInference> prepared(new PreparedInference());
    PreparedInference& p = *prepared;
    p.inference = inference;
    p.defuzz = defuzz;
    p.antecedentCount = n;
    p.antecedents.resize(static_cast<std::size_t>(n));

    // Index -1 stands for the succedent variable in the base's accessors, as the succedent grid
    // shows.
    auto gridOf = [&base](VariableIndex v) {
        return Grid{base.GetContextLow(v), base.GetContextHigh(v), base.GetDiscretization(v)};
    };
    for (int v = 0; v < n; v++)
        p.antecedents[static_cast<std::size_t>(v)].grid = gridOf(v);
    p.succedentGrid = gridOf(-1);
    for (int v = -1; v < n; v++) {
        const Grid g = gridOf(v);
        // Every grid, succedent included, needs 2 or more points and low below high; a NaN bound
        // fails the test.
        if (g.points < 2 || !(g.low < g.high)) {
            error = "the variable " + base.GetVariableName(v) +
                    " has no usable grid (a discretisation of 2 points or more over a "
                    "context of positive width)";
            return nullptr;
        }
    }

    // The table of a pool value over the grid of variable v.
    auto tableOf = [&base](int pool, VariableIndex v, std::string& why) {
        // An empty table is the failure signal, with why holding the reason.
        std::vector<double> table;
        auto* value = dynamic_cast<CFuzValue*>(base.values[pool].get());
        if (value == nullptr) {
            why = "is not a fuzzy set";
            return table;
        }
        try {
            // Building may throw ESyntax for an unreadable text; its message becomes the reason.
            value->Build(base);
        } catch (const ESyntax& e) {
            why = "cannot be read: " + e.message;
            return table;
        }
        const auto* set = dynamic_cast<const CFuzzyDiscreteSet*>(value->fuzzySet.get());
        const int points = base.GetDiscretization(v);
        // Only a one-dimensional discrete set with one value per grid point of v can be read as a
        // table; anything else is dropped again.
        if (set == nullptr || set->counts.size() != 1 || set->total != points) {
            why = "is read by settings that make no sets";
            value->fuzzySet.reset();
            return table;
        }
        table.resize(static_cast<std::size_t>(points));
        for (int k = 0; k < points; k++) {
            const double m = set->ValueAt(&k);
            // NaN degrees become 0 and all others are clamped to [0, 1].
            table[static_cast<std::size_t>(k)] = std::isnan(m) ? 0.0 : std::clamp(m, 0.0, 1.0);
        }
        // The tables are all the inference needs; the base stays as it was.
        value->fuzzySet.reset();
        return table;
    };

    const int rules = base.GetRuleCount();
    // One map per variable, the succedent at index 0 and variable v at v + 1, from pool index to
    // local set id: rules sharing a pool value share one table.
    std::vector<std::unordered_map<int, int>> localOf(static_cast<std::size_t>(n) + 1);
    auto localSet = [&](VariableIndex v, int rule, std::vector<std::vector<double>>& tables) {
        const int pool = base.GetVariable(v)->valueIndices[rule];
        auto& map = localOf[static_cast<std::size_t>(v + 1)];
        const auto found = map.find(pool);
        if (found != map.end())
            return found->second;
        std::string why;
        std::vector<double> table = tableOf(pool, v, why);
        // On failure the error names the text and the variable, and errorRule the base's index of
        // the rule.
        if (table.empty()) {
            error = "the text \"" + base.values[pool]->text + "\" of " + base.GetVariableName(v) +
                    " " + why;
            errorRule = rule;
            return -1;
        }
        // Local ids are dense and in order of first use.
        const int id = static_cast<int>(tables.size());
        tables.push_back(std::move(table));
        map.emplace(pool, id);
        return id;
    };

    for (int r = 0; r < rules; r++) {
        // Rules beyond the end of enabled count as enabled; a 0 entry skips the rule, so local
        // rule numbers run densely over enabled rules only.
        if (static_cast<std::size_t>(r) < base.enabled.size() &&
            base.enabled[static_cast<std::size_t>(r)] == 0)
            continue;
        // rule is the local number, r the index in the base.
        const int rule = p.ruleCount++;
        for (int v = 0; v < n; v++) {
            VariableSets& sets = p.antecedents[static_cast<std::size_t>(v)];
            const int id = localSet(v, r, sets.tables);
            if (id < 0)
                return nullptr;
            // ruleSets is row-major with n set ids per local rule, and rulesOf[id] lists the local
            // rules whose set for v is id.
            p.ruleSets.push_back(id);
            if (sets.rulesOf.size() <= static_cast<std::size_t>(id))
                sets.rulesOf.resize(static_cast<std::size_t>(id) + 1);
            sets.rulesOf[static_cast<std::size_t>(id)].push_back(rule);
        }
        // The rule's succedent set gets a local id among p.consequents in the same way.
        const int c = localSet(-1, r, p.consequents);
        if (c < 0)
            return nullptr;
        p.ruleConsequent.push_back(c);
        p.ruleOrigin.push_back(r);
    }
    // totalRules counts disabled rules too, so FiringDegrees can return one degree per base rule.
    p.totalRules = rules;
    for (const std::vector<double>& b : p.consequents) {
        // Support is the half-open range [from, to) outside which the set is 0; a set 0 everywhere
        // gets an empty range at its end, such as (5, 5) for 5 points.
        std::size_t from = 0;
        std::size_t to = b.size();
        while (from < to && b[from] == 0)
            from++;
        while (to > from && b[to - 1] == 0)
            to--;
        p.consequentSupport.emplace_back(from, to);
    }

    const bool perceives = inference == InferenceFunction::LogicalDeduction ||
                           inference == InferenceFunction::LogicalDeductionFallback;
    for (VariableSets& sets : p.antecedents) {
        const int points = sets.grid.points;
        // Cell k lies between grid points k and k + 1. Memberships are interpolated linearly
        // there, so a set 0 at both ends is 0 across the cell and is no candidate.
        sets.cellCandidates.assign(static_cast<std::size_t>(points - 1), {});
        for (std::size_t s = 0; s < sets.tables.size(); s++) {
            const std::vector<double>& t = sets.tables[s];
            for (int k = 0; k + 1 < points; k++)
                if (t[static_cast<std::size_t>(k)] > 0 || t[static_cast<std::size_t>(k) + 1] > 0)
                    sets.cellCandidates[static_cast<std::size_t>(k)].push_back(static_cast<int>(s));
        }
        // cellEntries flattens the candidates with their end values; the entries of cell k run
        // from cellStart[k] to cellStart[k + 1].
        sets.cellStart.assign(1, 0);
        for (std::size_t k = 0; k < sets.cellCandidates.size(); k++) {
            for (int s : sets.cellCandidates[k]) {
                const std::vector<double>& t = sets.tables[static_cast<std::size_t>(s)];
                sets.cellEntries.push_back({s, t[k], t[k + 1]});
            }
            sets.cellStart.push_back(static_cast<std::uint32_t>(sets.cellEntries.size()));
        }
        if (sets.rulesOf.size() < sets.tables.size())
            sets.rulesOf.resize(sets.tables.size());
        const std::size_t count = sets.tables.size();
        // Inclusion tables serve only the logical-deduction methods; includes[a * count + b] is 1
        // when set a is at least set b at every point.
        if (perceives && count <= kMaxInclusionTable) {
            sets.includes.resize(count * count);
            for (std::size_t a = 0; a < count; a++)
                for (std::size_t b = 0; b < count; b++)
                    sets.includes[a * count + b] =
                        IncludesPointwise(sets.tables[a], sets.tables[b]) ? 1 : 0;
        }
    }

    // setOffset gives where each variable's memberships start in one flat array, ruleSlots the
    // flat place of each rule's set. With 3 sets for variable 0 and 2 for variable 1, offsets are
    // 0 and 3, and a rule of sets (2, 1) has slots 2 and 4.
    int places = 0;
    for (const VariableSets& sets : p.antecedents) {
        p.setOffset.push_back(places);
        places += static_cast<int>(sets.tables.size());
    }
    p.ruleSlots.resize(p.ruleSets.size());
    for (std::size_t i = 0; i < p.ruleSets.size(); i++)
        p.ruleSlots[i] = p.setOffset[i % static_cast<std::size_t>(n)] + p.ruleSets[i];
    {
        // Groups are numbered by first appearance of an antecedent row; ruleGroup gives each
        // rule's group and groupRule each group's first rule.
        std::map<std::vector<int>, int> groups;
        p.ruleGroup.reserve(static_cast<std::size_t>(p.ruleCount));
        for (int r = 0; r < p.ruleCount; r++) {
            const auto row = p.ruleSets.begin() + static_cast<std::ptrdiff_t>(r) * n;
            const auto [at, added] =
                groups.emplace(std::vector<int>(row, row + n), static_cast<int>(groups.size()));
            p.ruleGroup.push_back(at->second);
            if (added)
                p.groupRule.push_back(r);
        }
    }

    // Rules are bits, 64 per word: 100 rules take 2 words per cell. Bitsets are kept only while
    // all cells' words together stay within kMaxBitsetWords.
    p.ruleWords = (static_cast<std::size_t>(p.ruleCount) + 63) / 64;
    std::size_t words = 0;
    for (const VariableSets& sets : p.antecedents)
        words += static_cast<std::size_t>(sets.grid.points - 1) * p.ruleWords;
    p.cellBitsets = words <= kMaxBitsetWords;
    // Bit r of cell k is set when some candidate set of that cell is rule r's set for this
    // variable.
    if (p.cellBitsets) {
        for (VariableSets& sets : p.antecedents) {
            sets.cellRules.assign(static_cast<std::size_t>(sets.grid.points - 1) * p.ruleWords, 0);
            for (std::size_t k = 0; k < sets.cellCandidates.size(); k++)
                for (int s : sets.cellCandidates[k])
                    for (int r : sets.rulesOf[static_cast<std::size_t>(s)])
                        sets.cellRules[k * p.ruleWords + static_cast<std::size_t>(r) / 64] |=
                            std::uint64_t{1} << (r % 64);
        }
    }
    return prepared;
}

std::unique_ptr<PreparedInference::Workspace> PreparedInference::MakeWorkspace() const
{
    auto w = std::make_unique<Workspace>();
    ShapeWorkspace(*w);
    return w;
}

// Sizes every buffer from this prepared object, so a Workspace fits only the object that shaped
// it.
void PreparedInference::ShapeWorkspace(Workspace& w) const
{
    std::size_t places = 0;
    for (const VariableSets& sets : antecedents)
        places += sets.tables.size();
    // Memberships start at 0 and Infer resets each entry it writes, so an entry not written for a
    // record reads 0.
    w.membership.assign(places, 0.0);
    const std::size_t n = static_cast<std::size_t>(antecedentCount);
    const std::size_t rules = static_cast<std::size_t>(ruleCount);
    w.cell.assign(n, 0);
    w.fraction.assign(n, 0.0);
    w.inputs.assign(n, 0.0);
    // Room for every rule: a record appends its fired rules without a test.
    w.fired.assign(rules, 0);
    w.firedDegree.assign(rules, 0.0);
    w.order.reserve(rules);
    w.groupStarts.reserve(rules + 1);
    w.consequentsUsed.reserve(consequents.size());
    w.consequentDegree.assign(consequents.size(), 0.0);
    w.result.assign(static_cast<std::size_t>(succedentGrid.points), 0.0);
    w.candidates.assign(ruleWords, 0);
}

namespace {

// Cell and fraction of x on a grid, x taken at the nearest end of the context
// when outside it. The position is computed as the discrete sets compute it.
void Locate(double low, double high, int points, double x, int& cell, double& fraction)
{
    // An input outside the context is clamped to its nearer end; t is clamped again against
    // rounding.
    x = std::clamp(x, low, high);
    double t = (x - low) * (points - 1) / (high - low);
    t = std::clamp(t, 0.0, static_cast<double>(points - 1));
    int k = static_cast<int>(std::floor(t));
    // The top end falls in the last cell with fraction 1: with [0, 10] and 11 points, x = 10 gives
    // cell 9 and fraction 1, and x = 3.25 gives cell 3 and fraction 0.25.
    if (k > points - 2)
        k = points - 2;
    cell = k;
    fraction = t - k;
}

} // namespace

double PreparedInference::Membership(int variable, int set, double input) const
{
    const VariableSets& sets = antecedents[static_cast<std::size_t>(variable)];
    int k = 0;
    double f = 0;
    Locate(sets.grid.low, sets.grid.high, sets.grid.points, input, k, f);
    const std::vector<double>& t = sets.tables[static_cast<std::size_t>(set)];
    // Linear interpolation between the cell's two end values, as Infer computes it.
    return t[static_cast<std::size_t>(k)] * (1 - f) + t[static_cast<std::size_t>(k) + 1] * f;
}

std::vector<double> PreparedInference::FiringDegrees(std::span<const double> inputs) const
{
    // Disabled rules keep degree 0; a NaN input gives membership 0 and so degree 0 to every rule.
    std::vector<double> degrees(static_cast<std::size_t>(totalRules), 0.0);
    for (int r = 0; r < ruleCount; r++) {
        double h = 1;
        for (int v = 0; v < antecedentCount; v++) {
            const double x = inputs[static_cast<std::size_t>(v)];
            const double m =
                std::isnan(x)
                    ? 0.0
                    : Membership(v, ruleSets[static_cast<std::size_t>(r) * antecedentCount + v], x);
            h = std::min(h, m);
        }
        // Degrees are placed by the base's rule index through ruleOrigin.
        degrees[static_cast<std::size_t>(ruleOrigin[static_cast<std::size_t>(r)])] = h;
    }
    return degrees;
}

PreparedInference::Outcome PreparedInference::Infer(std::span<const double> inputs, Workspace& w,
                                                    double& prediction,
                                                    std::vector<double>* conclusion) const
{
    const int n = antecedentCount;
    // No enabled rule, or any NaN input, means no rule fires.
    if (ruleCount == 0)
        return Outcome::NoRuleFired;
    for (int v = 0; v < n; v++)
        if (std::isnan(inputs[static_cast<std::size_t>(v)]))
            return Outcome::NoRuleFired;

    // Memberships of the sets that are non-zero around each input; the
    // variable whose non-zero sets hold the fewest rules leads the search.
    int pivot = 0;
    std::size_t pivotRules = SIZE_MAX;
    for (int v = 0; v < n; v++) {
        const VariableSets& sets = antecedents[static_cast<std::size_t>(v)];
        int& k = w.cell[static_cast<std::size_t>(v)];
        double& f = w.fraction[static_cast<std::size_t>(v)];
        Locate(sets.grid.low, sets.grid.high, sets.grid.points, inputs[static_cast<std::size_t>(v)],
               k, f);
        // Only the candidate sets of the input's cell are written; every other place of this
        // variable reads 0.
        double* mu = w.membership.data() + setOffset[static_cast<std::size_t>(v)];
        const VariableSets::CellEntry* entry =
            sets.cellEntries.data() + sets.cellStart[static_cast<std::size_t>(k)];
        const VariableSets::CellEntry* end =
            sets.cellEntries.data() + sets.cellStart[static_cast<std::size_t>(k) + 1];
        const double g = 1 - f;
        for (; entry != end; ++entry)
            mu[entry->set] = entry->left * g + entry->right * f;
        if (cellBitsets)
            continue;
        std::size_t rules = 0;
        for (int s : sets.cellCandidates[static_cast<std::size_t>(k)])
            if (mu[s] > 0)
                rules += sets.rulesOf[static_cast<std::size_t>(s)].size();
        // The pivot is the variable whose non-zero candidate sets hold the fewest rules.
        if (rules < pivotRules) {
            pivot = v;
            pivotRules = rules;
        }
    }

    std::size_t firedCount = 0;
    int* fired = w.fired.data();
    double* firedDegree = w.firedDegree.data();
    const double* mu = w.membership.data();
    // visit writes one slot past the kept rules. Each rule is visited at most once, so the
    // workspace's one slot per rule is enough.
    auto visit = [&](int r) {
        const int* slots = &ruleSlots[static_cast<std::size_t>(r) * n];
        double h = 1;
        for (int v = 0; v < n; v++) {
            // A rule whose set for some variable is no candidate here reads 0 and is not kept.
            const double m = mu[slots[v]];
            h = m < h ? m : h;
        }
        // Written always, kept when it fired: no branch to mispredict.
        fired[firedCount] = r;
        firedDegree[firedCount] = h;
        firedCount += h > 0 ? 1 : 0;
    };
    if (cellBitsets) {
        // The rules whose sets are non-zero in every input's cell.
        std::uint64_t* bits = w.candidates.data();
        // The first variable's cell words seed the candidate bits.
        const std::uint64_t* first =
            &antecedents[0].cellRules[static_cast<std::size_t>(w.cell[0]) * ruleWords];
        std::copy(first, first + ruleWords, bits);
        // ANDing each further variable's cell words leaves the rules whose every set is a
        // candidate; once no bit is left, further variables cannot add any.
        for (int v = 1; v < n; v++) {
            const std::uint64_t* cell =
                &antecedents[static_cast<std::size_t>(v)]
                     .cellRules[static_cast<std::size_t>(w.cell[static_cast<std::size_t>(v)]) *
                                ruleWords];
            std::uint64_t any = 0;
            for (std::size_t i = 0; i < ruleWords; i++)
                any |= bits[i] &= cell[i];
            if (any == 0)
                break;
        }
        // Set bits are visited lowest first, so fired rules come in ascending order. A candidate
        // can still read 0 when its set is 0 at the input's end of the cell.
        for (std::size_t i = 0; i < ruleWords; i++)
            for (std::uint64_t word = bits[i]; word != 0; word &= word - 1)
                visit(static_cast<int>(i * 64 + static_cast<std::size_t>(std::countr_zero(word))));
    } else {
        // Without bitsets every rule of the pivot's non-zero sets is visited, and visit's minimum
        // drops those that are 0 in another variable.
        const VariableSets& lead = antecedents[static_cast<std::size_t>(pivot)];
        const double* leadMu = mu + setOffset[static_cast<std::size_t>(pivot)];
        for (int s : lead.cellCandidates[static_cast<std::size_t>(
                 w.cell[static_cast<std::size_t>(pivot)])]) {
            if (!(leadMu[static_cast<std::size_t>(s)] > 0))
                continue;
            for (int r : lead.rulesOf[static_cast<std::size_t>(s)])
                visit(r);
        }
    }
    // The memberships written above are reset so the next record again finds 0 everywhere; this
    // runs before the early return below.
    for (int v = 0; v < n; v++) {
        double* clear = w.membership.data() + setOffset[static_cast<std::size_t>(v)];
        const VariableSets& sets = antecedents[static_cast<std::size_t>(v)];
        const std::size_t k = static_cast<std::size_t>(w.cell[static_cast<std::size_t>(v)]);
        for (std::uint32_t e = sets.cellStart[k]; e < sets.cellStart[k + 1]; e++)
            clear[sets.cellEntries[e].set] = 0;
    }
    w.firedCount = firedCount;
    // firedCount stays in the workspace for Conclude.
    if (firedCount == 0)
        return Outcome::NoRuleFired;

    // The fallback methods conclude as their logical method first.
    InferenceFunction first = inference;
    if (inference == InferenceFunction::LogicalDeductionFallback)
        first = InferenceFunction::LogicalDeduction;
    if (inference == InferenceFunction::FuzzyApproximationLogicalFallback)
        first = InferenceFunction::FuzzyApproximationLogical;
    // The result is uniform outside [from, to): its shape is that of the
    // span with one neighbour on either side.
    auto shapeOf = [&w](std::pair<std::size_t, std::size_t> changed) {
        const std::size_t from = changed.first > 0 ? changed.first - 1 : 0;
        const std::size_t to = std::min(changed.second + 1, w.result.size());
        return ShapeOf(std::span<const double>(w.result).subspan(from, to - from));
    };
    // The logical method runs first; a fallback method whose result is constant reruns as
    // FuzzyApproximationFunctional, which overwrites w.result.
    DegreeShape shape = shapeOf(Conclude(w, first, w.result));
    if (first != inference && shape.low == shape.high)
        shape = shapeOf(Conclude(w, InferenceFunction::FuzzyApproximationFunctional, w.result));
    // The conclusion is copied even when the outcome is contradictory.
    if (conclusion != nullptr)
        *conclusion = w.result;
    // A constant result, 0 or not, has nothing to choose and counts as contradictory; so does a
    // result defuzzification cannot name.
    if (shape.low == shape.high)
        return Outcome::Contradictory;
    const std::optional<double> value =
        DefuzzifyShaped(defuzz, w.result, shape, succedentGrid.low, succedentGrid.high);
    if (!value)
        return Outcome::Contradictory;
    prediction = *value;
    return Outcome::Predicted;
}

std::vector<std::uint64_t> PreparedInference::GroupNarrowerMatrix() const
{
    std::vector<std::uint64_t> matrix;
    const std::size_t groups = groupRule.size();
    if (!(inference == InferenceFunction::LogicalDeduction ||
          inference == InferenceFunction::LogicalDeductionFallback) ||
        groups > kMaxNarrowerGroups)
        return matrix;
    // Bit h * groups + g is set when group h's antecedent is strictly narrower than group g's;
    // 2048 groups take 65,536 words.
    matrix.assign((groups * groups + 63) / 64, 0);
    for (std::size_t h = 0; h < groups; h++)
        for (std::size_t g = 0; g < groups; g++) {
            const std::size_t bit = h * groups + g;
            if (h != g && Narrower(groupRule[h], groupRule[g]))
                matrix[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    return matrix;
}

bool PreparedInference::Narrower(int j, int i) const
{
    const int n = antecedentCount;
    // Narrower(j, i) holds when, in every variable where the rules' sets differ, i's set includes
    // j's, and in at least one j's set does not include i's; identical antecedents are never
    // narrower.
    const int* rowI = &ruleSets[static_cast<std::size_t>(i) * static_cast<std::size_t>(n)];
    const int* rowJ = &ruleSets[static_cast<std::size_t>(j) * static_cast<std::size_t>(n)];
    auto includes = [this](int v, int a, int b) {
        const VariableSets& sets = antecedents[static_cast<std::size_t>(v)];
        // The inclusion table is read when one was made, else the two tables are compared point by
        // point.
        if (!sets.includes.empty())
            return sets.includes[static_cast<std::size_t>(a) * sets.tables.size() +
                                 static_cast<std::size_t>(b)] != 0;
        return IncludesPointwise(sets.tables[static_cast<std::size_t>(a)],
                                 sets.tables[static_cast<std::size_t>(b)]);
    };
    bool strict = false;
    for (int v = 0; v < n; v++) {
        const int a = rowI[v];
        const int b = rowJ[v];
        if (a == b)
            continue;
        if (!includes(v, a, b))
            return false;
        strict = strict || !includes(v, b, a);
    }
    return strict;
}

std::pair<std::size_t, std::size_t> PreparedInference::Conclude(Workspace& w,
                                                                InferenceFunction method,
                                                                std::vector<double>& result) const
{
    const std::size_t points = static_cast<std::size_t>(succedentGrid.points);
    // Degree per distinct succedent set: the conclusions of rules with one
    // succedent set differ only by H, and the strongest H decides (the
    // implication falls and every t-norm rises with it).
    w.consequentsUsed.clear();
    // consequentDegree is 0 for every set between calls, and every degree taken is above 0, so 0
    // marks a set not yet used in this call.
    auto take = [&w, this](int rule, double h) {
        const int c = ruleConsequent[static_cast<std::size_t>(rule)];
        double& degree = w.consequentDegree[static_cast<std::size_t>(c)];
        if (degree == 0)
            w.consequentsUsed.push_back(c);
        degree = std::max(degree, h);
    };

    if (method == InferenceFunction::LogicalDeduction) {
        const double* degrees = w.firedDegree.data();
        // top is the greatest firing degree; only rules that reach it are kept.
        const double top = *std::max_element(degrees, degrees + w.firedCount);
        // The strongest rules, appended without a branch.
        w.order.resize(w.firedCount);
        // fired[i] is written at index strongest, which advances only when its degree equals top;
        // the final resize drops the last unkept write.
        std::size_t strongest = 0;
        for (std::size_t i = 0; i < w.firedCount; i++) {
            w.order[strongest] = w.fired[i];
            strongest += degrees[i] == top ? 1 : 0;
        }
        w.order.resize(strongest);
        // Rules with equal antecedents are equally specific: group them, then
        // drop each group that another group's antecedent is strictly
        // narrower than.
        auto group = [this](int r) { return ruleGroup[static_cast<std::size_t>(r)]; };
        // Sorting by group, then rule, makes each group a run; starts below holds the run offsets
        // plus a final end.
        std::sort(w.order.begin(), w.order.end(), [&](int a, int b) {
            return group(a) < group(b) || (group(a) == group(b) && a < b);
        });
        // The matrix's bit when there is one, without a call.
        const std::size_t groupCount = groupRule.size();
        const std::uint64_t* matrix = w.groupNarrower;
        // narrower takes group ids: the matrix bit when the workspace carries a matrix, else the
        // pairwise test on each group's first rule.
        auto narrower = [this, groupCount, matrix](int h, int g) {
            if (matrix == nullptr)
                return Narrower(groupRule[static_cast<std::size_t>(h)],
                                groupRule[static_cast<std::size_t>(g)]);
            const std::size_t bit =
                static_cast<std::size_t>(h) * groupCount + static_cast<std::size_t>(g);
            return (matrix[bit / 64] >> (bit % 64) & 1) != 0;
        };
        std::vector<std::size_t>& starts = w.groupStarts;
        starts.clear();
        for (std::size_t i = 0; i < w.order.size(); i++)
            if (i == 0 || group(w.order[i]) != group(w.order[i - 1]))
                starts.push_back(i);
        starts.push_back(w.order.size());
        const std::size_t groups = starts.size() - 1;
        // A group is dropped when another strongest group is strictly narrower: of a group on
        // small and one on a set inside small, only the latter is kept. Every kept rule takes
        // degree top.
        for (std::size_t g = 0; g < groups; g++) {
            bool kept = true;
            for (std::size_t h = 0; h < groups && kept; h++)
                if (h != g && narrower(group(w.order[starts[h]]), group(w.order[starts[g]])))
                    kept = false;
            if (kept)
                for (std::size_t i = starts[g]; i < starts[g + 1]; i++)
                    take(w.order[i], top);
        }
    } else {
        // The other methods take each fired rule with its own degree.
        for (std::size_t i = 0; i < w.firedCount; i++)
            take(w.fired[i], w.firedDegree[i]);
    }

    // The loops below are written on plain values, branch-free, so that the
    // compiler keeps them in registers; each gives the same bits as the
    // formula in the comment above the class.
    double* __restrict out = result.data();
    if (method == InferenceFunction::LogicalDeduction) {
        // Every kept rule has the degree top, and 1 - top + b rounds
        // monotonically in b: the conclusion is min(1, 1 - top + min of the
        // kept succedent sets).
        // Outside the common support of the kept sets their minimum is 0, and
        // the conclusion 1 - top (at most 1).
        const double top = w.consequentDegree[static_cast<std::size_t>(w.consequentsUsed[0])];
        const double base = 1 - top;
        std::size_t from = 0;
        std::size_t to = points;
        for (int c : w.consequentsUsed) {
            from = std::max(from, consequentSupport[static_cast<std::size_t>(c)].first);
            to = std::min(to, consequentSupport[static_cast<std::size_t>(c)].second);
        }
        // Disjoint supports leave an empty range, and then the whole result is 1 - top.
        to = std::max(from, to);
        std::fill(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(from), base);
        std::fill(result.begin() + static_cast<std::ptrdiff_t>(to), result.end(), base);
        std::fill(result.begin() + static_cast<std::ptrdiff_t>(from),
                  result.begin() + static_cast<std::ptrdiff_t>(to), 1.0);
        // Each used set's degree is reset while its minimum is taken.
        for (int c : w.consequentsUsed) {
            const double* __restrict b = consequents[static_cast<std::size_t>(c)].data();
            for (std::size_t k = from; k < to; k++)
                out[k] = b[k] < out[k] ? b[k] : out[k];
            w.consequentDegree[static_cast<std::size_t>(c)] = 0;
        }
        // Top 0.8 with kept sets at 0.5 and 0.9 at a point gives min(1, 0.2 + 0.5) = 0.7 there.
        for (std::size_t k = from; k < to; k++) {
            const double v = base + out[k];
            out[k] = v < 1.0 ? v : 1.0;
        }
        return {from, to};
    }
    const bool logical = method == InferenceFunction::FuzzyApproximationLogical;
    // Outside every support the t-norms leave the 0 they start from.
    std::size_t changedFrom = points;
    std::size_t changedTo = 0;
    if (logical) {
        // Each conclusion is at least 1 - H, and exactly that outside its
        // set's support: outside the common support of the strongest
        // rules' sets the result is 1 - (their H), and only inside it do the
        // conclusions need reading.
        double strongest = 0;
        for (int c : w.consequentsUsed)
            strongest = std::max(strongest, w.consequentDegree[static_cast<std::size_t>(c)]);
        changedFrom = 0;
        changedTo = points;
        for (int c : w.consequentsUsed)
            if (w.consequentDegree[static_cast<std::size_t>(c)] == strongest) {
                changedFrom =
                    std::max(changedFrom, consequentSupport[static_cast<std::size_t>(c)].first);
                changedTo =
                    std::min(changedTo, consequentSupport[static_cast<std::size_t>(c)].second);
            }
        // With disjoint strongest supports the range is empty and the result is 1 - strongest
        // throughout.
        changedTo = std::max(changedFrom, changedTo);
        std::fill(result.begin(), result.end(), 1 - strongest);
        std::fill(result.begin() + static_cast<std::ptrdiff_t>(changedFrom),
                  result.begin() + static_cast<std::ptrdiff_t>(changedTo), 1.0);
    } else {
        // The functional methods start from 0 and only raise it by maxima.
        std::fill(result.begin(), result.end(), 0.0);
    }
    for (int c : w.consequentsUsed) {
        const double h = w.consequentDegree[static_cast<std::size_t>(c)];
        const double* __restrict b = consequents[static_cast<std::size_t>(c)].data();
        // The t-norms are 0 where the succedent set is: only its support
        // can raise the result.
        const auto [from, to] = logical
                                    ? std::pair<std::size_t, std::size_t>{changedFrom, changedTo}
                                    : consequentSupport[static_cast<std::size_t>(c)];
        // Their changed range grows to the hull of the used sets' supports.
        if (!logical) {
            changedFrom = std::min(changedFrom, from);
            changedTo = std::max(changedTo, to);
        }
        switch (method) {
        // min(1, 1 - h + b), combined by minimum over rules: h 0.6 and b 0.3 give 0.7.
        case InferenceFunction::FuzzyApproximationLogical: {
            const double base = 1 - h;
            for (std::size_t k = from; k < to; k++) {
                double v = base + b[k];
                v = v < 1.0 ? v : 1.0;
                out[k] = v < out[k] ? v : out[k];
            }
            break;
        }
        // Maximum over rules of min(h, b): h 0.6 and b 0.9 give 0.6.
        case InferenceFunction::FuzzyApproximationFunctional:
            for (std::size_t k = from; k < to; k++) {
                const double v = b[k] < h ? b[k] : h;
                out[k] = out[k] < v ? v : out[k];
            }
            break;
        // Maximum of h * b: 0.6 and 0.9 give 0.54.
        case InferenceFunction::FuzzyApproximationFuncProd:
            for (std::size_t k = from; k < to; k++) {
                const double v = h * b[k];
                out[k] = out[k] < v ? v : out[k];
            }
            break;
        // Maximum of max(0, h + b - 1): 0.6 and 0.9 give 0.5.
        case InferenceFunction::FuzzyApproximationFuncLuk:
            for (std::size_t k = from; k < to; k++) {
                double v = h + b[k] - 1;
                v = 0.0 < v ? v : 0.0;
                out[k] = out[k] < v ? v : out[k];
            }
            break;
        // Conclude is called only with the methods handled above.
        default:
            break;
        }
        // The reset restores the all-zero rule of consequentDegree for the next call.
        w.consequentDegree[static_cast<std::size_t>(c)] = 0;
    }
    // The range handed back is never reversed; with no change it is empty at changedFrom.
    return {changedFrom, std::max(changedFrom, changedTo)};
}

bool PreparedInference::PredictTable(const float* rows, std::size_t records, int columns,
                                     std::span<const int> inputColumns,
                                     std::vector<double>& predictions, Uncovered* uncovered,
                                     const std::function<bool()>& stop,
                                     const std::function<void(double)>& progress) const
{
    // Records without a prediction keep NaN.
    predictions.assign(records, std::nan(""));
    // Blocks small enough for a prompt stop, large enough that taking a
    // workspace is nothing beside them.
    constexpr std::size_t kBlock = 8192;
    // 8192 records per block: 20,000 records make 3 blocks.
    const std::size_t blocks = (records + kBlock - 1) / kBlock;
    // Counts are kept per block so that threads never share a counter, and summed afterwards.
    std::vector<Uncovered> missed(blocks);
    RoomPool<Workspace> rooms;
    const std::size_t groups = groupRule.size();
    // The narrower matrix is made only when records times 16 reach the squared group count: 1,000
    // groups need 62,500 records. It is also empty for non-logical methods or too many groups, and
    // Conclude then tests pairs directly.
    const std::vector<std::uint64_t> matrix = records * kNarrowerPairsPerRecord >= groups * groups
                                                  ? GroupNarrowerMatrix()
                                                  : std::vector<std::uint64_t>{};
    std::atomic<std::size_t> blocksDone{0};
    // The pool asks stop on this thread only: progress rides on it.
    std::function<bool()> poll = stop;
    // With a progress callback, each poll reports the share of blocks done and then asks stop, if
    // one was given.
    if (progress)
        poll = [&] {
            progress(static_cast<double>(blocksDone.load(std::memory_order_relaxed)) /
                     static_cast<double>(blocks));
            return stop && stop();
        };
    // Each block takes a workspace, infers its records in order and hands the workspace back to
    // the pool.
    const bool done = ParallelFor(
        static_cast<int>(blocks),
        [&](int block, const HaltCheck&) {
            std::unique_ptr<Workspace> w = rooms.Take();
            // A workspace whose result is empty has not been shaped yet and is shaped here.
            if (w->result.empty())
                ShapeWorkspace(*w);
            // The matrix vector lives until this function returns, so the pointer stays valid for
            // every block.
            w->groupNarrower = matrix.empty() ? nullptr : matrix.data();
            const std::size_t begin = static_cast<std::size_t>(block) * kBlock;
            const std::size_t end = std::min(records, begin + kBlock);
            Uncovered& counts = missed[static_cast<std::size_t>(block)];
            for (std::size_t i = begin; i < end; i++) {
                const float* row = rows + i * static_cast<std::size_t>(columns);
                // Rows are row-major floats, columns wide; inputColumns maps each antecedent to
                // its column.
                for (int v = 0; v < antecedentCount; v++)
                    w->inputs[static_cast<std::size_t>(v)] =
                        row[inputColumns[static_cast<std::size_t>(v)]];
                double value = 0;
                switch (Infer(w->inputs, *w, value)) {
                case Outcome::Predicted:
                    predictions[i] = value;
                    break;
                case Outcome::NoRuleFired:
                    counts.noRuleFired++;
                    break;
                case Outcome::Contradictory:
                    counts.contradictory++;
                    break;
                }
            }
            rooms.Give(std::move(w));
            // blocksDone is read only for progress.
            blocksDone.fetch_add(1, std::memory_order_relaxed);
        },
        poll);
    // The per-block counts are summed from zero only when the caller asks for them.
    if (uncovered != nullptr) {
        *uncovered = {};
        for (const Uncovered& counts : missed) {
            uncovered->noRuleFired += counts.noRuleFired;
            uncovered->contradictory += counts.contradictory;
        }
    }
    return done;
}
