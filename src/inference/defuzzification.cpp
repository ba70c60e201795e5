#include "inference/defuzzification.h"

#include <algorithm>

namespace {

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
    for (const DefuzzMethodEntry& entry : DefuzzMethodTable)
        if (entry.function == method)
            return std::string("the defuzzification \"") + entry.name +
                   "\" is not supported (SimpleCenterOfGravity, MeanOfMaxima and "
                   "SimpDefuzzLingExpression are)";
    return "unknown defuzzification";
}

std::optional<double> Defuzzify(DefuzzFunction method, std::span<const double> degrees, double low,
                                double high)
{
    const std::size_t n = degrees.size();
    if (n < 2 || !DefuzzUnsupportedReason(method).empty())
        return std::nullopt;
    const double top = *std::max_element(degrees.begin(), degrees.end());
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

    std::size_t first = n;
    std::size_t last = 0;
    double sum = 0;
    std::size_t count = 0;
    bool neverRises = true;
    bool neverFalls = true;
    for (std::size_t k = 0; k < n; k++) {
        if (k > 0) {
            neverRises = neverRises && degrees[k] <= degrees[k - 1];
            neverFalls = neverFalls && degrees[k] >= degrees[k - 1];
        }
        if (degrees[k] == top) {
            first = std::min(first, k);
            last = k;
            sum += GridPoint(k, n, low, high);
            count++;
        }
    }
    if (method == DefuzzFunction::SimpleDefuzzLingExpression) {
        if (neverRises)
            return GridPoint(last, n, low, high);
        if (neverFalls)
            return GridPoint(first, n, low, high);
    }
    return sum / static_cast<double>(count);
}
