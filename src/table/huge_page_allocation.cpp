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

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Blocks from this size on hold at least one whole huge page.
constexpr std::size_t kAdviseFrom = std::size_t{4} << 20;

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr && size >= kAdviseFrom) {
        // Only the whole huge pages inside the block; the advice is a hint,
        // its failure changes nothing but the speed.
        const auto first = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t end = (first + size) & ~(kHugePage - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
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
