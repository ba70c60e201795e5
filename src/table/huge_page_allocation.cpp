// Large blocks of memory are advised to the kernel as candidates for
// transparent huge pages.
//
// The big arrays of a run (the text of the data, the table, the rule base
// columns, the counting scratch) are written right after they are allocated.
// Faulting them in 4 KB page by page is a large share of a run's time, above
// all on virtual machines; 2 MB pages take a fraction of it. Small blocks are
// left as they are: a huge page would mostly hold bytes nobody uses.
//
// This replaces the global allocation functions of the program (blocks come
// from malloc and go back to free as before); sanitizer builds keep their
// own.

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* Allocate(std::size_t size)
{
    if (size < kHugePage)
        return std::malloc(size == 0 ? 1 : size);
    // A block of a huge page or more starts on a huge page boundary and ends
    // on one, so that all of it can be faulted in huge pages (an index
    // column of a million records is just under two of them). The advice is
    // a hint: its failure changes nothing but the speed.
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    if (rounded < size)
        return nullptr;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block != nullptr)
        ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

} // namespace

void* operator new(std::size_t size)
{
    for (;;) {
        if (void* block = Allocate(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
