// ScreenPlacement: the virtual screen the 2D effects draw on (640 x 480 units, origin at
// the top left, y downward, stretched over whatever viewport is current) and the
// placement of a shape on it by position, pivot point, rotation and scale.
#pragma once

#include "EFX/draw/OrthoScope.h"
#include "Math/Vector2.h"

namespace EFX {

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;

// The virtual screen as projection, with an identity model-view.
class ScreenScope : public OrthoScope {
public:
    ScreenScope() : OrthoScope(0, kScreenWidth, kScreenHeight, 0) {}
};

// Multiplies the model-view so that a point v (relative to the shape's centre) lands at
// position + pivot + R(angleDeg) * S(scale) * (v - pivot). Positive angles turn clockwise
// on screen, because y grows downward.
void placeOnScreen(const Math::Vector2& position, const Math::Vector2& pivot, const Math::Vector2& scale,
                   float angleDeg);

} // namespace EFX
