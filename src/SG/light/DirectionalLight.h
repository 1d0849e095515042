// SG::DirectionalLight: a light from far away along its node's world Z axis. Its bounds
// reach everywhere. Stream part: that of SG::Light.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/light/Light.h"

namespace SG {

class DirectionalLight : public Light {
public:
    DirectionalLight() { setBoundingSphere({{0, 0, 0}, kLightReach}); }
};

using DirectionalLightCreator = Core::CreatorOf<DirectionalLight>;

} // namespace SG
