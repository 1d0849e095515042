// SG::FieldOfViewController: animates a perspective camera's field of view from its
// variable "Field Of View" (degrees, default 45). On any other owner, or without one, it
// does nothing. No fields of its own in the stream.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/Value.h"
#include "SG/core/Controller.h"

namespace SG {

class FieldOfViewController : public Controller {
public:
    FieldOfViewController();

    // The value at the time, clamped to 0.001 … 180, then to the camera's own 1 … 179; a
    // missing variable (or one of another kind) counts as 0.
    void apply(float timeSec) override;
};

using FieldOfViewControllerCreator = Core::CreatorOf<FieldOfViewController>;

} // namespace SG
