// Vector2Value, Vector3Value, Vector4Value: the values of the vector variables. A fresh
// Vector4Value holds (0, 0, 0, 1), the default of Math::Vector4 (colours are RGBA).
#pragma once

#include "Core/variables/Value.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

namespace Core {

template <class V>
class VectorValue final : public Value {
public:
    const V& getValue() const { return value_; }
    void setValue(const V& value) { value_ = value; }

private:
    V value_;
};

using Vector2Value = VectorValue<Math::Vector2>;
using Vector3Value = VectorValue<Math::Vector3>;
using Vector4Value = VectorValue<Math::Vector4>;

} // namespace Core
