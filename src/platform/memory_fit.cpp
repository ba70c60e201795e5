/*
 * Compares a byte count with physical memory: the page count times the page size.
 */
#include "platform/memory_fit.h"

#include <unistd.h>

bool FitsInMemory(double bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return true; // unknown: leave it to the allocations
    // Multiplied as doubles, so the product cannot overflow a long.
    return bytes <= static_cast<double>(pages) * static_cast<double>(pageSize);
}
