#include "Math/PeriodicFunction.h"

#include "Core/stream/Stream.h"

#include <cmath>

namespace Math {

float PeriodicFunction::evaluate(float time)
{
    // A frequency of 0 or below (possible only from a stream) gets the setter's floor.
    const float frequency = getFrequency();
    const float period = 1.0f / (frequency > 0.0f ? frequency : 0.001f);
    const float active = 1.0f - pause_;
    if (!(active > 0.0f)) // a pause of 1 or more rests the whole period
        return getMin();

    // Bring the time into [0, period]; negative times count back from the period's end.
    const float x = phase_ * period + time;
    float u = x;
    if (x > period)
        u = x - period * std::floor(x / period);
    else if (x < 0.0f)
        u = x + period * std::floor((period - x) / period);

    if (u > active * period)
        return getMin();
    return shape(u, active, period);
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

float SinusFunction::shape(float u, float active, float period)
{
    const float s = u / (active * period);
    return lerp((std::sin(s * 6.2831855f - 3.1415927f / 2) + 1.0f) * 0.5f);
}

EnvelopeWave::EnvelopeWave(std::initializer_list<float> values, int32_t keyShape, int32_t behaviour)
{
    const float step = 1.0f / float(values.size() - 1);
    float time = 0.0f;
    for (float value : values) {
        wave_.insertKey(Envelope::makeKey(keyShape, value, time, 0, 0, 0, 0, 0, 0, 0));
        time += step;
    }
    wave_.setBehaviours(behaviour, behaviour);
}

float EnvelopeWave::waveAt(float u, float active, float period)
{
    wave_.setKeyTime(wave_.lastKey(), period);
    if (wave_.getCount() == 3)
        wave_.setKeyTime(wave_.keyAt(2), period / 2);
    return wave_.evaluate(u / active);
}

} // namespace Math
