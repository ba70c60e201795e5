// Throughput of describing data values by their best evaluative expression,
// the step a linguistic run takes once for every value of a data table.

#include "fuzzy/linguistic_settings.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<long long> allocations{0};

std::vector<double> Values(double low, double high, int count)
{
    std::mt19937 random(12345);
    // A little outside the context too, as real columns may reach past it.
    std::uniform_real_distribution<double> spread(low - 0.05 * (high - low),
                                                  high + 0.05 * (high - low));
    std::vector<double> values(static_cast<size_t>(count));
    for (double& v : values)
        v = spread(random);
    return values;
}

void Describe(benchmark::State& state, double low, double high, bool withUserTerms)
{
    const int mode = static_cast<int>(state.range(0));
    CLinguisticSettings settings(low, high);
    if (withUserTerms) {
        CTriangSettings triangles(low, high);
        settings.CopyUserTerms(triangles);
    }
    const std::vector<double> values = Values(low, high, 4096);
    CLingTerm out;
    size_t i = 0;
    const long long allocationsBefore = allocations.load();
    for (auto _ : state) {
        if (withUserTerms)
            settings.DescribeValueWithUserTerms(values[i], out, mode);
        else
            settings.DescribeValue(values[i], out, mode);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & 4095;
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations.load() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

void BM_DescribeValue(benchmark::State& state)
{
    Describe(state, 0, 100, false);
}

void BM_DescribeValueSymmetric(benchmark::State& state)
{
    Describe(state, -10, 10, false);
}

void BM_DescribeValueWithUserTerms(benchmark::State& state)
{
    Describe(state, 0, 100, true);
}

} // namespace

BENCHMARK(BM_DescribeValue)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_DescribeValueSymmetric)->Arg(2);
BENCHMARK(BM_DescribeValueWithUserTerms)->Arg(2);

// Counts every allocation of the process, so the benchmark shows that a
// description allocates nothing.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// GCC sees the replaced new and delete inlined into each other and takes the
// matching malloc/free pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
