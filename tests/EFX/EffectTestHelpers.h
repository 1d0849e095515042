// What every effect test may share: parameter setters by key, the names of table cases, and
// small RGBA pictures made from a pixel function. Needs no GL.
#pragma once

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VariableMap.h"
#include "Core/VectorVariable.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace EffectTesting {

// Sets the variable of the key, as the kind the effect declared; throws std::logic_error
// when the effect has no parameter of that kind under the key.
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

// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

using RGBA = std::array<uint8_t, 4>;

// An RGBA image named `name`, each pixel (row 0 at the top) from `pixel`.
inline Core::Ref<Img::Image2D> rgbaImage(const std::string& name, int width, int height,
                                         const std::function<RGBA(int x, int y)>& pixel)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(width, height, Img::RGBA);
    image->setName(name);
    uint8_t* data = image->getData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RGBA p = pixel(x, y);
            for (size_t c = 0; c < 4; ++c)
                data[4 * (size_t(y) * size_t(width) + size_t(x)) + c] = p[c];
        }
    return image;
}

} // namespace EffectTesting
