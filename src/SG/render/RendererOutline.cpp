// Rend::Renderer::drawSplineOutline and drawLightShaft: the edge-drawing nodes' lines and
// quads from client-side arrays, between their shader's begin and end.
#include "Rend/Renderer.h"

#include "Rend/programs/Shader.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

#include <algorithm>

namespace Rend {

void Renderer::drawSplineOutline(const SG::SplineOutline& outline)
{
    const std::vector<Math::Vector3>& points = outline.getLinePoints();
    const Core::Ref<Shader> shader = outline.getShader();
    if (points.empty() || !shader)
        return;
    // Never more points than the array holds, whatever the count says.
    const size_t pointCount = std::min(points.size() & ~size_t(1), 2 * size_t(outline.getVisibleEdgeCount()));

    // Lines: no triangles, but the pixels of their screen rectangle at most.
    if (!admitDraw(0, screenFill(points.data(), pointCount)))
        return;
    const LightingBracket lighting(outline, lightSlotBits);
    statistics.drawCalls += 1;
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(2.5f);
    shader->begin(*this);
    glVertexPointer(3, GL_FLOAT, sizeof(Math::Vector3), points.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(pointCount));
    statistics.primitives += static_cast<int32_t>(pointCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    shader->end(*this);
    glLineWidth(1);
    glDisable(GL_LINE_SMOOTH);
}

void Renderer::drawLightShaft(const SG::LightShaft& shaft)
{
    const std::vector<Math::Vector3>& vertices = shaft.getShaftVertices();
    const std::vector<Math::Vector2>& texCoords = shaft.getShaftTexCoords();
    const Core::Ref<Shader> shader = shaft.getShader();
    if (vertices.empty() || !shader)
        return;
    const size_t cornerCount = std::min(vertices.size(), texCoords.size()) & ~size_t(3);

    if (!admitDraw(double(cornerCount / 2), screenFill(vertices.data(), cornerCount)))
        return;
    const LightingBracket lighting(shaft, lightSlotBits);
    statistics.drawCalls += 1;
    shader->begin(*this);
    glVertexPointer(3, GL_FLOAT, sizeof(Math::Vector3), vertices.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Math::Vector2), texCoords.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(cornerCount));
    statistics.primitives += static_cast<int32_t>(cornerCount / 2);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    shader->end(*this);
    glLineWidth(1);
    glDisable(GL_LINE_SMOOTH);
}

} // namespace Rend
