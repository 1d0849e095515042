// RandomFunction: a new value from the shared fast generator (Math::random) on every
// evaluation, whatever the time. The value is lerp(min, max, 0.5 * r + 1) with r in
// [-1, 1), so it lies in [min + (max - min) / 2, max + (max - min) / 2).
#pragma once

#include "Core/Function.h"

namespace Math {

class RandomFunction : public Core::Function {
public:
    float evaluate(float time) override;

    void setMin(float min) { min_ = min; }
    float getMin() const { return min_; }
    void setMax(float max) { max_ = max; }
    float getMax() const { return max_; }
    void setFrequency(float frequency) { frequency_ = frequency > 0.0f ? frequency : 0.001f; } // streamed only
    float getFrequency() const { return frequency_; }

    // combine mode, min, max, frequency
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    float min_ = 0.0f;
    float max_ = 1.0f;
    float frequency_ = 1.0f;
};

} // namespace Math
