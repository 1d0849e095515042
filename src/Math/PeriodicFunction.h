// PeriodicFunction: the five wave shapes (sine, rising and falling saw tooth, triangle,
// square) that repeat with a frequency, start at a phase and rest at min for the last
// `pause` fraction of every period. Each shape maps the time into the active part of a
// period to a value between min and max: the sine by formula, the others through a small
// envelope of their own.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/Envelope.h"
#include "Math/RangedFunction.h"

#include <cstdint>
#include <initializer_list>

namespace Math {

class PeriodicFunction : public RangedFunction {
public:
    float evaluate(float time) override;
    // Every shape stays between min and max (the pause rests at min): the whole span at any time.
    Core::Range range(float, float) const override { return lerpRange(0, 1); }

    void setPhase(float phase) { phase_ = phase; } // in periods
    float getPhase() const { return phase_; }
    void setPause(float pause) { pause_ = pause < 0.0f ? 0.0f : pause > 1.0f ? 1.0f : pause; }
    float getPause() const { return pause_; }

    // the ranged fields, then phase and pause; stream values are kept as they are
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    // The value at time u into a period of `period` seconds whose first `active`
    // fraction holds the shape (u lies within that part).
    virtual float shape(float u, float active, float period) = 0;

private:
    float phase_ = 0.0f;
    float pause_ = 0.0f;
};

// min at the start of the active part, max in its middle, min again at its end.
class SinusFunction : public PeriodicFunction {
protected:
    float shape(float u, float active, float period) override;
};

// A wave whose shape over one period is a small private envelope of linear or stepped
// keys from 0 s to 1 s, stretched to the current period before each evaluation and read
// at u / active, so the active part spans the whole envelope. Never streamed.
class EnvelopeWave : public PeriodicFunction {
protected:
    EnvelopeWave(std::initializer_list<float> values, int32_t keyShape, int32_t behaviour);

    float waveAt(float u, float active, float period); // the envelope's value, 0 to 1
    float shape(float u, float active, float period) override { return lerp(waveAt(u, active, period)); }

private:
    Envelope wave_;
};

// Rises from min to max.
class SawToothFunction : public EnvelopeWave {
public:
    SawToothFunction() : EnvelopeWave({0, 1}, Envelope::KeyShape::Linear, Envelope::Behaviour::Constant) {}
};

// Falls from max to min.
class InvSawToothFunction : public EnvelopeWave {
public:
    InvSawToothFunction() : EnvelopeWave({1, 0}, Envelope::KeyShape::Linear, Envelope::Behaviour::Constant) {}
};

// Rises to max in the middle, falls back to min.
class TriangleFunction : public EnvelopeWave {
public:
    TriangleFunction() : EnvelopeWave({0, 1, 0}, Envelope::KeyShape::Linear, Envelope::Behaviour::Constant) {}
};

// min in the first half, max from the middle on, min again at the very end.
class QuadFunction : public EnvelopeWave {
public:
    QuadFunction() : EnvelopeWave({0, 1, 0}, Envelope::KeyShape::Stepped, Envelope::Behaviour::Repeat) {}

protected:
    float shape(float u, float active, float period) override
    {
        return waveAt(u, active, period) != 0.0f ? getMax() : getMin();
    }
};

using SinusFunctionCreator = Core::CreatorOf<SinusFunction>;
using SawToothFunctionCreator = Core::CreatorOf<SawToothFunction>;
using InvSawToothFunctionCreator = Core::CreatorOf<InvSawToothFunction>;
using TriangleFunctionCreator = Core::CreatorOf<TriangleFunction>;
using QuadFunctionCreator = Core::CreatorOf<QuadFunction>;

} // namespace Math
