/*
 * Evaluates a float parameter and streams its value between the base fields and the animation
 * part.
 */
#include "Core/variables/FloatVariable.h"

#include "Core/variables/Value.h"

#include <typeinfo>

namespace Core {

void FloatVariable::evaluate(float time, Value* out)
{
    if (envelope_)
        value_ = envelope_->evaluate(time);
    // Kept out of value_, so the function's share does not build up from one evaluation to the
    // next.
    const float result = combine(0, value_, time);
    if (out && typeid(*out) == typeid(FloatValue))
        static_cast<FloatValue*>(out)->setValue(result);
}

void FloatVariable::read(std::istream& in)
{
    Variable::read(in);
    value_ = readFloat(in);
    readAnimation(in);
}

void FloatVariable::write(std::ostream& out)
{
    Variable::write(out);
    writeFloat(out, value_);
    writeAnimation(out);
}

} // namespace Core
