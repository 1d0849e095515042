/*
 * Copies the stored string out on evaluation, charges for that copy by length, and streams the
 * string after the base fields.
 */
#include "Core/variables/StringVariable.h"

#include "Core/stream/Stream.h"
#include "Core/variables/Value.h"

#include <cmath>
#include <typeinfo>

namespace Core {

FrameCost StringVariable::evaluationCost() const
{
    FrameCost cost = Variable::evaluationCost();
    // A 63-byte string adds 0 to the base update; a 130-byte string adds floor(130 / 64) = 2, for
    // 3 in total.
    cost.updates += std::floor(double(value_.size()) / kBytesPerUpdate); // a short copy is part of the one
    return cost;
}

void StringVariable::evaluate(float, Value* out)
{
    if (out && typeid(*out) == typeid(StringValue))
        static_cast<StringValue*>(out)->setValue(value_);
}

void StringVariable::read(std::istream& in)
{
    Variable::read(in);
    value_ = readString(in);
    checkRead(in);
}

void StringVariable::write(std::ostream& out)
{
    Variable::write(out);
    writeString(out, value_);
}

} // namespace Core
