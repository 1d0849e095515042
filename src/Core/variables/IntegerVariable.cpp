#include "Core/variables/IntegerVariable.h"

#include "Core/variables/Value.h"

#include <typeinfo>

namespace Core {

void IntegerVariable::evaluate(float time, Value* out)
{
    if (envelope_)
        value_ = floorToInt(envelope_->evaluate(time));
    const float result = combine(0, float(value_), time);
    if (out && typeid(*out) == typeid(IntegerValue))
        static_cast<IntegerValue*>(out)->setValue(floorToInt(result));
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
