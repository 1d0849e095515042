// VortexController: a whirl. Vertices inside the sphere of "Radius" about "Center" turn
// by "Angle" times a weight that is largest at the centre and 0 on the surface; those
// outside are not written. "Axis" (clamped to 0..4) turns about x, y or z as the
// Math::Matrix4 rotations do, or, for 3 and 4, about all three axes at once
// (Math::Matrix4::rotationXYZ). Never stops early: even "Radius" 0, which rewrites no
// vertex, rebuilds the normals.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class VortexController : public Controller {
public:
    VortexController(); // "Vortex": Axis 1, the others 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using VortexControllerCreator = Core::CreatorOf<VortexController>;

} // namespace SG
