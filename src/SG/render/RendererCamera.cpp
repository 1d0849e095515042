// Rend::Renderer::setCamera: loads a scene camera's projection and view into OpenGL.
// A member of the renderer defined here, beside the camera kinds it tells apart.
#include "Rend/Renderer.h"

#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace Rend {

namespace {

// A row-by-row matrix loaded into the current GL matrix (which reads columns).
void loadMatrix(const Math::Matrix4& m)
{
    glLoadMatrixf(m.transpose().data());
}

void loadProjection(const SG::OrthographicCamera& camera)
{
    const double w = camera.getWidth(), h = camera.getHeight(), d = camera.getDepth();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Streamed extents stand as read; glOrtho refuses an empty box, which then shows
    // through the identity.
    if (w != 0 && h != 0 && d != 0)
        glOrtho(-w / 2, w / 2, -h / 2, h / 2, -d, d);
}

void loadProjection(const SG::PerspectiveCamera& camera, double aspect)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.getFieldOfView(), aspect, camera.getNear(), camera.getFar());
}

} // namespace

void Renderer::setCamera(SG::Camera* newCamera)
{
    camera = newCamera;
    cameraReload = &Renderer::setCamera;

    if (!newCamera) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        readBackView(true);
        return;
    }

    if (const auto* orthographic = dynamic_cast<const SG::OrthographicCamera*>(newCamera)) {
        loadProjection(*orthographic);
    } else if (const auto* perspective = dynamic_cast<const SG::PerspectiveCamera*>(newCamera)) {
        // No viewport area: aspect 1 rather than a division by zero.
        const double aspect = viewportWidth > 0 && viewportHeight > 0 ? double(viewportWidth) / viewportHeight : 1.0;
        loadProjection(*perspective, float(aspect));

        // The same projection with its far plane at infinity, kept in OpenGL's order, where
        // element (row, col) stands at col * 4 + row.
        glGetFloatv(GL_PROJECTION_MATRIX, infiniteProjection.data());
        const float e = 0.00000024f;
        infiniteProjection[2 * 4 + 2] = e - 1;
        infiniteProjection[3 * 4 + 2] = (e - 2) * perspective->getNear();
        infiniteProjection[2 * 4 + 3] = -1;
        infiniteProjection[3 * 4 + 3] = 0;
    } else {
        readBackView(false); // a kind this renderer does not know: only the camera vectors
        return;
    }

    glMatrixMode(GL_MODELVIEW);
    loadMatrix(newCamera->computeView());
    readBackView(true);
}

} // namespace Rend
