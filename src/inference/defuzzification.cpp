/*
 * Turns membership degrees sampled on an even grid into one crisp value. ShapeOf makes one pass
 * for the least and greatest degree and whether they ever rise or fall. Defuzzify computes that
 * shape and hands it to DefuzzifyShaped, which callers that already know the shape call directly;
 * DefuzzUnsupportedReason gates both.
 */
#include "inference/defuzzification.h"

#include <algorithm>
#include <cstring>

namespace {

// Point k of n evenly spaced points from low to high; n must be at least 2. With low 0, high 10
// and n 5, point 2 is 5.
double GridPoint(std::size_t k, std::size_t n, double low, double high)
{
    return low + static_cast<double>(k) * (high - low) / static_cast<double>(n - 1);
}

} // namespace

std::string DefuzzUnsupportedReason(DefuzzFunction method)
{
    switch (method) {
    case DefuzzFunction::SimpleCenterOfGravity:
    case DefuzzFunction::MeanOfMaxima:
    case DefuzzFunction::SimpleDefuzzLingExpression:
        return {};
    case DefuzzFunction::ModifiedCenterOfGravity:
    case DefuzzFunction::DefuzzLingExpression:
    case DefuzzFunction::SmoothDefuzzLingExpression:
        break;
    }
    // Unsupported methods are named from the method table; a value found in neither list is
    // unknown.
    for (const DefuzzMethodEntry& entry : DefuzzMethodTable)
        if (entry.function == method)
            return std::string("the defuzzification \"") + entry.name +
                   "\" is not supported (SimpleCenterOfGravity, MeanOfMaxima and "
                   "SimpDefuzzLingExpression are)";
    return "unknown defuzzification";
}

DegreeShape ShapeOf(std::span<const double> degrees)
{
    DegreeShape shape;
    const std::size_t n = degrees.size();
    // No degrees: the default shape, 0 and 0, counted as neither rising nor falling.
    if (n == 0)
        return shape;
    // Two lanes at a time (the compiler's vector extension, no
    // instruction-set intrinsics); the least, the greatest and the steps'
    // extremes are exact in any order. A step rises exactly when x - before
    // > 0: the difference of distinct doubles is never 0.
    using Lanes = double __attribute__((vector_size(16)));
    const double* x = degrees.data();
    Lanes low = {x[0], x[0]};
    Lanes high = low;
    // Steps start at 0, so rise ends above 0 only if some step rises, and fall below 0 only if
    // some step falls.
    Lanes stepLow = {0, 0};
    Lanes stepHigh = stepLow;
    std::size_t k = 1;
    for (; k + 2 <= n; k += 2) {
        Lanes now;
        Lanes before;
        std::memcpy(&now, x + k, sizeof now);
        std::memcpy(&before, x + k - 1, sizeof before);
        const Lanes step = now - before;
        low = now < low ? now : low;
        high = high < now ? now : high;
        stepLow = step < stepLow ? step : stepLow;
        stepHigh = stepHigh < step ? step : stepHigh;
    }
    double least = low[0];
    double greatest = high[0];
    double fall = stepLow[0];
    double rise = stepHigh[0];
    for (int lane = 1; lane < 2; lane++) {
        least = low[lane] < least ? low[lane] : least;
        greatest = greatest < high[lane] ? high[lane] : greatest;
        fall = stepLow[lane] < fall ? stepLow[lane] : fall;
        rise = rise < stepHigh[lane] ? stepHigh[lane] : rise;
    }
    // An odd remainder is taken one degree at a time. Degrees 0, 0.5, 1, 0.5 give lane steps 0.5
    // and 0.5 and then -0.5 here, so both flags end false.
    for (; k < n; k++) {
        const double step = x[k] - x[k - 1];
        least = x[k] < least ? x[k] : least;
        greatest = greatest < x[k] ? x[k] : greatest;
        fall = step < fall ? step : fall;
        rise = rise < step ? step : rise;
    }
    shape.low = least;
    shape.high = greatest;
    shape.neverRises = !(rise > 0);
    shape.neverFalls = !(fall < 0);
    return shape;
}

std::optional<double> Defuzzify(DefuzzFunction method, std::span<const double> degrees, double low,
                                double high)
{
    if (degrees.size() < 2 || !DefuzzUnsupportedReason(method).empty())
        return std::nullopt;
    return DefuzzifyShaped(method, degrees, ShapeOf(degrees), low, high);
}

std::optional<double> DefuzzifyShaped(DefuzzFunction method, std::span<const double> degrees,
                                      const DegreeShape& shape, double low, double high)
{
    const std::size_t n = degrees.size();
    const double top = shape.high;
    // A greatest degree not above 0, NaN included, gives no value.
    if (!(top > 0))
        return std::nullopt;

    if (method == DefuzzFunction::SimpleCenterOfGravity) {
        double weighted = 0;
        double total = 0;
        for (std::size_t k = 0; k < n; k++) {
            weighted += GridPoint(k, n, low, high) * degrees[k];
            total += degrees[k];
        }
        return weighted / total;
    }

    if (method == DefuzzFunction::SimpleDefuzzLingExpression) {
        // The scans stop only at a degree equal to top, so top must be one of these degrees.
        // Degrees 1, 1, 0.5, 0 give point 1; a constant set takes this branch and gives high.
        if (shape.neverRises) {
            std::size_t last = n - 1;
            while (degrees[last] != top)
                last--;
            return GridPoint(last, n, low, high);
        }
        if (shape.neverFalls) {
            std::size_t first = 0;
            while (degrees[first] != top)
                first++;
            return GridPoint(first, n, low, high);
        }
    }
    // MeanOfMaxima, and the linguistic method on degrees that both rise and fall: over [0, 4],
    // degrees 0, 1, 0, 1, 0 have maxima at 1 and 3 and give 2.
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; k++)
        if (degrees[k] == top) {
            sum += GridPoint(k, n, low, high);
            count++;
        }
    return sum / static_cast<double>(count);
}
