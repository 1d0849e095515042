// The renderer's mesh and model drawing.
#include "Rend/Renderer.h"

#include "SG/mesh/Mesh.h"
#include "SG/mesh/Model.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

namespace Rend {

// Asks the frame's budget to admit the mesh's batches before binding its arrays, so a refused mesh
// binds nothing and is not counted as an object. drawModel runs this inside the node's lighting
// bracket and adds the shadow volumes afterwards.
void Renderer::drawMesh(SG::Mesh* mesh)
{
    if (!mesh || mesh->getVertexCount() == 0 || mesh->getFaceCount() == 0)
        return;
    const Vis::BoundingSphere& bounds = mesh->getBounds();
    const double weightedLayers = mesh->getLayers() * programWeight(mesh->getBatches());
    if (!admitBatches(mesh->getBatches(), weightedLayers * screenFill(bounds.getCenter(), bounds.getRadius())))
        return;
    ++statistics.objects;
    mesh->bindArrays();
    drawBatches(mesh->getBatches());
    mesh->unbindArrays();
}

void Renderer::drawModel(SG::Model* model)
{
    if (!model)
        return;
    const Core::Ref<SG::Mesh> mesh = model->getMesh();
    if (!mesh)
        return;
    ++statistics.drawCalls;
    const LightingBracket lighting(*model, lightSlotBits);
    drawMesh(mesh.get());
    // Reached even when drawMesh was refused, since it reports nothing back; drawShadowVolumes
    // itself returns early for an unlit model.
    if (model->castsShadows())
        drawShadowVolumes(model);
}

void Renderer::drawNode(SG::Node*) {}

} // namespace Rend
