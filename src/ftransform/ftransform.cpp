/*
 * Builds, learns and evaluates the F-transform over per-variable coverings, and turns single nodes
 * into rule-base terms. Each record goes through the neighbour iteration (BeginNeighbours or
 * PrepareNeighbours, then NextNeighbour until finished), which AddRow and Learn use to add
 * weighted values to numerator and denominator, and Evaluate uses to sum weighted components. The
 * iteration keeps its state in the object, so one walk must end before another starts, and Compute
 * must run after the records and before Evaluate.
 */
#include "ftransform/ftransform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/settings.h"

namespace {

// Position of the peak among the parameters of a node set of that kind
// (quadratic: the right shoulder, equal to the left one; triangular: the
// peak); -1 for other kinds.
int PeakParam(int kind)
{
    // NodeSet builds kind 1 as (before, mid, at, at, mid, after), so index 3 holds the node; kind
    // 0 as (before, at, after), so index 1.
    return kind == 1 ? 3 : kind == 0 ? 1 : -1;
}

std::unique_ptr<TNDimArray> MakeGrid(const std::vector<int>& sizes)
{
    return std::make_unique<TNDimArray>(static_cast<int>(sizes.size()), sizes.data());
}

} // namespace

std::string ApproxTermName(double x)
{
    char text[400];
    // Three decimals: a peak at 2.5 gives "approx_2.500", and peaks that round alike share a name.
    std::snprintf(text, sizeof text, "%s_%.3f", "approx", x);
    return text;
}

TFTransform::TFTransform(int dims, const CoveringParams* params) : dims(dims)
{
    std::vector<int> sizes;
    for (int i = 0; i < dims; ++i) {
        coverings.push_back(std::make_unique<TFuzzyCovering>(params[i]));
        sizes.push_back(params[i].nodes);
    }
    numerator = MakeGrid(sizes);
    denominator = MakeGrid(sizes);
    components = MakeGrid(sizes);
    defined = MakeGrid(sizes);
    cellIndex.assign(static_cast<std::size_t>(dims), 0);
    lower_.assign(static_cast<std::size_t>(dims), 0);
    weights_.assign(2 * static_cast<std::size_t>(dims), 0.0);
}

TFTransform::~TFTransform() = default;

void TFTransform::Reset()
{
    numerator->Zero();
    denominator->Zero();
    defined->Zero();
}

void TFTransform::BeginNeighbours(const double* record)
{
    row = record;
    for (int i = 0; i < dims; ++i)
        cellIndex[i] = lower_[i] = coverings[i]->IndexOf(record[i]);
    finished = false;
}

void TFTransform::NextNeighbour()
{
    // Counts like an odometer, first variable fastest: each digit goes from lower_ to lower_ + 1,
    // then back to lower_ with a carry. With lower_ (3, 5) it visits (3,5), (4,5), (3,6), (4,6),
    // then sets finished; a variable at its last node keeps one value.
    for (int i = 0; i < dims; ++i) {
        int k = ++cellIndex[i];
        if (k < coverings[i]->nodes && k <= lower_[i] + 1)
            return;
        cellIndex[i] = lower_[i];
    }
    finished = true;
}

void TFTransform::PrepareNeighbours(const double* record)
{
    BeginNeighbours(record);
    for (int i = 0; i < dims; ++i) {
        const TFuzzyCovering& c = *coverings[i];
        weights_[2 * i] = c.Membership(lower_[i], record[i]);
        // The next node's membership is read only when the iteration reaches lower_ + 1, which
        // NextNeighbour allows only below the node count.
        weights_[2 * i + 1] = c.Membership(lower_[i] + 1, record[i]);
    }
}

double TFTransform::NeighbourWeight() const
{
    double w = 1;
    // During the iteration cellIndex[i] - lower_[i] is 0 or 1, choosing the lower or the next
    // node's membership.
    for (int i = 0; i < dims; ++i)
        w *= weights_[2 * i + (cellIndex[i] - lower_[i])];
    return w;
}

double TFTransform::Weight(const double* record, const int* cell) const
{
    double w = 1;
    for (int i = 0; i < dims; ++i)
        w *= coverings[i]->Membership(cell[i], record[i]);
    return w;
}

void TFTransform::AddRow(const double* record)
{
    const double y = record[dims];
    for (PrepareNeighbours(record); !finished; NextNeighbour()) {
        double w = NeighbourWeight();
        int at = numerator->Offset(cellIndex.data());
        numerator->data[at] += w * y;
        denominator->data[at] += w;
    }
}

void TFTransform::Compute()
{
    for (int at = 0; at < components->total; ++at) {
        double d = denominator->data[at];
        // A cell that no record reached has denominator 0; it gets component 0 and defined 0, so
        // Evaluate uses defaultValue there.
        if (d != 0) {
            components->data[at] = numerator->data[at] / d;
            defined->data[at] = 1;
        } else {
            components->data[at] = 0;
            defined->data[at] = 0;
        }
    }
}

double TFTransform::Evaluate(const double* record)
{
    double sum = 0;
    for (PrepareNeighbours(record); !finished; NextNeighbour()) {
        double w = NeighbourWeight();
        int at = components->Offset(cellIndex.data());
        // No division by the weight sum: weights 0.3 and 0.7 on components 10 and 20 give 3 + 14 =
        // 17.
        sum += w * (defined->data[at] > 0 ? components->data[at] : defaultValue);
    }
    return sum;
}

FTr_learn::FTr_learn(int dims, const CoveringParams* params, int rowCount, double r)
    : TFTransform(dims, params), rowCount(rowCount), r(r)
{
    support = MakeGrid(components->sizes);
    for (int i = 0; i < dims; ++i)
        nodeCounts.emplace_back(static_cast<std::size_t>(params[i].nodes > 0 ? params[i].nodes : 0),
                                0);
}

void FTr_learn::Reset()
{
    TFTransform::Reset();
    support->Zero();
    valueSum = 0;
    for (auto& counts : nodeCounts)
        std::fill(counts.begin(), counts.end(), 0);
}

void FTr_learn::Learn(const double* record)
{
    for (int i = 0; i < dims; ++i) {
        const TFuzzyCovering& c = *coverings[i];
        const int at = c.IndexOf(record[i]);
        // Candidates at - 1 to at + 2, clamped to the covering, so rounding near a node cannot
        // drop a membership; a node counts only above kFTCountThreshold.
        for (int j = std::max(0, at - 1); j <= std::min(c.nodes - 1, at + 2); ++j)
            if (c.Membership(j, record[i]) > kFTCountThreshold)
                ++nodeCounts[i][j];
    }
    const double y = record[dims];
    valueSum += y;
    for (PrepareNeighbours(record); !finished; NextNeighbour()) {
        double w = NeighbourWeight();
        int at = numerator->Offset(cellIndex.data());
        // The support counts records, not weights; Compute turns the count into a share of
        // rowCount.
        if (w > kFTCountThreshold)
            support->data[at] += 1;
        numerator->data[at] += w * y;
        denominator->data[at] += w;
    }
}

void FTr_learn::Compute()
{
    TFTransform::Compute();
    for (int at = 0; at < support->total; ++at)
        if (support->data[at] != 0)
            support->data[at] = support->data[at] / rowCount;
}

std::unique_ptr<CFuzzyParamSet> FTr_learn::NodeSet(int i, int k, int& kind) const
{
    kind = -1;
    if (i < 0 || i >= dims)
        return nullptr;
    const TFuzzyCovering& c = *coverings[i];
    if (k < 0 || k >= c.nodes || !c.cover)
        return nullptr;
    const double low = c.partition->low;
    const double high = c.partition->high;
    const int last = c.nodes - 1;
    const double at = c.NodePosition(k);
    // At either end the missing neighbour is replaced by the node itself, so the first node's set
    // starts at its peak.
    const double before = k > 0 ? c.NodePosition(k - 1) : at;
    const double after = k < last ? c.NodePosition(k + 1) : at;
    const char* shape = c.cover->TypeName();
    if (std::strcmp(shape, "quadratic") == 0) {
        kind = 1;
        // Previous node, midpoint, the node twice (a top of width 0), midpoint, next node: nodes
        // at 0, 1, 2 and k = 1 give (0, 0.5, 1, 1, 1.5, 2).
        return std::make_unique<CFuzzyQuadraticSet>(before, k > 0 ? (before + at) / 2 : at, at, at,
                                                    k < last ? (at + after) / 2 : at, after, low,
                                                    high);
    }
    if (std::strcmp(shape, "triangular") == 0) {
        kind = 0;
        return std::make_unique<CFuzzyTriangSet>(before, at, after, low, high);
    }
    return nullptr;
}

bool FTr_learn::HasApproxTerm(CRuleBase& ruleBase, int i, double x, int kind)
{
    const int peak = PeakParam(kind);
    auto* settings = dynamic_cast<CBasicSettings*>(ruleBase.GetSettings(i));
    if (peak < 0 || !settings)
        return false;
    std::vector<double> params;
    for (const auto& term : settings->userTerms) {
        auto* set = dynamic_cast<const CFuzzyParamSet*>(term->element.get());
        if (!set || set->GetParamCount() <= peak)
            continue;
        params.resize(static_cast<std::size_t>(set->GetParamCount()));
        set->GetParams(params.data());
        // Exact comparison with no tolerance: a peak that differs in the last bit is another term.
        if (params[peak] == x)
            return true;
    }
    return false;
}

void FTr_learn::AddApproxTerm(CRuleBase& ruleBase, int i, const CFuzzyParamSet& nodeSet, int kind)
{
    auto* settings = dynamic_cast<CBasicSettings*>(ruleBase.GetSettings(i));
    if (!settings)
        return;
    // The new term spans the rule base's context of the variable, not the covering's interval that
    // NodeSet used.
    const double low = ruleBase.GetContextLow(i);
    const double high = ruleBase.GetContextHigh(i);
    std::unique_ptr<CFuzzyParamSet> set;
    if (kind == 1)
        set = std::make_unique<CFuzzyQuadraticSet>(low, high);
    else if (kind == 0)
        set = std::make_unique<CFuzzyTriangSet>(low, high);
    else
        return;
    // The parameters are copied position by position, so a set with another count is not added.
    if (nodeSet.GetParamCount() != set->GetParamCount())
        return;
    std::vector<double> params(static_cast<std::size_t>(set->GetParamCount()));
    nodeSet.GetParams(params.data());
    set->SetParams(params.data());
    std::string name = ApproxTermName(params[PeakParam(kind)]);
    settings->userTerms.push_back(
        std::make_unique<CNamedElement<CFuzzySet>>(std::move(name), std::move(set)));
}
