// Rend::Renderer::drawBillboard: one quad in the billboard's frame, its sides taken from the
// current model-view so that it faces the camera or stands upright on the node's Y axis.
#include "Rend/Renderer.h"

#include "Rend/programs/Shader.h"
#include "SG/geometry/Billboard.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

#include <cmath>

namespace Rend {

namespace {

// Texture (1, 0) at the top right, then counter-clockwise as seen from the camera.
const GLfloat kCornerTexCoords[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
const float kCornerSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

} // namespace

void Renderer::drawBillboard(SG::Billboard* billboard)
{
    if (!billboard)
        return;
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const int32_t mode = billboard->getMode();
    const Math::Vector2 size = billboard->getSize();
    Math::Vector3 right, up, normal; // stay zero for an unknown mode or a non-finite size
    if (mode >= 0 && mode <= 5 && std::isfinite(size.x) && std::isfinite(size.y)) {
        right = Math::Vector3(m[0], m[4], m[8]) * size.x;
        up = (mode <= 2 ? Math::Vector3(m[1], m[5], m[9]) : Math::Vector3(0, 1, 0)) * size.y;
        normal = Math::Vector3(m[2], m[6], m[10]);
    }
    GLfloat corners[4][3];
    for (int i = 0; i < 4; ++i) {
        const Math::Vector3 corner = right * kCornerSigns[i][0] + up * kCornerSigns[i][1];
        corners[i][0] = corner.x;
        corners[i][1] = corner.y;
        corners[i][2] = corner.z;
    }
    const Math::Vector3 cornerPoints[4] = {{corners[0][0], corners[0][1], corners[0][2]},
                                           {corners[1][0], corners[1][1], corners[1][2]},
                                           {corners[2][0], corners[2][1], corners[2][2]},
                                           {corners[3][0], corners[3][1], corners[3][2]}};
    const Core::Ref<Shader> shader = billboard->getShader();
    if (!admitDraw(2, programWeight(shader.get()) * screenFill(cornerPoints, 4)))
        return;
    statistics.billboards += 1;
    statistics.primitives += 2;
    LightingBracket lighting(*billboard, lightSlotBits);
    if (shader)
        shader->begin(*this);
    glNormal3f(normal.x, normal.y, normal.z);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, kCornerTexCoords);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    if (shader)
        shader->end(*this);
}

} // namespace Rend
