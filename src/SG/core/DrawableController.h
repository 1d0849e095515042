// SG::DrawableController: shows and hides its owner node from the integer variable
// "Drawable" (drawn while it is not 0). No fields of its own in the stream.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class DrawableController : public Controller {
public:
    DrawableController();

    // A "Drawable" of another kind (or none) leaves the flag as it was.
    void apply(float timeSec) override;
};

using DrawableControllerCreator = Core::CreatorOf<DrawableController>;

} // namespace SG
