/*
 * Evaluates an int32 parameter by flooring twice, once into the stored value and once after the
 * function, and bounds the result by flooring ranges the same way.
 */
#include "Core/variables/IntegerVariable.h"

#include "Core/variables/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

namespace Core {

void IntegerVariable::evaluate(float time, Value* out)
{
    if (envelope_)
        value_ = floorToInt(envelope_->evaluate(time));
    // With 2 stored and a function adding -0.5, the result 1.5 floors to 1 while value_ stays 2.
    const float result = combine(0, float(value_), time);
    if (out && typeid(*out) == typeid(IntegerValue))
        static_cast<IntegerValue*>(out)->setValue(floorToInt(result));
}

namespace {

// Every floorToInt of a value within r.
Range floored(const Range& r)
{
    if (!r.bounded())
        return Range::unbounded();
    // The clamp mirrors the saturation in floorToInt. Flooring keeps order, so the two floored
    // ends bound everything between them.
    const auto toInt = [](double x) { return std::clamp(std::floor(x), double(INT32_MIN), double(INT32_MAX)); };
    return {toInt(r.lo), toInt(r.hi)};
}

} // namespace

double IntegerVariable::reach(float from, float to) const
{
    const Range value = envelope_ ? floored(envelope_->range(from, to)) : Range::of(value_);
    return floored(functionRange(0, value, from, to)).magnitude();
}

void IntegerVariable::read(std::istream& in)
{
    Variable::read(in);
    value_ = readI32(in);
    readAnimation(in);
}

void IntegerVariable::write(std::ostream& out)
{
    Variable::write(out);
    writeI32(out, value_);
    writeAnimation(out);
}

} // namespace Core
