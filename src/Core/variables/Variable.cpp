/*
 * Holds what the kinds of variable share: the owner's rebuild, the default cost and reach, the
 * leading stream fields and the saturating float-to-int conversion.
 */
#include "Core/variables/Variable.h"

#include <limits>

#include "Core/stream/Stream.h"
#include "Core/stream/TypeName.h"

#include <cmath>
#include <istream>
#include <stdexcept>
#include <typeinfo>

namespace Core {

void Variable::notifyOwner()
{
    if (!owner_ || !notify_)
        return;
    // Both calls run before the setter returns, so the new value must be stored before notifyOwner
    // is called.
    owner_->release();
    owner_->init();
}

double Variable::reach(float, float) const
{
    return std::numeric_limits<double>::infinity();
}

FrameCost Variable::evaluationCost() const
{
    FrameCost cost;
    cost.updates = 1;
    return cost;
}

void Variable::read(std::istream& in)
{
    name_ = readString(in);
    description_ = readString(in);
    flag1_ = readByte(in);
    notify_ = readByte(in);
    flag3_ = readByte(in);
}

void Variable::write(std::ostream& out)
{
    writeString(out, name_);
    writeString(out, description_);
    writeByte(out, flag1_);
    writeByte(out, notify_);
    writeByte(out, flag3_);
}

void Variable::checkRead(std::istream& in) const
{
    if (!in)
        throw std::runtime_error(typeName(typeid(*this)) + " \"" + name_ + "\": stream ends inside the variable");
}

int32_t floorToInt(float x)
{
    const float f = std::floor(x);
    // Only NaN differs from itself. It has to leave here: both comparisons below are false for it,
    // and casting it is undefined.
    if (!(f == f))
        return 0;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    // 2147483647 has no exact float, so the test uses 2^31; the next float below, 2147483520,
    // still casts.
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(f);
}

} // namespace Core
