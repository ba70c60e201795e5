#pragma once

// Memory for the large arrays of a run: the text of a data file, the table,
// the label codes and index columns of a rule base, the sort entries of the
// counting.
//
// Those arrays are written right after they are allocated. Faulting them in
// 4 KB page by page is a large share of a run's time, above all on virtual
// machines; 2 MB pages take a fraction of it. A block of a huge page or more
// therefore starts and ends on a huge page boundary and is advised to the
// kernel as a candidate for transparent huge pages; a smaller one is a plain
// malloc block (a huge page would mostly hold bytes nobody uses). Only the
// arrays that ask for it are placed so: the process keeps the allocator it
// was given (the system's, a preloaded one, a sanitizer's).

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// A block of at least `bytes` bytes (1 for 0), aligned for any fundamental
// type; std::bad_alloc when there is none. Freed by FreeLarge.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block) noexcept;

// A standard allocator drawing on AllocateLarge; every instance is equal.
template <class T> class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t) noexcept { FreeLarge(block); }

    template <class U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

// LargeAllocator whose resize leaves new elements unset (value-taking
// construction still sets them), for arrays the caller overwrites in full: a
// large table is then touched once, not twice.
template <class T> class UnsetLargeAllocator : public LargeAllocator<T> {
public:
    template <class U> struct rebind {
        using other = UnsetLargeAllocator<U>;
    };

    UnsetLargeAllocator() = default;
    template <class U> UnsetLargeAllocator(const UnsetLargeAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept(noexcept(U()))
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;
template <class T> using UnsetLargeVector = std::vector<T, UnsetLargeAllocator<T>>;

struct LargeDeleter {
    void operator()(void* block) const noexcept { FreeLarge(block); }
};

// A byte buffer from AllocateLarge: the text of a whole file.
using LargeBuffer = std::unique_ptr<char[], LargeDeleter>;

// An unset buffer of `bytes` bytes; std::bad_alloc when there is none.
inline LargeBuffer AllocateLargeBuffer(std::size_t bytes)
{
    return LargeBuffer(static_cast<char*>(AllocateLarge(bytes)));
}
