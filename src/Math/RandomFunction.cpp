#include "Math/RandomFunction.h"

#include "Core/Stream.h"
#include "Math/Random.h"

namespace Math {

float RandomFunction::evaluate(float)
{
    const float s = 0.5f * random() + 1.0f;
    return (max_ - min_) * s + min_;
}

void RandomFunction::read(std::istream& in)
{
    Function::read(in);
    min_ = Core::readFloat(in);
    max_ = Core::readFloat(in);
    frequency_ = Core::readFloat(in);
    checkRead(in);
}

void RandomFunction::write(std::ostream& out)
{
    Function::write(out);
    Core::writeFloat(out, min_);
    Core::writeFloat(out, max_);
    Core::writeFloat(out, frequency_);
}

} // namespace Math
