/*
 * Keeps a point light's attenuation and optional flare shader, streams both after the light part,
 * and leaves drawing the flare to the renderer.
 */
#include "SG/light/PointLight.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"

namespace SG {

PointLight::PointLight()
{
    setTransparent();
    setBoundingSphere({{0, 0, 0}, kLightReach});
}

void PointLight::setAttenuation(float constant, float linear, float quadratic)
{
    constant_ = constant;
    linear_ = linear;
    quadratic_ = quadratic;
}

void PointLight::getAttenuation(float& constant, float& linear, float& quadratic) const
{
    constant = constant_;
    linear = linear_;
    quadratic = quadratic_;
}

Core::FrameCost PointLight::frameCost() const
{
    Core::FrameCost cost;
    if (!shader_)
        return cost;
    // The camera-facing quad is two triangles in a single draw.
    cost.triangles = 2;
    cost.draws = 1; // its fill depends on the eye: counted where the flare is drawn
    return cost;
}

void PointLight::draw(Rend::Renderer* renderer)
{
    if (renderer)
        renderer->drawFlare(this);
}

void PointLight::read(std::istream& in)
{
    Light::read(in);
    // Same order as write: the fields carry no tags, so a swap on one side alone would mix up the
    // factors.
    constant_ = Core::readFloat(in);
    linear_ = Core::readFloat(in);
    quadratic_ = Core::readFloat(in);
    const std::string shaderName = Core::readString(in);
    checkFields(in);
    // Looked up after checkFields, so a stream that ended early throws with the previous shader
    // still in place.
    shader_ = Rend::ShaderLibrary::instance().findShader(shaderName);
}

void PointLight::write(std::ostream& out)
{
    Light::write(out);
    Core::writeFloat(out, constant_);
    Core::writeFloat(out, linear_);
    Core::writeFloat(out, quadratic_);
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
}

} // namespace SG
