/*
 * Gives functions their default cost and range, carries a value's interval through the combine
 * mode, and streams that mode.
 */
#include "Core/variables/Function.h"

#include "Core/stream/Stream.h"
#include "Core/stream/TypeName.h"

#include <istream>
#include <stdexcept>
#include <typeinfo>

namespace Core {

FrameCost Function::evaluationCost() const
{
    FrameCost cost;
    cost.updates = 1;
    return cost;
}

Range Function::range(float, float) const
{
    return Range::unbounded();
}

Range Function::combined(const Range& value, float from, float to) const
{
    // The result is computed in float: pushed out by its rounding.
    switch (combineMode_) {
    case Add: return (value + range(from, to)).widened();
    // The ends cross over: value [1, 2] less function [0, 3] gives [1 - 3, 2 - 0] = [-2, 2] before
    // widening.
    case Subtract: return (value - range(from, to)).widened();
    case Multiply: return (value * range(from, to)).widened();
    default: return value;
    }
}

void Function::read(std::istream& in)
{
    // Taken as read; a code outside the three modes leaves the value unchanged in combine and
    // combined alike.
    combineMode_ = readI32(in);
}

void Function::checkRead(std::istream& in) const
{
    if (!in)
        throw std::runtime_error(typeName(typeid(*this)) + ": stream ends inside the function");
}

void Function::write(std::ostream& out)
{
    writeI32(out, combineMode_);
}

} // namespace Core
