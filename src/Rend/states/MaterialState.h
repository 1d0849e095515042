// MaterialState: material colours, or colour material when the colour-material index is
// not 0. Fields in stream order: face (face table index, default GL_FRONT_AND_BACK),
// colour-material mode (default 4 = GL_AMBIENT_AND_DIFFUSE), ambient (0, 0, 0, 1), diffuse
// (0.8, 0.8, 0.8, 1), specular (0, 0, 0, 1), emission (0, 0, 0, 1), shininess (0).
// Enabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/Vector4.h"
#include "Rend/states/State.h"

namespace Rend {

class MaterialState : public State {
public:
    MaterialState() : State(Material) { setEnabled(true); }

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    int32_t getFace() const { return face; }
    void setFace(int32_t index) { face = index; }
    int32_t getColorMaterial() const { return colorMaterial; }
    void setColorMaterial(int32_t index) { colorMaterial = index; }
    const Math::Vector4& getAmbient() const { return ambient; }
    void setAmbient(const Math::Vector4& c) { ambient = c; }
    const Math::Vector4& getDiffuse() const { return diffuse; }
    void setDiffuse(const Math::Vector4& c) { diffuse = c; }
    const Math::Vector4& getSpecular() const { return specular; }
    void setSpecular(const Math::Vector4& c) { specular = c; }
    const Math::Vector4& getEmission() const { return emission; }
    void setEmission(const Math::Vector4& c) { emission = c; }
    float getShininess() const { return shininess; }
    void setShininess(float value) { shininess = value; }

private:
    int32_t face = 2;
    int32_t colorMaterial = 4;
    Math::Vector4 ambient{0, 0, 0, 1};
    Math::Vector4 diffuse{0.8f, 0.8f, 0.8f, 1};
    Math::Vector4 specular{0, 0, 0, 1};
    Math::Vector4 emission{0, 0, 0, 1};
    float shininess = 0;
};

using MaterialStateCreator = Core::CreatorOf<MaterialState>;

} // namespace Rend
