// AllocationCounter: a benchmark program that links AllocationCounter.cpp replaces the
// global operator new, so it can count the heap allocations a frame makes.
#pragma once

#include <cstddef>

namespace Bench {

size_t allocationCount(); // every operator new of the program so far

} // namespace Bench
