#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ftransform/ndim_array.h"
#include "ftransform/partition.h"

class CRuleBase;
class CFuzzyParamSet;

// The discrete F-transform of a function of `dims` variables over uniform
// fuzzy partitions, one per variable. Every combination of one node per
// variable (a cell) gets one component: the weighted mean of the function's
// values at the points near that cell.
//
// A record is `dims` argument values followed by the function's value.
class TFTransform {
public:
    int dims;
    double defaultValue = 0; // used by Evaluate for a cell without data
    std::vector<std::unique_ptr<TFuzzyCovering>> coverings;
    std::unique_ptr<TNDimArray> numerator;   // per cell: sum of weight times value
    std::unique_ptr<TNDimArray> denominator; // per cell: sum of weights
    std::unique_ptr<TNDimArray> components;  // per cell: the component
    std::unique_ptr<TNDimArray> defined;     // per cell: 1 when the denominator is not 0
    bool finished = true;                    // end of the neighbour iteration
    const double* row = nullptr;             // the record of the neighbour iteration
    std::vector<int> cellIndex;              // current cell of the neighbour iteration

    // The grid must fit an int (TNDimArray::CellCount); params holds one
    // description per variable.
    TFTransform(int dims, const CoveringParams* params);
    TFTransform(const TFTransform&) = delete;
    TFTransform& operator=(const TFTransform&) = delete;
    virtual ~TFTransform();

    // Zeroes the sums.
    virtual void Reset();
    // Adds the record to the sums of the cells around it.
    virtual void AddRow(const double* record);
    // Components from the sums.
    virtual void Compute();

    // Product of the memberships of the record's arguments in the cell's nodes.
    double Weight(const double* record, const int* cell) const;
    // The inverse transform at the record's arguments: the components of the
    // cells around it, weighted (no division: the partitions sum to 1).
    double Evaluate(const double* record);

    // Iteration over the cells whose basic functions can be non-zero at the
    // record: every combination of the node at or below each argument and
    // the next one (where it exists), first variable fastest; at most 2^dims.
    void BeginNeighbours(const double* record);
    void NextNeighbour();

    int CellCount() const { return components->total; }

protected:
    // Memberships of the record's arguments in the nodes of the neighbour
    // iteration: lower_[i] is the node at or below argument i, weights_[2i]
    // and weights_[2i + 1] its membership and that of the next node.
    void PrepareNeighbours(const double* record);
    // Weight of the current neighbour cell, from the prepared memberships: the
    // same product as Weight.
    double NeighbourWeight() const;

    std::vector<int> lower_;
    std::vector<double> weights_;
};

// The learner of the F-transform method: the transform plus the support of
// every cell, the record counts of every node and the thresholds r and gamma.
class FTr_learn : public TFTransform {
public:
    int rowCount;                        // number of records; divides the supports
    std::unique_ptr<TNDimArray> support; // per cell: records with weight > 1e-8, then their share
    std::vector<std::vector<int>>
        nodeCounts;      // per variable and node: records with membership > 1e-8
    double r = 0;        // minimal support
    double gamma = 0;    // minimal quality
    double valueSum = 0; // the records' values, summed in record order

    FTr_learn(int dims, const CoveringParams* params, int rowCount, double r);

    void Reset() override;
    void Compute() override;

    // AddRow with supports and node counts. Only the node at or below an
    // argument, the next one and one more on either side (for rounding at a
    // node) are asked for their membership: every basic function spans one
    // step on each side of its node, so the nodes further away hold nothing
    // and a record costs the same whatever the number of nodes.
    void Learn(const double* record);

    // The basic function of node k of variable i as a parametric set over the
    // covering's interval, and its kind (1 quadratic, 0 triangular); none for
    // other shapes or nodes.
    std::unique_ptr<CFuzzyParamSet> NodeSet(int i, int k, int& kind) const;

    // True when the settings of antecedent i of the rule base hold a user term
    // of that kind whose peak is exactly x.
    static bool HasApproxTerm(CRuleBase& ruleBase, int i, double x, int kind);
    // Gives antecedent i of the rule base the user term "approx_<peak>" with
    // the parameters of the node set, over the variable's context.
    static void AddApproxTerm(CRuleBase& ruleBase, int i, const CFuzzyParamSet& nodeSet, int kind);

    void SetR(double value) { r = value; }
    double GetR() const { return r; }
    void SetGamma(double value) { gamma = value; }
    double GetGamma() const { return gamma; }
};

// Membership above which a record counts for a cell or node.
inline constexpr double kFTCountThreshold = 1e-8;

// The name of the user term of a node at x: "approx_" and x with three
// decimals, as the F-transform associations name their antecedent values.
std::string ApproxTermName(double x);
