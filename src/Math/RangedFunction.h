// RangedFunction: the fields the periodic and random functions share, a value range
// (min, max) and a frequency, with their stream form. Evaluates nothing itself.
#pragma once

#include "Core/variables/Function.h"

namespace Math {

class RangedFunction : public Core::Function {
public:
    void setMin(float min) { min_ = min; }
    float getMin() const { return min_; }
    void setMax(float max) { max_ = max; }
    float getMax() const { return max_; }
    void setFrequency(float frequency) { frequency_ = frequency > 0.0f ? frequency : 0.001f; }
    float getFrequency() const { return frequency_; }

    // combine mode, min, max, frequency; stream values are kept as they are. A derived
    // class reads its own fields after these, then calls checkRead.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    // The point a share s of the way from min to max.
    float lerp(float s) const { return (max_ - min_) * s + min_; }
    // Every lerp(s) for s in [s0, s1]: unbounded when max - min overflows a float (the
    // lerp is then infinite or NaN).
    Core::Range lerpRange(double s0, double s1) const;

private:
    float min_ = 0.0f;
    float max_ = 1.0f;
    float frequency_ = 1.0f;
};

} // namespace Math
