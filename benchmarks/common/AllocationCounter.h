// AllocationCounter: a benchmark program that links AllocationCounter.cpp replaces the
// global operator new, so it can count the heap allocations a frame makes and the bytes
// that operator new holds (the peak among them, for what one step costs at most).
#pragma once

#include <cstddef>

namespace Bench {

size_t allocationCount(); // every operator new of the program so far
size_t heapBytes();       // held by operator new now (usable sizes, so a little above the asked)
size_t peakHeapBytes();   // the most held since the last resetPeakHeapBytes
void resetPeakHeapBytes(); // the peak starts again from what is held now

} // namespace Bench
