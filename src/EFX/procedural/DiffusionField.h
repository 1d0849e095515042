// DiffusionField: the ten fields of the diffusion effect: where the texture coordinate of
// grid point (i, j) of an R x R grid goes, from its undisplaced value (i / R, j / R).
// Pure arithmetic in single precision; no GL, no state.
#pragma once

#include "Math/Vector2.h"

#include <cstdint>

namespace EFX {

// The fields, by the value of the diffusion effect's "Type".
enum class DiffusionType : int32_t {
    None = 0,
    TopLeft,
    TowardsCenter,
    RoundBottomRight,
    CircleCenter,
    SpiralCenter,
    TrumpetCenter,
    OutFromCenter,
    WobblySinus,
    WildZ1,
    WildZ2,
};

// Everything of a field that is the same at every point of a frame.
class DiffusionField {
public:
    // Any type outside 0..10 leaves the coordinates as they are. resolution >= 1.
    DiffusionField(int32_t type, int32_t resolution, const Math::Vector2& scale);

    Math::Vector2 at(int32_t i, int32_t j) const;

private:
    DiffusionType type_;
    int32_t resolution_, half_; // R and R div 2
    float invResolution_, centre_; // 1 / R and R / 2
    float sx_, sy_;
    float a_ = 0, b_ = 0;         // A and B of "round bottom right"
    float e_ = 0;                 // E of "trumpet center" and "out from center"
    float g_ = 0, k_ = 0;         // G and K of "wobbly sinus"
    float quarterTurnStep_ = 0;   // pi / (4h) of "circle center", 0 for h = 0
};

} // namespace EFX
