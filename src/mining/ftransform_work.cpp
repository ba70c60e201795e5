/*
 * Prepares what an F-transform run learns with: SelectVariables picks the antecedent and succedent
 * columns from the roles, MakeLearner builds the empty rule base and the learner over those
 * columns' contexts, and SumQuality fills the cells' quality sums. SelectVariables must run first,
 * since Selected and MakeLearner read the columns it sets. SumQuality reads the learner's support
 * grid, so it comes after the learner has learned and computed.
 */
#include "mining/ftransform_work.h"

#include <new>
#include <string>

#include "fuzzy/universe.h"
#include "mining/context_universe.h"
#include "platform/memory_fit.h"
#include "table/data_table.h"

namespace {

// Bytes the run holds per cell: the learner's five grids and the four
// quality sums.
constexpr double kBytesPerCell = 9 * sizeof(double);

} // namespace

std::vector<int> FTransformWork::Selected() const
{
    std::vector<int> selected = antecedents;
    selected.push_back(succedent);
    return selected;
}

const char* SelectVariables(const std::vector<int>& roles, FTransformWork& work)
{
    work.antecedents.clear();
    work.succedent = -1;
    int succedents = 0;
    for (int c = 0; c < work.columns; ++c) {
        // A role of 2 or more marks an antecedent. That same value is later taken as its
        // partition's node count. The roles must hold at least work.columns entries.
        if (roles[c] >= 2)
            work.antecedents.push_back(c);
        // Each further succedent overwrites the column kept here. The count still records it, so
        // the run ends below.
        if (roles[c] == -1) {
            work.succedent = c;
            ++succedents;
        }
    }
    // The succedent checks come before the antecedent check. For example, roles {2, -1, -1} end
    // with "Too many succedent variables" rather than any other line.
    if (succedents == 0)
        return "No succedent variable in .var file.";
    if (succedents > 1)
        return "Too many succedent variables in .var file.";
    if (work.antecedents.empty())
        return "No variables selected.";
    return nullptr;
}

LearnerMade MakeLearner(const std::vector<int>& roles, const CheckedParams& params,
                        FTransformWork& work)
{
    const DataTable& table = work.table;
    const std::vector<int> selected = work.Selected();
    std::unique_ptr<CUniverse> contexts =
        BuildContextUniverse(table.low, table.high, work.columns, &selected);
    if (!contexts)
        return LearnerMade::EqualContext;

    const int t = work.Antecedents();
    std::vector<int> nodes;
    for (int c : work.antecedents)
        nodes.push_back(roles[c]);
    const long long cellCount = TNDimArray::CellCount(t, nodes.data());
    // A negative count is refused like one too large. Each cell costs 72 bytes (nine doubles)
    // against the available memory.
    if (cellCount < 0 || !FitsInMemory(static_cast<double>(cellCount) * kBytesPerCell))
        return LearnerMade::TooManyCells;

    std::vector<std::string> names;
    std::vector<int> variableRoles;
    for (int c : selected) {
        names.push_back(table.names[c]);
        // In the result, the succedent takes role 1 and every antecedent role 0.
        variableRoles.push_back(c == work.succedent ? 1 : 0);
    }
    work.result =
        std::make_unique<CRuleBase>(t, 1, names, variableRoles, *contexts, kDiscretisation);
    contexts.reset();

    const bool triangular = params.partition == PartitionShape::Triangular;
    std::vector<CoveringParams> coverings;
    for (int c : work.antecedents)
        coverings.push_back({static_cast<double>(table.low[c]), static_cast<double>(table.high[c]),
                             roles[c], triangular ? kCoverTriangular : kCoverQuadratic});
    try {
        work.learner = std::make_unique<FTr_learn>(t, coverings.data(), work.records, 0.0);
    } catch (const std::bad_alloc&) {
        // Dropping the result here leaves the work with neither a result nor a learner. A failed
        // allocation then ends the run like an oversized grid.
        work.result.reset();
        return LearnerMade::TooManyCells;
    }
    if (params.alpha)
        work.learner->SetR(*params.alpha);
    if (params.gammaFT)
        work.learner->SetGamma(*params.gammaFT);
    return LearnerMade::Ok;
}

bool SumQuality(FTransformWork& work)
{
    const FTr_learn& learner = *work.learner;
    const TNDimArray& support = *learner.support;
    bool reached = false;
    // The scan stops at the first cell whose support is not below r. Because of the negated
    // comparison, a NaN support also counts as reaching r.
    for (int at = 0; at < support.total && !reached; ++at)
        reached = !(support.data[at] < learner.GetR());
    // When no cell reaches r there is nothing to sum, so the replay is never run and the sums stay
    // empty.
    if (!reached)
        return true;
    return work.quality.Accumulate(*work.learner, work.records, work.replay,
                                   work.holdApproximations);
}
