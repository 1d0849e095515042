// SG::SpotLight: a cone of light from the node's world position along its world Z axis,
// with a cutoff (degrees), an exponent and constant, linear and quadratic attenuation.
// Values are stored as given; the renderer hands OpenGL only values in its ranges.
//
// Stream part: the light part, then cutoff, exponent, constant, linear, quadratic (f32).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/light/Light.h"

namespace SG {

class SpotLight : public Light {
public:
    SpotLight() { setAttenuation(1, 0, 0); }

    void setCutoff(float degrees) { cutoff_ = degrees; }
    float getCutoff() const { return cutoff_; }
    void setExponent(float exponent) { exponent_ = exponent; }
    float getExponent() const { return exponent_; }
    // Also sets the bounds: radius 10 × linear while linear > 0, else the light's full reach.
    void setAttenuation(float constant, float linear, float quadratic);
    void getAttenuation(float& constant, float& linear, float& quadratic) const;

    void read(std::istream& in) override; // keeps the bounds the constructor gave
    void write(std::ostream& out) override;

private:
    float cutoff_ = 90;
    float exponent_ = 1;
    float constant_ = 1, linear_ = 0, quadratic_ = 0;
};

using SpotLightCreator = Core::CreatorOf<SpotLight>;

} // namespace SG
