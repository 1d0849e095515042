// SG::TransformController: drives its node's position, pivot, rotation and scale from the
// variables "Position", "PivotPoint", "Rotation" and "Scale" (Vector3, radians for the
// rotation). Because controllers run before the node builds its matrices, the values it
// writes are the ones the node uses in the same frame; the streamed transform of a node
// with a transform controller only lasts until the first update.
//
// A key that is missing, or holds a variable of another kind, leaves that part of the
// node as it was (and the getters return the node's stored value, or the default
// without a node). No fields of its own in the stream.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/VectorValue.h"
#include "Math/Vector3.h"
#include "SG/core/Controller.h"

#include <string_view>

namespace SG {

class TransformController : public Controller {
public:
    TransformController();

    void apply(float timeSec) override;

    // The variable's value at a time; the node is not changed.
    Math::Vector3 getPivotPointAt(float timeSec) const;
    Math::Vector3 getPositionAt(float timeSec) const;
    Math::Vector3 getScaleAt(float timeSec) const;
    Math::Vector3 getRotationAt(float timeSec) const;

private:
    Math::Vector3 evaluateOr(std::string_view key, float timeSec, const Math::Vector3& fallback) const;

    mutable Core::Vector3Value scratch_; // receives each evaluation: nothing allocates per frame
};

using TransformControllerCreator = Core::CreatorOf<TransformController>;

} // namespace SG
