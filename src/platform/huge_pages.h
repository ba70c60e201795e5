#pragma once

#include <cstddef>

// Advises the whole huge pages inside a block that is not yet written as
// candidates for transparent huge pages: for a large array whose allocator is
// not ours to choose (a std::vector a caller hands in, just reserved).
void AdviseHugePages(const void* block, std::size_t bytes) noexcept;
