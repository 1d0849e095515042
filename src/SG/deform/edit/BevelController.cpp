/*
 * Moves and scales cut-out faces by two envelopes sampled at the current time. addOperation does
 * the one-time cut and records which vertices were copied; apply then recomputes those copies from
 * their sources, so repeated calls do not add up. read goes through addOperation too and falls
 * back to a record without a cut, which apply and frameCost skip.
 */
#include "SG/deform/edit/BevelController.h"

#include "Core/stream/Stream.h"
#include "SG/deform/DeformerFrame.h"

#include <cmath>

namespace SG {

namespace {

// Comes to 18 bytes, so a declared count of 10 needs at least 180 bytes left in the stream.
constexpr size_t kMinOperationBytes = 4 + 12 + 2 * 1; // face, direction, two of the shortest object frame

} // namespace

BevelController::BevelController()
{
    setName("Bevel");
}

int32_t BevelController::addOperation(int32_t face, const Core::Ref<Math::Envelope>& offsetEnvelope,
                                      const Core::Ref<Math::Envelope>& scaleEnvelope,
                                      const Math::Vector3& direction)
{
    const Core::Ref<Mesh> mesh = meshToCut(*this, face);
    // Everything is checked before cutFace runs, because the cut changes the mesh: a refused
    // operation must leave no stray vertices behind.
    if (!mesh || !offsetEnvelope || !scaleEnvelope)
        return -1;
    operations.push_back({face, cutFace(*mesh, face), offsetEnvelope, scaleEnvelope, direction});
    return int32_t(operations.size() - 1);
}

void BevelController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh || !std::isfinite(timeSec))
        return;
    for (const BevelOperation& operation : operations) {
        // An installed operation came through addOperation and so has both envelopes. A pending
        // one may hold null envelopes, so this test must stay ahead of the evaluate calls.
        if (!operation.cut.installed())
            continue;
        const Math::Vector3 offset = operation.direction * operation.offsetEnvelope->evaluate(timeSec);
        // With direction (0, 1, 0), offset 2 and scale 3, a source at (1, 1, 1) first becomes (1,
        // 3, 1) and then (0, 9, 0).
        const Math::Vector3 scale = operation.direction * operation.scaleEnvelope->evaluate(timeSec);
        // A non-finite result skips this operation alone; its copies keep their last positions and
        // the loop goes on.
        if (isFinite(offset) && isFinite(scale))
            moveCut(*mesh, operation.cut,
                    [&](const Math::Vector3& source) { return (source + offset).multiply(scale); });
    }
}

Core::FrameCost BevelController::frameCost() const
{
    return cutCost(operations);
}

void BevelController::read(std::istream& in)
{
    Controller::read(in);
    operations.clear();
    const std::string what = "bevel controller '" + getName() + "'";
    const uint32_t count = readOperationCount(in, kMinOperationBytes, what);
    for (uint32_t i = 0; i < count; ++i) {
        BevelOperation operation;
        readFaceAndDirection(in, operation.face, operation.direction, what);
        operation.offsetEnvelope = Core::readObject<Math::Envelope>(in);
        operation.scaleEnvelope = Core::readObject<Math::Envelope>(in);
        // addOperation appends on success and this push does so on failure, so each record lands
        // at its stream position either way.
        if (addOperation(operation.face, operation.offsetEnvelope, operation.scaleEnvelope, operation.direction) < 0)
            operations.push_back(operation); // pending
    }
}

void BevelController::write(std::ostream& out)
{
    Controller::write(out);
    Core::writeU32(out, uint32_t(operations.size()));
    for (const BevelOperation& operation : operations) {
        writeFaceAndDirection(out, operation.face, operation.direction);
        Core::writeObject(out, operation.offsetEnvelope);
        Core::writeObject(out, operation.scaleEnvelope);
    }
}

} // namespace SG
