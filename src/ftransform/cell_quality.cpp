#include "ftransform/cell_quality.h"

#include <algorithm>

#include "ftransform/ftransform.h"

namespace {

// Up to this many nodes of one variable can hold a point: the node at or
// below it, the next one, and one more on each side that rounding at a node
// may leave with a vanishing membership.
constexpr int kMaxHolders = 4;

} // namespace

double TQualitySums::Moments::Sum(double c, int n) const
{
    // Every term is 0 exactly when the most distant one is.
    double lo = (min - c) * (min - c);
    double hi = (max - c) * (max - c);
    double largest = std::max(lo, hi);
    if (largest == 0)
        return 0;
    double d = mean - c;
    double sum = squares + 2 * d * deviation + n * (d * d);
    return std::max(sum, largest); // the sum is never below its largest term
}

bool TQualitySums::Accumulate(FTr_learn& learner, int recordCount, const TRecordPass& pass,
                              bool holdApproximations)
{
    const int dims = learner.dims;
    const TNDimArray& comp = *learner.components;
    cells_.assign(4 * static_cast<std::size_t>(comp.total), 0.0);
    count_ = recordCount;
    f_ = Moments{};
    y_ = Moments{};

    // Nodes holding the record, per variable: offsets of their index within
    // the grid and their memberships.
    std::vector<int> holders(static_cast<std::size_t>(dims));
    std::vector<int> stride(static_cast<std::size_t>(dims));
    std::vector<int> nodeOffset(static_cast<std::size_t>(dims) * kMaxHolders);
    std::vector<double> membership(static_cast<std::size_t>(dims) * kMaxHolders);
    std::vector<int> pick(static_cast<std::size_t>(dims));
    for (int i = 0, s = 1; i < dims; ++i) {
        stride[i] = s;
        s *= comp.sizes[i];
    }

    // First pass: the cells' sums, and the sums and ranges of F and y in
    // record order; held, the approximations, and the deviations of y from
    // its mean, which the learning gave.
    int taken = 0;
    double sumF = 0;
    double sumY = 0;
    std::vector<double> held;
    if (holdApproximations) {
        held.resize(static_cast<std::size_t>(recordCount));
        if (recordCount > 0)
            y_.mean = learner.valueSum / recordCount;
    }
    const bool whole = pass([&](const double* record) {
        const double F = learner.Evaluate(record);
        const double y = record[dims];
        if (taken == 0) {
            f_.min = f_.max = F;
            y_.min = y_.max = y;
        }
        if (holdApproximations) {
            if (taken >= recordCount) {
                ++taken; // more records than learned: refused below
                return;
            }
            held[static_cast<std::size_t>(taken)] = F;
            y_.squares += (y - y_.mean) * (y - y_.mean);
            y_.deviation += y - y_.mean;
        }
        ++taken;
        sumF += F;
        sumY += y;
        f_.min = std::min(f_.min, F);
        f_.max = std::max(f_.max, F);
        y_.min = std::min(y_.min, y);
        y_.max = std::max(y_.max, y);

        for (int i = 0; i < dims; ++i) {
            const TFuzzyCovering& c = *learner.coverings[i];
            const int at = c.IndexOf(record[i]);
            int n = 0;
            for (int k = std::max(0, at - 1); k <= std::min(c.nodes - 1, at + 2); ++k) {
                double m = c.Membership(k, record[i]);
                if (m > 0) {
                    nodeOffset[i * kMaxHolders + n] = k * stride[i];
                    membership[i * kMaxHolders + n] = m;
                    ++n;
                }
            }
            holders[i] = n;
            if (n == 0)
                return;
        }

        // Every combination of holding nodes, first variable fastest; the
        // weight is the product in variable order, as Weight forms it.
        std::fill(pick.begin(), pick.end(), 0);
        for (;;) {
            double w = 1;
            int at = 0;
            for (int i = 0; i < dims; ++i) {
                w *= membership[i * kMaxHolders + pick[i]];
                at += nodeOffset[i * kMaxHolders + pick[i]];
            }
            if (w > 0) {
                const double c = comp.data[at];
                const double dF = (F - c) * (F - c);
                const double dy = (y - c) * (y - c);
                double* s = &cells_[4 * static_cast<std::size_t>(at)];
                s[0] += w * dF;
                s[1] += w * dy;
                s[2] += dF;
                s[3] += dy;
            }
            int i = 0;
            for (; i < dims; ++i) {
                if (++pick[i] < holders[i])
                    break;
                pick[i] = 0;
            }
            if (i == dims)
                break;
        }
    });
    if (!whole || taken != recordCount)
        return false;
    if (recordCount == 0) {
        f_ = Moments{};
        y_ = Moments{};
        return true;
    }

    f_.mean = sumF / recordCount;
    if (holdApproximations) {
        for (const double F : held) {
            f_.squares += (F - f_.mean) * (F - f_.mean);
            f_.deviation += F - f_.mean;
        }
        return true;
    }

    // Second pass: the deviations from the means. The approximation is
    // formed again, bit for bit as in the first pass.
    y_.mean = sumY / recordCount;
    taken = 0;
    const bool again = pass([&](const double* record) {
        const double F = learner.Evaluate(record);
        const double y = record[dims];
        ++taken;
        f_.squares += (F - f_.mean) * (F - f_.mean);
        f_.deviation += F - f_.mean;
        y_.squares += (y - y_.mean) * (y - y_.mean);
        y_.deviation += y - y_.mean;
    });
    return again && taken == recordCount;
}

TCellQuality TQualitySums::Get(int offset, double c) const
{
    TCellQuality q;
    const double* s = &cells_[4 * static_cast<std::size_t>(offset)];
    q.s1 = s[0];
    q.s2 = s[1];
    q.s3 = s[2];
    q.s4 = s[3];
    if (count_ > 0) {
        q.s5 = f_.Sum(c, count_);
        q.s6 = y_.Sum(c, count_);
    }
    return q;
}
