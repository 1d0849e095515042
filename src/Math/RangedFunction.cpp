/*
 * Bounds the interpolation over an interval of shares and streams the shared fields; read and
 * write must keep the same field order, the base class's part first.
 */
#include "Math/RangedFunction.h"

#include "Core/stream/Stream.h"

#include <cmath>

namespace Math {

Core::Range RangedFunction::lerpRange(double s0, double s1) const
{
    const float width = max_ - min_;
    if (!std::isfinite(width) || !std::isfinite(min_))
        return Core::Range::unbounded();
    // Computed in double before widening: min 2, max 4 and shares 0.5 to 1.5 give 3 to 5.
    return Core::Range::between(double(width) * s0 + min_, double(width) * s1 + min_).widened();
}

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
