#include "ftransform/partition.h"

#include <cmath>

double TPartition::Limit(double x) const
{
    if (x < low)
        x = low;
    if (x > high)
        x = high;
    return x;
}

int TPartition::IndexOf(double x) const
{
    double at = std::floor(intervals * (Limit(x) - low) / (high - low));
    // Rounding cannot leave the grid for a finite x, but a NaN or a reversed
    // interval must not give an index outside it either.
    if (!(at >= 0))
        return 0;
    if (at > intervals)
        return intervals;
    return static_cast<int>(at);
}

TFuzzyCovering::TFuzzyCovering(const CoveringParams& params)
    : partition(std::make_unique<TPartition>(params.low, params.high, params.nodes - 1)),
      nodes(params.nodes)
{
    step_ = partition->Step();
    cover = CreateCover(params.kind, -step_, step_);
}

double TFuzzyCovering::NodePosition(int k) const
{
    return partition->low + (partition->high - partition->low) * k / (nodes - 1);
}
