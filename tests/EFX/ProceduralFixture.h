// ProceduralFixture: what the procedural-effect tests share: parameter setters by key, a
// small image texture in the texture library (no GL needed until it is bound), a function
// of time for parameters that should change after init, and effects made by class.
#pragma once

#include "Core/FloatVariable.h"
#include "Core/Function.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VariableMap.h"
#include "Core/VectorVariable.h"
#include "EFX/Effect.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/TextureImage.h"
#include "Rend/TextureLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace ProceduralTest {

template <class V, class T>
void set(Core::VariableMap& effect, const char* key, const T& value)
{
    Core::Ref<V> variable = Core::refCast<V>(effect.findVariable(key));
    if (!variable)
        throw std::logic_error(std::string("no parameter ") + key + " of that kind");
    variable->setValue(value);
}
inline void setString(Core::VariableMap& e, const char* key, const std::string& v) { set<Core::StringVariable>(e, key, v); }
inline void setFloat(Core::VariableMap& e, const char* key, float v) { set<Core::FloatVariable>(e, key, v); }
inline void setInt(Core::VariableMap& e, const char* key, int32_t v) { set<Core::IntegerVariable>(e, key, v); }
inline void setVec2(Core::VariableMap& e, const char* key, float x, float y)
{
    set<Core::Vector2Variable>(e, key, Math::Vector2(x, y));
}
inline void setVec4(Core::VariableMap& e, const char* key, float x, float y, float z, float w)
{
    set<Core::Vector4Variable>(e, key, Math::Vector4(x, y, z, w));
}

// Adds `slope * time` to whatever it animates: a parameter that differs after time 0.
class GrowingFunction : public Core::Function {
public:
    explicit GrowingFunction(float slope) : slope_(slope) {}
    float evaluate(float time) override { return slope_ * time; }

private:
    float slope_;
};

using RGBA = std::array<uint8_t, 4>;

// An RGBA image texture named `name` (row 0 at the top), nearest filtering, in the library.
inline Core::Ref<Rend::TextureImage> addTexture(const std::string& name, int width, int height,
                                                const std::function<RGBA(int x, int y)>& texel)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(width, height, Img::RGBA);
    image->setName(name);
    uint8_t* data = image->getData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RGBA p = texel(x, y);
            for (int c = 0; c < 4; ++c)
                data[4 * (size_t(y) * size_t(width) + size_t(x)) + size_t(c)] = p[size_t(c)];
        }
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setFilter(0);
    texture->setImage(image);
    Rend::TextureLibrary::instance().addTexture(texture);
    return texture;
}

// Texel (s, t) holds red s and green t: a picture that shows the texture coordinate.
inline Core::Ref<Rend::TextureImage> addCoordinateTexture(const std::string& name, int width, int height)
{
    return addTexture(name, width, height, [](int x, int y) { return RGBA{uint8_t(x), uint8_t(y), 0, 255}; });
}

// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

template <class E>
Core::Ref<EFX::Effect> makeEffect()
{
    return Core::Ref<EFX::Effect>(new E);
}

} // namespace ProceduralTest
