// Rend::Renderer::drawTerrain: a terrain's current triangle list from its interleaved
// vertices as client-side arrays, between its shader's begin and end.
#include "Rend/Renderer.h"

#include "Rend/LayerBound.h"
#include "Rend/programs/Shader.h"
#include "SG/geometry/Terrain.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

namespace Rend {

void Renderer::drawTerrain(const SG::Terrain& terrain)
{
    const std::vector<SG::MeshVertex>& vertices = terrain.getVertices();
    const std::vector<uint32_t>& indices = terrain.getIndices();
    const Core::Ref<Shader> shader = terrain.getShader();
    // Leaving here on an empty vertex list is what makes vertices.front() valid further down.
    if (!shader || vertices.empty() || indices.empty())
        return;

    const Vis::BoundingSphere& bounds = terrain.getBoundingSphere();
    const double layers = LayerBound::ofTriangles(indices.data(), indices.size(), vertices.size(),
                                                  [&](uint32_t i) { return vertices[i].position; });
    // Asks for the draw's triangles, 300 indices giving 100, and for its fill: program weight
    // times layers times the bounding sphere's screen fill. A refused draw returns before
    // lighting, statistics or GL array state are touched.
    if (!admitDraw(double(indices.size() / 3),
                   programWeight(shader.get()) * layers * screenFill(bounds.getCenter(), bounds.getRadius())))
        return;
    // Lives until the function returns, so it is destroyed only after shader->end and the
    // disabling of the arrays.
    const LightingBracket lighting(terrain, lightSlotBits);
    statistics.drawCalls += 1;

    // The arrays point straight into the terrain's own vertices, with a whole MeshVertex as
    // stride; the vector must stay unchanged until glDrawElements has returned.
    const SG::MeshVertex& first = vertices.front();
    glVertexPointer(3, GL_FLOAT, sizeof(SG::MeshVertex), &first.position);
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(SG::MeshVertex), &first.normal);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Two floats are read starting at u, so the second coordinate must directly follow u in
    // MeshVertex.
    glTexCoordPointer(2, GL_FLOAT, sizeof(SG::MeshVertex), &first.u);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    shader->begin(*this);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
    statistics.primitives += static_cast<int32_t>(indices.size() / 3);
    shader->end(*this);

    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace Rend
