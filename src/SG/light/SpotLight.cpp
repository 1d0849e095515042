/*
 * Stores a spot light's cone and attenuation, streams them after the light part, and derives the
 * bounding radius whenever the attenuation is set.
 */
#include "SG/light/SpotLight.h"

#include "Core/stream/Stream.h"

namespace SG {

void SpotLight::setAttenuation(float constant, float linear, float quadratic)
{
    constant_ = constant;
    linear_ = linear;
    quadratic_ = quadratic;
    // Linear 0.5 gives radius 5; 0 or below gives kLightReach.
    setBoundingSphere({{0, 0, 0}, linear > 0 ? 10 * linear : kLightReach});
}

void SpotLight::getAttenuation(float& constant, float& linear, float& quadratic) const
{
    constant = constant_;
    linear = linear_;
    quadratic = quadratic_;
}

void SpotLight::read(std::istream& in)
{
    Light::read(in);
    cutoff_ = Core::readFloat(in);
    exponent_ = Core::readFloat(in);
    // Assigned directly, not through setAttenuation, which would also replace the bounding sphere.
    constant_ = Core::readFloat(in);
    linear_ = Core::readFloat(in);
    quadratic_ = Core::readFloat(in);
    checkFields(in);
}

void SpotLight::write(std::ostream& out)
{
    Light::write(out);
    Core::writeFloat(out, cutoff_);
    Core::writeFloat(out, exponent_);
    Core::writeFloat(out, constant_);
    Core::writeFloat(out, linear_);
    Core::writeFloat(out, quadratic_);
}

} // namespace SG
