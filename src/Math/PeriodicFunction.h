// PeriodicFunction: the five wave shapes (sine, rising and falling saw tooth, triangle,
// square) that repeat with a frequency, start at a phase and rest at min for the last
// `pause` fraction of every period. Each shape maps its position s in [0, 1] across the
// active part of a period to a value between min and max.
#pragma once

#include "Core/Function.h"

namespace Math {

class PeriodicFunction : public Core::Function {
public:
    float evaluate(float time) override;

    void setMin(float min) { min_ = min; }
    float getMin() const { return min_; }
    void setMax(float max) { max_ = max; }
    float getMax() const { return max_; }
    void setFrequency(float frequency) { frequency_ = frequency > 0.0f ? frequency : 0.001f; }
    float getFrequency() const { return frequency_; }
    void setPhase(float phase) { phase_ = phase; } // in periods
    float getPhase() const { return phase_; }
    void setPause(float pause) { pause_ = pause < 0.0f ? 0.0f : pause > 1.0f ? 1.0f : pause; }
    float getPause() const { return pause_; }

    // combine mode, min, max, frequency, phase, pause; stream values are kept as they are
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    // The value at position s of the active part (0 at its start, 1 at its end).
    virtual float shape(float s) const = 0;
    float lerp(float s) const { return (max_ - min_) * s + min_; }

private:
    float min_ = 0.0f;
    float max_ = 1.0f;
    float phase_ = 0.0f;
    float frequency_ = 1.0f;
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

} // namespace Math
