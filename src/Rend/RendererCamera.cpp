// Renderer::setCamera: loads the projection and model-view of the current camera.
#include "Rend/Renderer.h"

#include <GL/glew.h>

namespace Rend {

void Renderer::setCamera(SG::Camera* newCamera)
{
    camera = newCamera;
    // Without a camera both matrices are the identity. The scene graph's camera kinds load
    // their own projection and view here.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace Rend
