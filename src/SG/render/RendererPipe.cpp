// Rend::Renderer::drawPipe: a pipe's tube and caps as lit, indexed triangles from
// client-side arrays, between its shader's begin and end.
#include "Rend/Renderer.h"

#include "Rend/LayerBound.h"
#include "Rend/programs/Shader.h"
#include "SG/geometry/Pipe.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

namespace Rend {

// Prices the pipe first, by its triangle count and by the layers its triangles may stack over the
// bounding sphere's screen area, and draws only if the frame admits that. OpenGL reads the pipe's
// own vectors during the draw call, so they must not change before it returns.
void Renderer::drawPipe(const SG::Pipe& pipe)
{
    const std::vector<Math::Vector3>& vertices = pipe.getVertices();
    const std::vector<Math::Vector3>& normals = pipe.getNormals();
    const std::vector<uint32_t>& indices = pipe.getIndices();
    const Core::Ref<Shader> shader = pipe.getShader();
    if (!shader || vertices.empty() || normals.empty() || indices.empty())
        return;
    const Vis::BoundingSphere& bounds = pipe.getBoundingSphere();
    const double layers =
        LayerBound::ofTriangles(indices.data(), indices.size(), vertices.size(), [&](uint32_t i) { return vertices[i]; });
    // Three indices make a triangle, so 36 count as 12. A refusal leaves before the tallies, the
    // lighting bracket and the shader's begin, with nothing to undo.
    if (!admitDraw(double(indices.size() / 3),
                   programWeight(shader.get()) * layers * screenFill(bounds.getCenter(), bounds.getRadius())))
        return;

    statistics.drawCalls += 1;
    statistics.primitives += static_cast<int32_t>(indices.size() / 3);

    const LightingBracket lighting(pipe, lightSlotBits);
    shader->begin(*this);
    glVertexPointer(3, GL_FLOAT, sizeof(Math::Vector3), vertices.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(Math::Vector3), normals.data());
    glEnableClientState(GL_NORMAL_ARRAY);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
    // Client array state outlasts the draw: left enabled, these normals would also be read by a
    // later draw that sets only positions, such as drawSplineOutline.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    shader->end(*this);
}

} // namespace Rend
