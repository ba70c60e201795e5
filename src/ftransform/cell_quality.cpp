#include "ftransform/cell_quality.h"

#include <algorithm>

#include "ftransform/ftransform.h"

namespace {

constexpr int kPollEvery = 4096;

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

bool TQualitySums::Accumulate(FTr_learn& learner, int recordCount, const TRecordReader& read,
                              const TStopPoll& stop)
{
    const int dims = learner.dims;
    const TNDimArray& comp = *learner.components;
    cells_.assign(4 * static_cast<std::size_t>(comp.total), 0.0);
    count_ = recordCount;
    f_ = Moments{};
    y_ = Moments{};

    std::vector<double> record(static_cast<std::size_t>(dims) + 1);
    std::vector<double> values(static_cast<std::size_t>(recordCount));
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
    std::vector<double> approximations(static_cast<std::size_t>(recordCount));

    for (int j = 0; j < recordCount; ++j) {
        if (stop && j % kPollEvery == 0 && j > 0 && stop(j))
            return false;
        read(j, record.data());
        const double F = learner.Evaluate(record.data());
        const double y = record[dims];
        approximations[j] = F;
        values[j] = y;

        bool empty = false;
        for (int i = 0; i < dims && !empty; ++i) {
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
            empty = n == 0;
        }
        if (empty)
            continue;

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
    }

    auto moments = [recordCount](const std::vector<double>& v) {
        Moments m;
        if (recordCount == 0)
            return m;
        double sum = 0;
        m.min = m.max = v[0];
        for (double x : v) {
            sum += x;
            m.min = std::min(m.min, x);
            m.max = std::max(m.max, x);
        }
        m.mean = sum / recordCount;
        for (double x : v) {
            m.squares += (x - m.mean) * (x - m.mean);
            m.deviation += x - m.mean;
        }
        return m;
    };
    f_ = moments(approximations);
    y_ = moments(values);
    return true;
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
