// DelayedTransform: a node's rotation, pivot and position at any time, exactly as
// SG::Node::getRotationAt, getPivotPointAt and getPositionAt give them (the transform
// controller's variables at that time, the node's stored values without one, or for a
// key the controller lacks). The variables are looked up once, when this is made, so a
// deformer can ask once per vertex without a lookup by key. Lives for one apply: it
// holds the node's values as they were when it was made.
#pragma once

#include "Core/Ref.h"
#include "Core/variables/Variable.h"
#include "Core/variables/VectorValue.h"
#include "Math/Vector3.h"

namespace SG {

class Node;

class DelayedTransform {
public:
    explicit DelayedTransform(const Node& node);

    Math::Vector3 rotationAt(float timeSec) { return rotation_.at(timeSec, scratch_); }
    Math::Vector3 pivotPointAt(float timeSec) { return pivotPoint_.at(timeSec, scratch_); }
    Math::Vector3 positionAt(float timeSec) { return position_.at(timeSec, scratch_); }

private:
    // One transform variable, or null: then the node's stored value.
    struct Channel {
        Core::Ref<Core::Variable> variable;
        Math::Vector3 stored;

        Math::Vector3 at(float timeSec, Core::Vector3Value& scratch) const
        {
            if (!variable)
                return stored;
            scratch.setValue(stored); // a variable of another kind leaves it
            variable->evaluate(timeSec, &scratch);
            return scratch.getValue();
        }
    };

    Channel rotation_;
    Channel pivotPoint_;
    Channel position_;
    Core::Vector3Value scratch_;
};

} // namespace SG
