/*
 * Streams an interval as two floats, start first; a reversed pair is kept as read.
 */
#include "EFX/track/TimeInterval.h"

#include "Core/stream/Stream.h"

namespace EFX {

void TimeInterval::read(std::istream& in)
{
    start_ = Core::readFloat(in);
    end_ = Core::readFloat(in);
}

void TimeInterval::write(std::ostream& out) const
{
    Core::writeFloat(out, start_);
    Core::writeFloat(out, end_);
}

} // namespace EFX
