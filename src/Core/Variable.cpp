/*
 * Streams a variable's texts and flags in one fixed order, restarts its owner after a change, and
 * floors floats to integers without overflow.
 */
#include "Core/Variable.h"

#include "Core/Stream.h"

#include <cmath>

namespace Core {

void Variable::notifyOwner()
{
    if (!owner_ || !notify_)
        return;
    // Release must come first, or init would build over what the owner still holds.
    owner_->release();
    owner_->init();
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

int32_t floorToInt(float x)
{
    const float f = std::floor(x);
    // Only NaN differs from itself; it gives 0.
    if (!(f == f))
        return 0;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    // 2^31 is exact as a float but one past INT32_MAX, so converting it would be undefined.
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(f);
}

} // namespace Core
