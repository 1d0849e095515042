// OrthoScope: an orthographic projection and an identity model-view for the length of a
// scope, both pushed on their own stacks and popped (projection first) on leaving, which
// leaves GL_MODELVIEW the current matrix mode.
#pragma once

#include <GL/glew.h>

namespace EFX {

class OrthoScope {
public:
    OrthoScope(double left, double right, double bottom, double top, double zNear = -1, double zFar = 1)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(left, right, bottom, top, zNear, zFar);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    ~OrthoScope()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    OrthoScope(const OrthoScope&) = delete;
    OrthoScope& operator=(const OrthoScope&) = delete;
};

} // namespace EFX
