// SG::PointLight: light from the node's world position in every direction, with constant,
// linear and quadratic attenuation, and an optional flare: a camera-facing quad drawn with
// the flare shader, half-size 1 / linear attenuation (none while linear is not above 0).
// Drawn among the transparent nodes.
//
// Stream part: the light part, then constant, linear, quadratic (f32) and the flare
// shader's name (empty for none; a name the shader library lacks reads as none).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/programs/Shader.h"
#include "SG/light/Light.h"

namespace SG {

class PointLight : public Light {
public:
    PointLight();

    void setAttenuation(float constant, float linear, float quadratic); // bounds untouched
    void getAttenuation(float& constant, float& linear, float& quadratic) const;
    void setShader(const Core::Ref<Rend::Shader>& shader) { shader_ = shader; }
    Core::Ref<Rend::Shader> getShader() const { return shader_; }

    void draw(Rend::Renderer* renderer) override; // the flare, through drawFlare
    // With a flare shader, the flare's quad: one draw, two triangles and at most the whole
    // view (it faces the camera). The attenuation may be animated, so it is not consulted.
    Core::FrameCost frameCost() const override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    float constant_ = 1, linear_ = 0, quadratic_ = 0;
    Core::Ref<Rend::Shader> shader_;
};

using PointLightCreator = Core::CreatorOf<PointLight>;

} // namespace SG
