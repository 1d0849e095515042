#include "Math/PeriodicFunction.h"

#include "Core/Stream.h"

#include <cmath>

namespace Math {

float PeriodicFunction::evaluate(float time)
{
    // A frequency of 0 or below (possible only from a stream) gets the setter's floor.
    const float frequency = getFrequency();
    const float period = 1.0f / (frequency > 0.0f ? frequency : 0.001f);
    const float active = (1.0f - pause_) * period;
    if (!(active > 0.0f)) // a pause of 1 or more rests the whole period
        return getMin();

    // Bring the time into [0, period]; negative times count back from the period's end.
    const float x = phase_ * period + time;
    float u = x;
    if (x > period)
        u = x - period * std::floor(x / period);
    else if (x < 0.0f)
        u = x + period * std::floor((period - x) / period);

    if (u > active)
        return getMin();
    return shape(u / active);
}

void PeriodicFunction::read(std::istream& in)
{
    RangedFunction::read(in);
    phase_ = Core::readFloat(in);
    pause_ = Core::readFloat(in);
    checkRead(in);
}

void PeriodicFunction::write(std::ostream& out)
{
    RangedFunction::write(out);
    Core::writeFloat(out, phase_);
    Core::writeFloat(out, pause_);
}

float SinusFunction::shape(float s) const
{
    return lerp((std::sin(s * 6.2831855f - 3.1415927f / 2) + 1.0f) * 0.5f);
}

} // namespace Math
