// ExtrudeController: pushes single faces of its model's mesh out along their directions.
// Installing an operation cuts its face loose (see FaceCut.h); each apply then places the
// face's copies at their sources + direction x offset(t). No normals are rebuilt.
// Operations read from a stream arrive before the controller has a model: they are kept
// pending, written back unchanged, and move nothing.
//
// Stream part after the controller part: u32 count, then per operation face (i32),
// direction (3 x f32) and the offset envelope object.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"
#include "SG/deform/edit/ExtrudeOperation.h"

#include <vector>

namespace SG {

class ExtrudeController : public Controller {
public:
    ExtrudeController(); // "Extrude", no variables, no operations

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // the copies of the installed cuts
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Installs an operation on the owner model's mesh and returns its index in the list,
    // or -1: no owner, not a model, no mesh, a buffer mesh, a face that is not one of the
    // mesh's, or no envelope.
    int32_t addOperation(int32_t face, const Core::Ref<Math::Envelope>& offsetEnvelope,
                         const Math::Vector3& direction);
    const std::vector<ExtrudeOperation>& getOperations() const { return operations; }

private:
    std::vector<ExtrudeOperation> operations; // installed and pending, in stream order
};

using ExtrudeControllerCreator = Core::CreatorOf<ExtrudeController>;

} // namespace SG
