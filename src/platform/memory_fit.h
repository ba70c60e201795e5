#pragma once

// Whether that many bytes fit in the machine's memory. Beyond it allocations
// may all succeed and the process be killed when it touches them, so work of
// that size is refused at once. True when the size of the memory is unknown.
bool FitsInMemory(double bytes);
