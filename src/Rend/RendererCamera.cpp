// Renderer: the camera's matrices, the view axes and the view frustum.
#include "Rend/Renderer.h"

#include "Math/Scalar.h"

#include <GL/glew.h>

#include <cmath>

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

void Renderer::setCamera(SG::Camera* newCamera)
{
    camera = newCamera;
    // Without a camera both matrices are the identity. The scene graph's camera kinds load
    // their own projection and view here.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    projectionMatrix = currentGLMatrix(GL_PROJECTION_MATRIX);
    viewMatrix = currentGLMatrix(GL_MODELVIEW_MATRIX);
    computeFrustum(frustum);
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

void Renderer::computeFrustumFromCamera(Vis::Frustum& out) const
{
    // Perspective cameras build theirs with perspectiveFrustum once the scene graph
    // provides them; every other view reads the GL matrices.
    computeFrustum(out);
}

Vis::Frustum Renderer::perspectiveFrustum(const Math::Vector3& position, const Math::Vector3& axisY,
                                          const Math::Vector3& axisZ, float fieldOfViewDeg,
                                          float aspect, float nearDistance, float farDistance)
{
    const float tanHalf = std::tan(Math::degToRad(fieldOfViewDeg) / 2);
    const Math::Vector3 forward = axisZ.normalized();
    const Math::Vector3 left = axisY.cross(forward).normalize();  // Y × forward: to the left
    const Math::Vector3 up = forward.cross(left).normalize();

    struct Rectangle {
        Math::Vector3 topLeft, topRight, bottomLeft, bottomRight;
    };
    const auto rectangleAt = [&](float distance) {
        const Math::Vector3 centre = position + forward * distance;
        const Math::Vector3 halfUp = up * (distance * tanHalf);
        const Math::Vector3 halfLeft = left * (distance * tanHalf * aspect);
        return Rectangle{centre + halfUp + halfLeft, centre + halfUp - halfLeft,
                         centre - halfUp + halfLeft, centre - halfUp - halfLeft};
    };
    const Rectangle n = rectangleAt(nearDistance);
    const Rectangle f = rectangleAt(farDistance);

    // Each plane through three corners; with left and right as the viewer sees them these
    // windings turn every normal into the volume, as computeFrustum's and the frustum
    // tests expect.
    Vis::Frustum out;
    out.setPlane(Vis::Frustum::Top, Math::Plane(n.topRight, n.topLeft, f.topLeft));
    out.setPlane(Vis::Frustum::Bottom, Math::Plane(n.bottomLeft, n.bottomRight, f.bottomRight));
    out.setPlane(Vis::Frustum::Left, Math::Plane(n.topLeft, n.bottomLeft, f.bottomLeft));
    out.setPlane(Vis::Frustum::Right, Math::Plane(n.bottomRight, n.topRight, f.bottomRight));
    out.setPlane(Vis::Frustum::Near, Math::Plane(n.topLeft, n.topRight, n.bottomRight));
    out.setPlane(Vis::Frustum::Far, Math::Plane(f.topRight, f.topLeft, f.bottomLeft));
    out.normalize();
    return out;
}

} // namespace Rend
