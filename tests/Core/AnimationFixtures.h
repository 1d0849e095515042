// Small animation inputs for the variable tests: an expression function and a linear
// two-key envelope.
#pragma once

#include "Core/variables/Function.h"
#include "Core/Ref.h"
#include "Core/sel/SEL.h"
#include "Math/Envelope.h"

#include <string>

namespace AnimationFixtures {

// An expression function of `text`, combined by `mode`.
inline Core::Ref<Core::Function> constant(const std::string& text, int32_t mode = Core::Function::Add)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(text);
    sel->setCombineMode(mode);
    return sel;
}

// Linear from `from` at 0 s to `to` at 1 s.
inline Core::Ref<Math::Envelope> ramp(float from, float to)
{
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::Envelope::makeLinearKey(from, 0));
    envelope->insertKey(Math::Envelope::makeLinearKey(to, 1));
    return envelope;
}

} // namespace AnimationFixtures
