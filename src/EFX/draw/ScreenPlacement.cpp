/*
 * Composes the placement on the current matrix; GL applies the last call to a vertex first, so
 * read the calls upward.
 */
#include "EFX/draw/ScreenPlacement.h"

#include <GL/glew.h>

namespace EFX {

void placeOnScreen(const Math::Vector2& position, const Math::Vector2& pivot, const Math::Vector2& scale,
                   float angleDeg)
{
    glTranslatef(position.x, position.y, 0);
    glTranslatef(pivot.x, pivot.y, 0);
    glRotatef(angleDeg, 0, 0, 1);
    // Scaling happens before turning, so it stretches along the shape's own axes.
    glScalef(scale.x, scale.y, 1);
    glTranslatef(-pivot.x, -pivot.y, 0);
}

} // namespace EFX
