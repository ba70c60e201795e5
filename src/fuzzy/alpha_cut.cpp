/*
 * Alpha-cuts as unions of boxes; Contains scans the boxes and returns 1 at the first one that
 * holds every coordinate.
 */
#include "fuzzy/alpha_cut.h"

CAlphaCut::CAlphaCut(double low, double high)
    : dimension(1), boxCount(1), boxes(1, std::vector<CInterval>(1, CInterval{low, high}))
{
}

// No value satisfies 1 <= x <= -1, so these boxes hold no point until their bounds are set.
CAlphaCut::CAlphaCut(int count, int dim)
    : dimension(dim), boxCount(count),
      boxes(static_cast<std::size_t>(count),
            std::vector<CInterval>(static_cast<std::size_t>(dim), CInterval{1.0, -1.0}))
{
}

CAlphaCut::CAlphaCut() : CAlphaCut(1, 1) {}

int CAlphaCut::Contains(const double* x) const
{
    for (const std::vector<CInterval>& box : boxes) {
        bool inside = true;
        for (int j = 0; j < dimension; ++j) {
            // Written so that a NaN coordinate is outside every interval.
            if (!(box[j].low <= x[j] && x[j] <= box[j].high)) {
                inside = false;
                break;
            }
        }
        if (inside)
            return 1;
    }
    return 0;
}
