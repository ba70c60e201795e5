// Describing a value runs once for every value of a data table: it must not
// allocate. This executable counts every allocation of the process.

#include "fuzzy/linguistic_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// The sanitizers bring their own allocator, which a replaced operator new
// would bypass in part: count only in plain builds.
#if defined(__SANITIZE_ADDRESS__)
#define LINGMINE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LINGMINE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef LINGMINE_COUNT_ALLOCATIONS
#define LINGMINE_COUNT_ALLOCATIONS 1
#endif

namespace {

long long allocations = 0;

} // namespace

#if LINGMINE_COUNT_ALLOCATIONS
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

TEST(DescribeValueAllocationTest, DescribingAllocatesNothing)
{
    if (!LINGMINE_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under the sanitizers";
    CLinguisticSettings ordinary(0, 100), symmetric(-10, 10);
    CTriangSettings triangles(0, 100);
    ordinary.CopyUserTerms(triangles);
    CLingTerm out;

    const long long before = allocations;
    for (int i = -50; i <= 1050; ++i)
        for (int mode = 0; mode < 3; ++mode) {
            ordinary.DescribeValue(i / 10.0, out, mode);
            ordinary.DescribeValueWithUserTerms(i / 10.0, out, mode);
            symmetric.DescribeValue(i / 50.0 - 11, out, mode);
        }
    EXPECT_EQ(allocations - before, 0);

    // The counter does count: building settings allocates.
    CLinguisticSettings another(0, 1);
    EXPECT_GT(allocations - before, 0);
}

} // namespace
