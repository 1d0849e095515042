#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

size_t allocations = 0;

} // namespace

size_t Bench::allocationCount()
{
    return allocations;
}

// Kept out of line: inlined into callers, the free() below would be paired with their
// new-expressions and trip -Wmismatched-new-delete.
__attribute__((noinline)) void* operator new(size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
