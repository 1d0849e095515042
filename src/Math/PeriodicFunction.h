// PeriodicFunction: the five wave shapes (sine, rising and falling saw tooth, triangle,
// square) that repeat with a frequency, start at a phase and rest at min for the last
// `pause` fraction of every period. Each shape maps its position s in [0, 1] across the
// active part of a period to a value between min and max.
#pragma once

#include "Core/ClassRegistry.h"
#include "Math/RangedFunction.h"

namespace Math {

class PeriodicFunction : public RangedFunction {
public:
    float evaluate(float time) override;

    void setPhase(float phase) { phase_ = phase; } // in periods
    float getPhase() const { return phase_; }
    void setPause(float pause) { pause_ = pause < 0.0f ? 0.0f : pause > 1.0f ? 1.0f : pause; }
    float getPause() const { return pause_; }

    // the ranged fields, then phase and pause; stream values are kept as they are
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    // The value at position s of the active part (0 at its start, 1 at its end).
    virtual float shape(float s) const = 0;

private:
    float phase_ = 0.0f;
    float pause_ = 0.0f;
};

// min at the start of the active part, max in its middle, min again at its end.
class SinusFunction : public PeriodicFunction {
protected:
    float shape(float s) const override;
};

// Rises from min to max.
class SawToothFunction : public PeriodicFunction {
protected:
    float shape(float s) const override { return lerp(s); }
};

// Falls from max to min.
class InvSawToothFunction : public PeriodicFunction {
protected:
    float shape(float s) const override { return lerp(1.0f - s); }
};

// Rises to max in the middle, falls back to min.
class TriangleFunction : public PeriodicFunction {
protected:
    float shape(float s) const override { return lerp(s <= 0.5f ? 2.0f * s : 2.0f - 2.0f * s); }
};

// min in the first half, max from the middle on, min again at the very end.
class QuadFunction : public PeriodicFunction {
protected:
    float shape(float s) const override { return s >= 0.5f && s < 1.0f ? getMax() : getMin(); }
};

using SinusFunctionCreator = Core::CreatorOf<SinusFunction>;
using SawToothFunctionCreator = Core::CreatorOf<SawToothFunction>;
using InvSawToothFunctionCreator = Core::CreatorOf<InvSawToothFunction>;
using TriangleFunctionCreator = Core::CreatorOf<TriangleFunction>;
using QuadFunctionCreator = Core::CreatorOf<QuadFunction>;

} // namespace Math
