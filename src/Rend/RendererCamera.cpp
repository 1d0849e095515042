// Renderer: the view read back from OpenGL (matrices, view axes, frustum) and the camera's
// re-load on a viewport change. The camera kinds are loaded by setCamera (src/SG/render).
#include "Rend/Renderer.h"

#include <GL/glew.h>

namespace Rend {

namespace {

// A GL matrix (column by column) as a Math::Matrix4 (row by row).
Math::Matrix4 currentGLMatrix(GLenum which)
{
    GLfloat columns[16];
    glGetFloatv(which, columns);
    Math::Matrix4 m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m.at(row, col) = columns[col * 4 + row];
    return m;
}

} // namespace

void Renderer::reloadCamera()
{
    if (camera && cameraReload)
        (this->*cameraReload)(camera);
}

void Renderer::readBackView(bool rebuildFrustum)
{
    projectionMatrix = currentGLMatrix(GL_PROJECTION_MATRIX);
    viewMatrix = currentGLMatrix(GL_MODELVIEW_MATRIX);
    if (rebuildFrustum)
        computeFrustum(frustum);
    // Rows of the model-view's upper-left 3 × 3: the view's right, up and backward in world space.
    viewRight = {viewMatrix.get(0, 0), viewMatrix.get(0, 1), viewMatrix.get(0, 2)};
    viewUp = {viewMatrix.get(1, 0), viewMatrix.get(1, 1), viewMatrix.get(1, 2)};
    viewBackward = {viewMatrix.get(2, 0), viewMatrix.get(2, 1), viewMatrix.get(2, 2)};
}

void Renderer::computeFrustum(Vis::Frustum& out) const
{
    GLfloat p[16], m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // k holds projection · model-view column by column, so (k[j], k[4 + j], k[8 + j],
    // k[12 + j]) is row j of the clip matrix; each plane is row 3 plus or minus another.
    GLfloat k[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            k[4 * i + j] = m[4 * i] * p[j] + m[4 * i + 1] * p[4 + j] + m[4 * i + 2] * p[8 + j] +
                           m[4 * i + 3] * p[12 + j];
    const auto plane = [&k](int row, float sign) {
        return Math::Plane(k[3] + sign * k[row], k[7] + sign * k[4 + row], k[11] + sign * k[8 + row],
                           k[15] + sign * k[12 + row]);
    };
    out.setPlane(Vis::Frustum::Left, plane(0, 1));
    out.setPlane(Vis::Frustum::Right, plane(0, -1));
    out.setPlane(Vis::Frustum::Top, plane(1, -1));
    out.setPlane(Vis::Frustum::Bottom, plane(1, 1));
    out.setPlane(Vis::Frustum::Near, plane(2, 1));
    out.setPlane(Vis::Frustum::Far, plane(2, -1));
    out.normalize();
}

} // namespace Rend
