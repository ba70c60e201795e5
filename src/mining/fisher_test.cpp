#include "mining/fisher_test.h"

#include <algorithm>
#include <cmath>

namespace {

long double LogChoose(long long n, long long k)
{
    return std::lgammal(static_cast<long double>(n) + 1) -
           std::lgammal(static_cast<long double>(k) + 1) -
           std::lgammal(static_cast<long double>(n - k) + 1);
}

// Terms below this share of the sum no longer change it.
constexpr long double kNegligible = 1e-22L;

// The tail as a logarithm. Summing the side of the mode away from the
// mode keeps the sum short (its terms fall off geometrically); the upper
// tail is then one minus the lower one, which is at least about a third.
long double LogUpperTail(long long a, long long b, long long c, long long d)
{
    const long long n = a + b + c + d;
    const long long row = a + b;    // draws: records with the condition
    const long long col = a + c;    // successes: records with the succedent
    const long long rest = n - col; // failures
    const long long low = std::max(0LL, row - rest);
    const long long high = std::min(row, col);
    if (n == 0 || a <= low)
        return 0.0L;
    if (a > high)
        return -INFINITY;
    // P(X = k) of the hypergeometric law.
    auto logTerm = [&](long long k) {
        return LogChoose(col, k) + LogChoose(rest, row - k) - LogChoose(n, row);
    };
    const long long mode = static_cast<long long>((static_cast<long double>(row) + 1) *
                                                  (static_cast<long double>(col) + 1) /
                                                  (static_cast<long double>(n) + 2));
    if (a > mode) {
        // Terms relative to the first: P(k + 1) / P(k).
        long double sum = 1.0L;
        long double term = 1.0L;
        for (long long k = a; k < high; ++k) {
            term *=
                static_cast<long double>(col - k) * static_cast<long double>(row - k) /
                (static_cast<long double>(k + 1) * static_cast<long double>(rest - row + k + 1));
            sum += term;
            if (term < sum * kNegligible)
                break;
        }
        return logTerm(a) + std::log(sum);
    }
    // The lower tail P(X <= a - 1), by P(k - 1) / P(k).
    long double sum = 1.0L;
    long double term = 1.0L;
    for (long long k = a - 1; k > low; --k) {
        term *= static_cast<long double>(k) * static_cast<long double>(rest - row + k) /
                (static_cast<long double>(col - k + 1) * static_cast<long double>(row - k + 1));
        sum += term;
        if (term < sum * kNegligible)
            break;
    }
    const long double lower = std::exp(logTerm(a - 1)) * sum;
    return std::log(std::clamp(1.0L - lower, 0.0L, 1.0L));
}

} // namespace

double FisherGreater(long long a, long long b, long long c, long long d)
{
    return static_cast<double>(std::exp(LogUpperTail(a, b, c, d)));
}

double FisherGreaterLog10(long long a, long long b, long long c, long long d)
{
    return static_cast<double>(LogUpperTail(a, b, c, d) / std::log(10.0L));
}
