// Model: the scene node that shows one mesh of the mesh library. For a deformable mesh
// (kClientArrays) it keeps the positions the mesh had when it was set (the rest shape) and
// puts them back before its controllers run each frame, so every deformer starts from rest;
// after them it takes the bounds of the deformed shape. Drawing is the renderer's
// drawModel. Stream part after the node part: the mesh name (empty for none).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/budget/MemoryBudget.h"
#include "Math/Vector3.h"
#include "SG/core/Node.h"
#include "SG/mesh/Mesh.h"

#include <vector>

namespace SG {

class Model : public Node {
public:
    Model(); // drawable, no mesh

    // The node part, then the mesh name, looked up in the mesh library; a name the library
    // does not hold (the empty one included) leaves the model without a mesh.
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Null leaves a model that draws nothing, with a unit sphere at its origin. A mesh makes
    // the node transparent when it blends, keeps the node's shadow casting only when the
    // mesh may cast (kCastsShadows), copies its rest positions when it is deformable (on the
    // memory account first: a refusal throws, leaving the model without a mesh) and gives
    // the node its bounds.
    void setMesh(const Core::Ref<Mesh>& newMesh);
    Core::Ref<Mesh> getMesh() const { return mesh; }
    const std::vector<Math::Vector3>& getRestPositions() const { return restPositions; }

    void update(float timeSec) override;     // restores the rest shape when controllers deform it
    void postUpdate(float timeSec) override; // bounds of a deformable mesh as it now stands
    void draw(Rend::Renderer* renderer) override;
    // The mesh's draw and, when the model casts shadows, its shadow-volume pass; for a
    // deformable mesh the restore (with controllers) and the bounds pass over its vertices,
    // and the rest copy this model holds.
    Core::FrameCost frameCost() const override;
    // The mesh and shadow volumes drawn again; the client arrays are rebuilt once, by the update.
    Core::FrameCost repeatDrawCost() const override;

private:
    std::vector<Math::Vector3> restPositions; // empty unless the mesh is deformable
    Core::MemoryBudget::Reservation restMemory; // the rest copy's bytes
    Core::Ref<Mesh> mesh;
};

using ModelCreator = Core::CreatorOf<Model>;

} // namespace SG
