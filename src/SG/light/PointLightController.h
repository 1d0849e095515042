// SG::PointLightController: animates a point light's colours, as SG::LightController does,
// and its attenuation from the variable "Attenuation" (constant, linear, quadratic). The
// light's bounds stay as they are. On any other owner, or without one, it does nothing.
// No fields of its own in the stream.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class PointLightController : public Controller {
public:
    PointLightController();

    // An "Attenuation" of another kind (or none) leaves the attenuation as it was.
    void apply(float timeSec) override;
};

using PointLightControllerCreator = Core::CreatorOf<PointLightController>;

} // namespace SG
