// What every effect test may share: parameter setters by key, the names of table cases, and
// small RGBA pictures made from a pixel function (RGBAImage.h). Needs no GL.
#pragma once

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/RGBAImage.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace EffectTesting
