/*
 * Draws a fresh value from the shared random generator per call, ignoring time.
 */
#include "Math/RandomFunction.h"

#include "Math/Random.h"

namespace Math {

float RandomFunction::evaluate(float)
{
    return lerp(0.5f * random() + 1.0f);
}

void RandomFunction::read(std::istream& in)
{
    RangedFunction::read(in);
    checkRead(in);
}

} // namespace Math
