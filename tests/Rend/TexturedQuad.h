// Drawing helpers for the texture, render-target and program tests: a quad over the whole
// viewport whose texture coordinate (0, 0) lies at the top left, as image textures expect.
#pragma once

#include <GL/glew.h>

namespace RendTest {

inline void drawViewportQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glEnd();
}

// A plain colour over the rectangle [x0, x1] x [y0, y1] in normalised device coordinates.
inline void fillRect(float x0, float y0, float x1, float y1, float r, float g, float b)
{
    glColor3f(r, g, b);
    glRectf(x0, y0, x1, y1);
    glColor3f(1, 1, 1);
}

} // namespace RendTest
