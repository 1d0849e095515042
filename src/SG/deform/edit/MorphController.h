// MorphController: moves its model's mesh through stored key shapes. "Amount" walks along
// the closed Catmull-Rom curve through the targets: a whole amount k shows target k mod n,
// amounts in between blend the four targets around that span with Hermite weights. Face
// planes and vertex normals are rebuilt after each morph. Nothing happens with fewer than
// two targets, or at a negative or non-finite amount. Only the vertices that every target
// and the mesh have are morphed; the rest keep their rest positions.
//
// Stream part after the controller part: vertex count V (u32), target count T (u32), then
// per target its name and V vertex records of 32 bytes.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"
#include "SG/deform/edit/MorphTarget.h"

#include <vector>

namespace SG {

class MorphController : public Controller {
public:
    MorphController(); // "Morph": Amount 1 ("morph amount")

    void apply(float timeSec) override;
    // The vertices every target and the mesh have moved, then the mesh's normals rebuilt.
    Core::FrameCost frameCost() const override;
    void read(std::istream& in) override;
    // V is the vertex count of the smallest target (0 without targets), and every target
    // writes its first V vertices, so the stream always holds what it declares.
    void write(std::ostream& out) override;

    void addTarget(const MorphTarget& target) { targets.push_back(target); }
    const std::vector<MorphTarget>& getTargets() const { return targets; }

private:
    size_t sharedVertexCount() const; // fewest vertices of any target

    std::vector<MorphTarget> targets;
};

using MorphControllerCreator = Core::CreatorOf<MorphController>;

} // namespace SG
