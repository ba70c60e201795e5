#include "mining/holdout.h"

#include <cmath>
#include <random>

namespace {

// A uniform number below n from the engine's raw output; the standard
// distributions are not the same in every library.
std::uint64_t Below(std::mt19937_64& engine, std::uint64_t n)
{
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t x = engine();
    while (x >= limit)
        x = engine();
    return x % n;
}

} // namespace

std::vector<char> HoldoutRecords(int records, double share, std::uint64_t seed)
{
    const auto n = static_cast<std::size_t>(records);
    const auto held = static_cast<std::size_t>(std::llround(share * records));
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    std::mt19937_64 engine(seed);
    // Only the first `held` places of the shuffle are needed.
    for (std::size_t i = 0; i < held && i + 1 < n; ++i) {
        const std::size_t j = i + static_cast<std::size_t>(Below(engine, n - i));
        std::swap(order[i], order[j]);
    }
    std::vector<char> heldOut(n, 0);
    for (std::size_t i = 0; i < held && i < n; ++i)
        heldOut[static_cast<std::size_t>(order[i])] = 1;
    return heldOut;
}

int RecordsForTest(double level)
{
    for (int n = 1;; ++n) {
        const int k = n / 2;
        const double logChoose =
            std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
        // A level of exactly 1 / C(n, n / 2) is reached too.
        if (-logChoose <= std::log(level) + 1e-12)
            return n;
    }
}
