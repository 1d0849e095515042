#include "AllocationCounter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

size_t allocations = 0;
size_t held = 0;
size_t peak = 0;

} // namespace

size_t Bench::allocationCount()
{
    return allocations;
}

size_t Bench::heapBytes()
{
    return held;
}

size_t Bench::peakHeapBytes()
{
    return peak;
}

void Bench::resetPeakHeapBytes()
{
    peak = held;
}

// Kept out of line: inlined into callers, the free() below would be paired with their
// new-expressions and trip -Wmismatched-new-delete.
__attribute__((noinline)) void* operator new(size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        held += malloc_usable_size(p);
        peak = std::max(peak, held);
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    held -= malloc_usable_size(p);
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept
{
    held -= malloc_usable_size(p);
    std::free(p);
}
