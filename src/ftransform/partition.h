#pragma once

#include <cstdint>
#include <memory>

#include "ftransform/fuzzy_cover.h"

// The uniform grid of an interval: intervals + 1 nodes from low to high.
class TPartition {
public:
    double low;
    double high;
    int intervals; // number of nodes minus 1

    TPartition(double low, double high, int intervals) : low(low), high(high), intervals(intervals)
    {
    }

    double Step() const { return (high - low) / intervals; }
    // x limited to [low, high].
    double Limit(double x) const;
    // The node at or below x after limiting it: 0 ... intervals.
    int IndexOf(double x) const;
};

// The description from which a covering is built.
struct CoveringParams {
    double low = 0;
    double high = 0;
    int nodes = 0;
    std::uint8_t kind = kCoverQuadratic; // a kind code of the covers
};

// The uniform fuzzy partition of one variable: `nodes` nodes from low to high,
// each carrying the same basic function, which spans one step on each side.
class TFuzzyCovering {
public:
    std::unique_ptr<TPartition> partition;
    std::unique_ptr<TFuzzyCover> cover; // centred at 0; none for an unknown kind
    int nodes;

    explicit TFuzzyCovering(const CoveringParams& params);

    // Membership of x in node k; 0 for a node that does not exist. x is not
    // limited, so a point just outside [low, high] still belongs a little to
    // the first or last node.
    double Membership(int k, double x) const
    {
        if (k < 0 || k >= nodes || !cover)
            return 0;
        return cover->Membership(x - partition->low - step_ * k);
    }
    double NodePosition(int k) const;
    int IndexOf(double x) const { return partition->IndexOf(x); }

private:
    double step_;
};
