// SELRange: every value a compiled SEL program can give at the times [from, to], by interval
// arithmetic over its code. Each operator maps the intervals of its operands to one that
// holds every result (float rounding and overflow included); an if whose condition is
// surely zero or surely not follows one branch, any other both. Where an operation may give
// NaN, or the code is not of the shape the compiler emits, the result is unbounded.
// Load-time only; linear in the code's length.
#pragma once

#include "Core/sel/SELProgram.h"
#include "Core/variables/Range.h"

#include <vector>

namespace Core {

class SELRange {
public:
    static Range of(const std::vector<SELProgram::Instruction>& code, float from, float to);
};

} // namespace Core
