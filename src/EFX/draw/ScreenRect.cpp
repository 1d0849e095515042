/*
 * Reads a rectangle from an effect's parameters and draws it about the origin, which
 * ScreenRectScope must first have moved to the rectangle's centre.
 */
#include "EFX/draw/ScreenRect.h"

#include "Core/variables/Value.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorValue.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/ScreenPlacement.h"
#include "EFX/draw/ScreenSpace.h"

#include <GL/glew.h>

namespace EFX {

ScreenRect ScreenRect::evaluate(const Core::VariableMap& effect, float timeSec)
{
    Core::Vector2Value position;
    Core::IntegerValue width, height;
    effect.evaluate("Position", timeSec, &position);
    effect.evaluate("Rect. Width", timeSec, &width);
    effect.evaluate("Rect. Height", timeSec, &height);
    ScreenRect rect;
    rect.centre = position.getValue();
    // Dividing by 2.0f keeps the half of an odd size: 321 gives 160.5, not 160.
    rect.halfWidth = width.getValue() / 2.0f;
    rect.halfHeight = height.getValue() / 2.0f;
    return rect;
}

void ScreenRect::draw(int drawMode, double fillWeight) const
{
    const float hw = halfWidth, hh = halfHeight;
    drawWithMode(drawMode, [hw, hh, fillWeight] { drawTexturedRect(-hw, -hh, hw, hh, fillWeight); });
}

// The members' order matters: the enable bits are saved before the matrices are pushed, and
// restored after they are popped.
ScreenRectScope::ScreenRectScope(const ScreenRect& rect)
    : screen_(0, kScreenWidth, 0, kScreenHeight) // origin bottom left, y upward
{
    glColor4f(1, 1, 1, 1);
    glTranslatef(rect.centre.x, rect.centre.y, 0);
}

} // namespace EFX
