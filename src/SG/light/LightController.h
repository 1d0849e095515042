// SG::LightController: animates the colours of a light of any kind from its variables
// "Ambient", "Diffuse" and "Specular" (RGBA; a fresh variable holds (0, 0, 0, 1), so a
// colour the stream leaves out turns black). On any other owner, or without one, it does
// nothing. No fields of its own in the stream.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class LightController : public Controller {
public:
    LightController();

    void apply(float timeSec) override;
};

using LightControllerCreator = Core::CreatorOf<LightController>;

} // namespace SG
