/*
 * Limits range and angle in the setters and streams both after the light part.
 */
#include "SG/light/ProjectiveLight.h"

#include "Core/stream/Stream.h"
#include "Math/Scalar.h"

namespace SG {

void ProjectiveLight::setRange(float range)
{
    // A range of -5 is stored as 0.
    range_ = Math::max(range, 0.0f);
}

void ProjectiveLight::setAngle(float degrees)
{
    // An angle of 0 is stored as 1, and 270 as 180.
    angle_ = Math::clamp(degrees, 1.0f, 180.0f);
}

void ProjectiveLight::read(std::istream& in)
{
    Light::read(in);
    range_ = Core::readFloat(in);
    angle_ = Core::readFloat(in);
    checkFields(in);
}

void ProjectiveLight::write(std::ostream& out)
{
    Light::write(out);
    Core::writeFloat(out, range_);
    Core::writeFloat(out, angle_);
}

} // namespace SG
