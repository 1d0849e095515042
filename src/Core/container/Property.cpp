/*
 * Streams a property as its name followed by its typed value, the base class handling the name.
 * Each read mirrors its write, so a changed order or type must be changed in both or the data
 * after it is misread.
 */
#include "Core/container/Property.h"

#include "Core/stream/Stream.h"

namespace Core {

void Property::read(std::istream& in) { name_ = readString(in); }
void Property::write(std::ostream& out) { writeString(out, name_); }

void IntegerProperty::read(std::istream& in)
{
    Property::read(in);
    value_ = readI32(in);
}

void IntegerProperty::write(std::ostream& out)
{
    Property::write(out);
    writeI32(out, value_);
}

void FloatProperty::read(std::istream& in)
{
    Property::read(in);
    value_ = readFloat(in);
}

void FloatProperty::write(std::ostream& out)
{
    Property::write(out);
    writeFloat(out, value_);
}

void StringProperty::read(std::istream& in)
{
    Property::read(in);
    value_ = readString(in);
}

void StringProperty::write(std::ostream& out)
{
    Property::write(out);
    writeString(out, value_);
}

} // namespace Core
