/*
 * Fuzzy sets sampled at the points of a regular grid, kept as one flat table in which the first
 * index varies fastest, the order that LinearIndex and NextIndex share. Membership interpolates
 * linearly in one dimension and takes the nearest point in more, and AlphaCut makes boxes from
 * runs of points along dimension 0. AssignFrom moves the storage out of a temporary source and
 * deletes it, or deep-copies any other source. The compressed variant keeps only the non-zero
 * stretch of a one-dimensional table, so each path that loads a full table ends with Compress.
 */
#include "fuzzy/fuzzy_discrete_set.h"

#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// Both scans give -1 for an empty or all-zero table; FirstNonZero and Compress turn that into the
// empty stretch first = total, last = -1.
int FirstNonZeroIn(const std::vector<double>& table)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] != 0)
            return static_cast<int>(i);
    return -1;
}

int LastNonZeroIn(const std::vector<double>& table)
{
    for (std::size_t i = table.size(); i-- > 0;)
        if (table[i] != 0)
            return static_cast<int>(i);
    return -1;
}

// The full table of a set, whatever form it stores it in.
std::vector<double> FullTable(const CFuzzyDiscreteSet& set)
{
    // NextIndex follows the order of LinearIndex, so table[i] holds linear index i; reading
    // through ValueAt fills zeros outside a compressed set's stretch.
    std::vector<double> table(static_cast<std::size_t>(set.total));
    std::vector<int> index(set.counts.size(), 0);
    for (int i = 0; i < set.total; ++i) {
        table[static_cast<std::size_t>(i)] = set.ValueAt(index.data());
        set.NextIndex(index.data());
    }
    return table;
}

bool IsCompressed(const CFuzzyDiscreteSet& set)
{
    return dynamic_cast<const CCompressedFuzzyDiscreteSet*>(&set) != nullptr;
}

// Whether a set has values to read (a compressed set always has, zero or not).
bool HasTable(const CFuzzyDiscreteSet& set)
{
    return !set.values.empty() || IsCompressed(set);
}

// Grid coordinate k of an interval split into count points; the last point is
// the upper bound itself.
double GridPoint(const CInterval& iv, int k, int count)
{
    // Returning the bound avoids a rounded last point and covers count 1 without dividing by zero;
    // [0, 1] with 3 points gives 0, 0.5, 1.
    if (k == count - 1)
        return iv.high;
    return iv.low + k * (iv.high - iv.low) / (count - 1);
}

} // namespace

CFuzzyDiscreteSet::CFuzzyDiscreteSet() = default;

CFuzzyDiscreteSet::CFuzzyDiscreteSet(int n, const double* source, double low, double high)
    : CFuzzySet(low, high), counts{n}, total(n)
{
    if (source)
        values.assign(source, source + n);
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(const int* gridCounts, const double* source,
                                     const CUniverse& u)
    : CFuzzySet(u), counts(gridCounts, gridCounts + u.dimension),
      total(std::accumulate(gridCounts, gridCounts + u.dimension, 1, std::multiplies<int>()))
{
    // total is the product of the counts, so counts {3, 4} copy 12 values.
    if (source)
        values.assign(source, source + total);
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(const CFuzzyDiscreteSet& other)
    : CFuzzySet(other), CTempBase(), counts(other.counts), total(other.total)
{
    // A plain source without a table yields a copy without one.
    if (HasTable(other))
        values = FullTable(other);
}

CFuzzyDiscreteSet::~CFuzzyDiscreteSet() = default;

const char* CFuzzyDiscreteSet::GetTypeName() const
{
    return "discrete";
}

void CFuzzyDiscreteSet::FreeData()
{
    CFuzzySet::FreeData();
    counts.clear();
    counts.shrink_to_fit();
    values.clear();
    values.shrink_to_fit();
    ForgetData();
}

void CFuzzyDiscreteSet::ForgetData()
{
    CFuzzySet::ForgetData();
    // Storage taken by another set has moved out already; nothing is shared.
    std::vector<int>().swap(counts);
    std::vector<double>().swap(values);
}

double CFuzzyDiscreteSet::Membership(const double* x) const
{
    const int d = static_cast<int>(counts.size());
    if (d == 1) {
        const CInterval& iv = universe->intervals[0];
        const int n = counts[0];
        // t is x in grid steps: [0, 10] with n 6 and x 3 give t 1.5, k 1, f 0.5, the mean of
        // values 1 and 2; x 10 gives k 5, the last point, read alone.
        const double t = (x[0] - iv.low) * (n - 1) / (iv.high - iv.low);
        // Outside the grid (or NaN): no membership.
        if (!(t >= 0 && t < n))
            return 0;
        const int k = static_cast<int>(std::floor(t));
        const double f = t - k;
        if (k + 1 == n)
            return ValueAt(&k);
        const int k1 = k + 1;
        return ValueAt(&k) * (1 - f) + ValueAt(&k1) * f;
    }
    std::vector<int> index(static_cast<std::size_t>(d));
    for (int j = 0; j < d; ++j) {
        const CInterval& iv = universe->intervals[static_cast<std::size_t>(j)];
        // Adding 0.5 before the floor rounds to the nearest point: 1.4 steps gives index 1, 1.6
        // gives 2; x within half a step outside the grid still takes an end point.
        const double t =
            (x[j] - iv.low) * (counts[static_cast<std::size_t>(j)] - 1) / (iv.high - iv.low) + 0.5;
        if (!(t >= 0 && t < counts[static_cast<std::size_t>(j)]))
            return 0;
        index[static_cast<std::size_t>(j)] = static_cast<int>(std::floor(t));
    }
    return ValueAt(index.data());
}

CAlphaCut CFuzzyDiscreteSet::AlphaCut(double alpha) const
{
    // The grid points whose value reaches alpha: each run of such points along
    // dimension 0 becomes one box, the other coordinates held at their points.
    const int d = static_cast<int>(counts.size());
    // Starts with no boxes; close appends the open box and counts it, so boxCount keeps matching
    // boxes.size().
    CAlphaCut cut(0, d);
    std::vector<int> index(static_cast<std::size_t>(d), 0);
    std::vector<CInterval> box(static_cast<std::size_t>(d));
    bool open = false;
    auto close = [&] {
        if (open) {
            cut.boxes.push_back(box);
            ++cut.boxCount;
            open = false;
        }
    };
    for (int i = 0; i < total; ++i) {
        // A new row along dimension 0 starts here, so a run never joins points of different rows.
        if (index[0] == 0)
            close();
        // Example over [0, 4] with 5 points, values {0, 0.6, 0.8, 0, 0.7} and alpha 0.5: boxes [1,
        // 2] and [4, 4].
        const bool reached = ValueAt(index.data()) >= alpha;
        if (reached) {
            const double x0 = GridPoint(universe->intervals[0], index[0], counts[0]);
            if (!open) {
                box[0] = CInterval{x0, x0};
                for (int j = 1; j < d; ++j) {
                    const double xj = GridPoint(universe->intervals[static_cast<std::size_t>(j)],
                                                index[static_cast<std::size_t>(j)],
                                                counts[static_cast<std::size_t>(j)]);
                    box[static_cast<std::size_t>(j)] = CInterval{xj, xj};
                }
                open = true;
            } else {
                box[0].high = x0;
            }
        } else {
            close();
        }
        NextIndex(index.data());
    }
    close();
    // No point reached alpha: one box of empty intervals, which contains no point.
    if (cut.boxCount == 0)
        return CAlphaCut(1, d > 0 ? d : 1);
    return cut;
}

void CFuzzyDiscreteSet::ReleaseData()
{
    ForgetData();
}

void CFuzzyDiscreteSet::SetValues(const double* source)
{
    values.clear();
    // Copies total values, so source must hold the full table; null leaves the set without one.
    if (source)
        values.assign(source, source + total);
    else
        values.shrink_to_fit();
}

int CFuzzyDiscreteSet::LinearIndex(const int* index) const
{
    int linear = 0;
    // Last index outermost: counts {3, 4} and index {2, 1} give 2 + 3 * 1 = 5.
    for (std::size_t j = counts.size(); j-- > 0;)
        linear = index[j] + counts[j] * linear;
    return linear;
}

double CFuzzyDiscreteSet::ValueAt(const int* index) const
{
    if (values.empty())
        return 0;
    return values[static_cast<std::size_t>(LinearIndex(index))];
}

int CFuzzyDiscreteSet::FirstNonZero() const
{
    const int i = FirstNonZeroIn(values);
    // An all-zero table gives total here and -1 from LastNonZero, so first > last marks the empty
    // stretch, as in Compress.
    return i < 0 ? total : i;
}

int CFuzzyDiscreteSet::LastNonZero() const
{
    return LastNonZeroIn(values);
}

bool CFuzzyDiscreteSet::NextIndex(int* index) const
{
    for (std::size_t j = 0; j < counts.size(); ++j) {
        if (++index[j] < counts[j])
            return true;
        index[j] = 0;
    }
    return false;
}

CFuzzyDiscreteSet* CFuzzyDiscreteSet::AssignFrom(CFuzzyDiscreteSet* src)
{
    // Without this guard FreeData would wipe the source before it is read.
    if (src == this)
        return this;
    FreeData();
    // A temporary source gives up its storage and is destroyed, so the caller must not use src
    // afterwards; the qualified call skips the compressed override's Compress.
    if (src->IsTemporary()) {
        CFuzzyDiscreteSet::TakeDataFrom(src);
        src->ForgetData();
        delete src;
    } else {
        if (src->universe)
            universe = std::make_unique<CUniverse>(*src->universe);
        counts = src->counts;
        total = src->total;
        values.clear();
        if (HasTable(*src))
            values = FullTable(*src);
        // A copy starts without the temporary mark.
        temporary = false;
    }
    return this;
}

void CFuzzyDiscreteSet::TakeDataFrom(CFuzzyDiscreteSet* src)
{
    ShareUniverse(src);
    // A compressed source stores only its stretch: take the full table.
    if (IsCompressed(*src))
        values = FullTable(*src);
    else
        values = std::move(src->values);
    // Counts move only after the table is read, since FullTable walks src's grid with them.
    counts = std::move(src->counts);
    total = src->total;
    // A moved-from vector is valid but not necessarily empty; clearing leaves src empty for sure.
    src->values.clear();
    src->counts.clear();
}

double CFuzzyDiscreteSet::SumOfValues() const
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum;
}

double CFuzzyDiscreteSet::SumOfSquares() const
{
    double sum = 0;
    for (double v : values)
        sum += v * v;
    return sum;
}

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CFuzzyDiscreteSet& source)
    : first(source.FirstNonZero()), last(source.LastNonZero())
{
    // For an all-zero source first is total and last is -1, so no value is copied; counts shrink
    // to one entry while total is kept.
    if (source.universe)
        universe = std::make_unique<CUniverse>(*source.universe);
    counts.assign(1, source.counts.empty() ? 0 : source.counts[0]);
    total = source.total;
    // Read by linear index: the source is one-dimensional by contract, and
    // this way a wider one cannot make the read leave its index array.
    for (int i = first; i <= last; ++i)
        values.push_back(IsCompressed(source) ? source.ValueAt(&i)
                                              : source.values[static_cast<std::size_t>(i)]);
}

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CCompressedFuzzyDiscreteSet& other)
    : CCompressedFuzzyDiscreteSet(static_cast<const CFuzzyDiscreteSet&>(other))
{
}

const char* CCompressedFuzzyDiscreteSet::GetTypeName() const
{
    return "ocmpset";
}

void CCompressedFuzzyDiscreteSet::SetValues(const double* source)
{
    CFuzzyDiscreteSet::SetValues(source);
    Compress();
}

double CCompressedFuzzyDiscreteSet::ValueAt(const int* index) const
{
    // Only index[0] is read; outside [first, last], including the empty stretch, the value is 0.
    const int i = index[0];
    if (i < first || i > last)
        return 0;
    return values[static_cast<std::size_t>(i - first)];
}

int CCompressedFuzzyDiscreteSet::FirstNonZero() const
{
    return first;
}

int CCompressedFuzzyDiscreteSet::LastNonZero() const
{
    return last;
}

CFuzzyDiscreteSet* CCompressedFuzzyDiscreteSet::AssignFrom(CFuzzyDiscreteSet* src)
{
    if (src == this)
        return this;
    // The base leaves the full table of src here; keep only its stretch.
    CFuzzyDiscreteSet::AssignFrom(src);
    Compress();
    return this;
}

void CCompressedFuzzyDiscreteSet::TakeDataFrom(CFuzzyDiscreteSet* src)
{
    CFuzzyDiscreteSet::TakeDataFrom(src);
    Compress();
}

void CCompressedFuzzyDiscreteSet::Compress()
{
    // values holds a full table (or none): keep its non-zero stretch.
    const int lo = FirstNonZeroIn(values);
    if (lo < 0) {
        first = total;
        last = -1;
        std::vector<double>().swap(values);
        return;
    }
    const int hi = LastNonZeroIn(values);
    // Example: {0, 0, 3, 5, 0} keeps {3, 5} with first 2 and last 3.
    std::vector<double> stretch(values.begin() + lo, values.begin() + hi + 1);
    values.swap(stretch);
    first = lo;
    last = hi;
}

// The base class's sampling onto a grid lives with the set it makes.
std::unique_ptr<CFuzzyDiscreteSet> CFuzzySet::Discretize(const int* gridCounts) const
{
    // Samples Membership at each grid point in the table's own order, first index fastest, and
    // hands the table to SetValues.
    auto result = std::make_unique<CFuzzyDiscreteSet>(gridCounts, nullptr, *universe);
    const int d = universe->dimension;
    std::vector<double> step(static_cast<std::size_t>(d));
    std::vector<double> x(static_cast<std::size_t>(d));
    std::vector<int> k(static_cast<std::size_t>(d), 0);
    for (int j = 0; j < d; ++j) {
        const CInterval& iv = universe->intervals[static_cast<std::size_t>(j)];
        step[static_cast<std::size_t>(j)] = (iv.high - iv.low) / (gridCounts[j] - 1);
        x[static_cast<std::size_t>(j)] = iv.low;
    }
    std::vector<double> table(static_cast<std::size_t>(result->total));
    for (int i = 0; i < result->total; ++i) {
        table[static_cast<std::size_t>(i)] = Membership(x.data());
        for (int j = 0; j < d; ++j) {
            const std::size_t sj = static_cast<std::size_t>(j);
            const CInterval& iv = universe->intervals[sj];
            k[sj] += 1;
            x[sj] = iv.low + k[sj] * (iv.high - iv.low) / (gridCounts[j] - 1);
            if (x[sj] <= iv.high)
                break;
            // The last point may overshoot by rounding: sample it exactly at
            // the upper bound.
            if (x[sj] < iv.high + step[sj] / 2) {
                x[sj] = iv.high;
                break;
            }
            // Past the last point: wrap to low and carry into the next axis. Over [0, 1] with 3
            // points, k 3 puts x at 1.5, beyond 1.25, so it wraps.
            x[sj] = iv.low;
            k[sj] = 0;
        }
    }
    result->SetValues(table.data());
    return result;
}
