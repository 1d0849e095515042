// Rend::Renderer::drawSplineOutline and drawLightShaft: the edge-drawing nodes' lines and
// quads from client-side arrays, between their shader's begin and end.
#include "Rend/Renderer.h"

#include "Rend/LayerBound.h"
#include "Rend/programs/Shader.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace Rend {

void Renderer::drawSplineOutline(const SG::SplineOutline& outline)
{
    const std::vector<Math::Vector3>& points = outline.getLinePoints();
    const Core::Ref<Shader> shader = outline.getShader();
    if (points.empty() || !shader)
        return;
    // Never more points than the array holds, whatever the count says.
    const size_t pointCount = std::min(points.size() & ~size_t(1), 2 * size_t(outline.getVisibleEdgeCount()));

    // Lines: no triangles. Each writes at most a band as wide as the smoothed line and as
    // long as the viewport's diagonal, however many cross the same pixels.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double diagonal = std::hypot(double(viewport[2]), double(viewport[3]));
    constexpr double kBand = 5; // 2.5 pixels and the smoothing's edge on each side
    if (!admitDraw(0, programWeight(shader.get()) * pixelViews(double(pointCount / 2) * (diagonal + kBand) * kBand)))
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

    // The quads' own box: its cube's rectangle, times the layers they stack in it.
    LayerBound layers;
    Math::Vector3 low = vertices[0], high = low;
    for (size_t i = 0; i < cornerCount; ++i) {
        const Math::Vector3& p = vertices[i];
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        if (i % 4 == 3) {
            layers.add(vertices[i - 3], vertices[i - 2], vertices[i - 1]);
            layers.add(vertices[i - 3], vertices[i - 1], p);
        }
    }
    const float radius = 0.5f * (high - low).length();
    if (!admitDraw(double(cornerCount / 2),
                   programWeight(shader.get()) * layers.layers() * screenFill((low + high) * 0.5f, radius)))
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
