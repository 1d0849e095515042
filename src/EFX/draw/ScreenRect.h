// ScreenRect: the rectangle of the virtual screen that the filter and dither effects run
// their program over: centred on "Position" (in screen units from the bottom left corner,
// y upward), "Rect. Width" x "Rect. Height" large. ScreenRectScope is the GL set-up it is
// drawn in.
#pragma once

#include "EFX/draw/EffectDrawScope.h"
#include "EFX/draw/OrthoScope.h"
#include "Math/Vector2.h"

namespace Core {
class VariableMap;
}

namespace EFX {

struct ScreenRect {
    Math::Vector2 centre;
    float halfWidth = 0, halfHeight = 0;

    // Reads "Position", "Rect. Width" and "Rect. Height", in that order.
    static ScreenRect evaluate(const Core::VariableMap& effect, float timeSec);

    // The textured rectangle about the current origin, under the drawing mode's passes; its
    // fill counts `fillWeight` times (the program's weight).
    void draw(int drawMode, double fillWeight) const;
};

// For the length of a scope: EffectDrawScope's set-up, white, and the virtual screen from
// its bottom left corner with the origin moved to the rectangle's centre.
class ScreenRectScope {
public:
    explicit ScreenRectScope(const ScreenRect& rect);

private:
    EffectDrawScope drawScope_;
    OrthoScope screen_;
};

} // namespace EFX
