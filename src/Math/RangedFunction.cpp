#include "Math/RangedFunction.h"

#include "Core/stream/Stream.h"

namespace Math {

void RangedFunction::read(std::istream& in)
{
    Function::read(in);
    min_ = Core::readFloat(in);
    max_ = Core::readFloat(in);
    frequency_ = Core::readFloat(in);
}

void RangedFunction::write(std::ostream& out)
{
    Function::write(out);
    Core::writeFloat(out, min_);
    Core::writeFloat(out, max_);
    Core::writeFloat(out, frequency_);
}

} // namespace Math
