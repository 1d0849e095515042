// BevelController: pushes single faces of its model's mesh out along their directions and
// scales them. Installing an operation cuts its face loose (see FaceCut.h); each apply then
// places each copy at (source + direction x offset(t)) * (direction x scale(t)), component
// by component, so an axis the direction does not reach collapses to 0. No normals are
// rebuilt. Operations read from a stream arrive before the controller has a model: they
// are kept pending, written back unchanged, and move nothing.
//
// Stream part after the controller part: u32 count, then per operation face (i32),
// direction (3 x f32), the offset and the scale envelope objects.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"
#include "SG/deform/edit/BevelOperation.h"

#include <vector>

namespace SG {

class BevelController : public Controller {
public:
    BevelController(); // "Bevel", no variables, no operations

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // the copies of the installed cuts
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Installs an operation on the owner model's mesh and returns its index in the list,
    // or -1: no owner, not a model, no mesh, a buffer mesh, a face that is not one of the
    // mesh's, or a missing envelope.
    int32_t addOperation(int32_t face, const Core::Ref<Math::Envelope>& offsetEnvelope,
                         const Core::Ref<Math::Envelope>& scaleEnvelope, const Math::Vector3& direction);
    const std::vector<BevelOperation>& getOperations() const { return operations; }

private:
    std::vector<BevelOperation> operations; // installed and pending, in stream order
};

using BevelControllerCreator = Core::CreatorOf<BevelController>;

} // namespace SG
