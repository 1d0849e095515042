// SG::Light: the base of the scene's lights (directional, spot, point, projective): a
// drawable scene node with ambient, diffuse and specular RGBA colours that takes its
// place and direction from its world transform. Rend::Renderer::addLight gives it an
// OpenGL light unit. Not registered: streams name one of the kinds.
//
// Stream part: the node part, then ambient, diffuse, specular (4 × f32 each).
#pragma once

#include "Math/Vector4.h"
#include "SG/core/Node.h"

namespace SG {

class Light : public Node {
public:
    Light() { setDrawable(true); }

    void setAmbient(const Math::Vector4& colour) { ambient_ = colour; }
    const Math::Vector4& getAmbient() const { return ambient_; }
    void setDiffuse(const Math::Vector4& colour) { diffuse_ = colour; }
    const Math::Vector4& getDiffuse() const { return diffuse_; }
    void setSpecular(const Math::Vector4& colour) { specular_ = colour; }
    const Math::Vector4& getSpecular() const { return specular_; }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

protected:
    // For the kinds' own fields: throws when the stream ended inside them.
    void checkFields(const std::istream& in) const;

private:
    Math::Vector4 ambient_{0, 0, 0, 1};
    Math::Vector4 diffuse_{0.8f, 0.8f, 0.8f, 1};
    Math::Vector4 specular_{1, 1, 1, 1};
};

// The light's reach for bounds: 10240, far beyond any scene.
constexpr float kLightReach = 10240;

} // namespace SG
