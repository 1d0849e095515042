// LaggingDeformer: what the two lagging deformers share. Each vertex follows its node's
// animated transform as it was "LagRate" seconds per unit of distance from the mesh's
// origin earlier, starting from the rest position captured in a cache; the delayed
// rotation is baked into the vertices and the node's own rotation is then set to zero,
// so that the node's transform does not turn the mesh a second time. "Invert" above 0
// turns by the inverse rotation; "LagRate" 0 stops the apply (after the cache is built).
//
// The cache (rest positions and their distances from the origin) is built when the scene
// is resolved, on the memory account first, or else by the first apply that finds a mesh,
// and rebuilt when the vertex count changes; it is never streamed and is the only thing
// here that allocates.
#pragma once

#include "Core/budget/MemoryBudget.h"
#include "Math/Vector3.h"
#include "SG/core/Controller.h"

#include <vector>

namespace SG {

class Mesh;

class LaggingDeformer : public Controller {
public:
    // deformCost, and the cache's bytes.
    Core::FrameCost frameCost() const override;
    void resolve() override; // builds the cache for the owner's mesh

protected:
    explicit LaggingDeformer(const char* name); // Invert 0, LagRate 0.25

    // The apply of both: turned about the origin only, or also about the delayed pivot
    // and moved with the delayed change of position.
    void deform(float timeSec, bool followPosition);

private:
    void capture(const Mesh& mesh);
    template <bool FollowPosition>
    void follow(Mesh& mesh, Node& node, float timeSec, float lag, bool invert) const;

    std::vector<Math::Vector3> restPositions_;
    std::vector<float> lagWeights_; // the length of each rest position
    Core::MemoryBudget::Reservation memory_; // the cache's bytes
};

} // namespace SG
