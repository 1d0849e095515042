/*
 * Streams a function's own state, a single 32-bit value, the same way in both directions.
 */
#include "Core/Function.h"

#include "Core/Stream.h"

namespace Core {

void Function::read(std::istream& in)
{
    combineMode_ = readI32(in);
}

void Function::write(std::ostream& out)
{
    writeI32(out, combineMode_);
}

} // namespace Core
