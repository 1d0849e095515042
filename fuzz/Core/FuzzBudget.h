// FuzzBudget: the frame budget every fuzz target runs at, a tenth of the player's, so that
// an input at the budget stays far inside a target's timeout under the sanitizers and
// coverage. Called first in each LLVMFuzzerInitialize, before any seed is made: seeds "just
// over the budget" are counted against the scaled figures.
#pragma once

#include "Core/budget/FrameBudget.h"

namespace FuzzBudget {

constexpr double kScale = 0.1;

inline void apply()
{
    Core::FrameBudget::setScale(kScale);
}

} // namespace FuzzBudget
