/*
 * Slides cut-out faces along a direction by an envelope sampled at the current time. addOperation
 * cuts the face once and stores the vertex indices; apply rewrites the copies from their sources
 * plus the current offset, so nothing accumulates between frames. Records that read cannot install
 * keep an empty cut, which apply and frameCost pass over and write still saves.
 */
#include "SG/deform/edit/ExtrudeController.h"

#include "Core/stream/Stream.h"
#include "SG/deform/DeformerFrame.h"

#include <cmath>

namespace SG {

namespace {

constexpr size_t kMinOperationBytes = 4 + 12 + 1; // face, direction, the shortest object frame

} // namespace

ExtrudeController::ExtrudeController()
{
    setName("Extrude");
}

int32_t ExtrudeController::addOperation(int32_t face, const Core::Ref<Math::Envelope>& offsetEnvelope,
                                        const Math::Vector3& direction)
{
    const Core::Ref<Mesh> mesh = meshToCut(*this, face);
    if (!mesh || !offsetEnvelope)
        return -1;
    // The cut adds three vertices to the mesh and repoints the face, so it comes after the checks
    // above.
    operations.push_back({face, cutFace(*mesh, face), offsetEnvelope, direction});
    return int32_t(operations.size() - 1);
}

void ExtrudeController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh || !std::isfinite(timeSec))
        return;
    // List order matters when one face has several operations: the second cut takes the first
    // one's copies as its sources, so it builds on the positions the first has just written.
    for (const ExtrudeOperation& operation : operations) {
        if (!operation.cut.installed())
            continue;
        // The direction is not normalized, so its length counts: (0, 0, 2) with an envelope value
        // of 1.5 pushes the face by 3 along z.
        const Math::Vector3 offset = operation.direction * operation.offsetEnvelope->evaluate(timeSec);
        if (isFinite(offset))
            moveCut(*mesh, operation.cut, [&](const Math::Vector3& source) { return source + offset; });
    }
}

Core::FrameCost ExtrudeController::frameCost() const
{
    return cutCost(operations);
}

void ExtrudeController::read(std::istream& in)
{
    Controller::read(in);
    operations.clear();
    const std::string what = "extrude controller '" + getName() + "'";
    const uint32_t count = readOperationCount(in, kMinOperationBytes, what);
    for (uint32_t i = 0; i < count; ++i) {
        ExtrudeOperation operation;
        readFaceAndDirection(in, operation.face, operation.direction, what);
        operation.offsetEnvelope = Core::readObject<Math::Envelope>(in);
        if (addOperation(operation.face, operation.offsetEnvelope, operation.direction) < 0)
            operations.push_back(operation); // pending
    }
}

// The cut's vertex indices are not saved; read has to install each operation anew or keep it
// pending.
void ExtrudeController::write(std::ostream& out)
{
    Controller::write(out);
    Core::writeU32(out, uint32_t(operations.size()));
    for (const ExtrudeOperation& operation : operations) {
        writeFaceAndDirection(out, operation.face, operation.direction);
        Core::writeObject(out, operation.offsetEnvelope);
    }
}

} // namespace SG
