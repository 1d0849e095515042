// RandomFunction: a new value from the shared fast generator (Math::random) on every
// evaluation, whatever the time. The value is lerp(min, max, 0.5 * r + 1) with r in
// [-1, 1), so it lies in [min + (max - min) / 2, max + (max - min) / 2).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/RangedFunction.h"

namespace Math {

// The frequency is only streamed: it plays no part in the value.
class RandomFunction : public RangedFunction {
public:
    float evaluate(float time) override;
    Core::Range range(float, float) const override { return lerpRange(0.5, 1.5); }

    // the ranged fields and nothing more
    void read(std::istream& in) override;
};

using RandomFunctionCreator = Core::CreatorOf<RandomFunction>;

} // namespace Math
