// PerlinController: displaces each vertex by gradient noise sampled at its offset from
// "Offset" (scrolling "Offset" moves the noise through the mesh). "Type" picks the noise
// (0 noise1 of the "Axis" component, 1 noise2, 2 noise3, 3 turbulence of "Frequency");
// the "Displace" bits move x, y, z by "Scale" times the noise (0x1, 0x2, 0x4), or along
// the normal's component instead where that axis bit is clear (0x8, 0x10, 0x20). The
// face planes and vertex normals are rebuilt even when nothing moves. Reads the noise
// singleton's tables: all zero (no displacement) until they are filled.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class PerlinController : public Controller {
public:
    PerlinController(); // "Perlin": Axis 1, Displace 1, Type 0, Frequency 1, Scale (1, 1, 1)

    void apply(float timeSec) override;
    // deformCost, and an update per noise octave of each vertex past its first: as many as
    // turbulence can take (the type and the frequency may be animated).
    Core::FrameCost frameCost() const override;
};

using PerlinControllerCreator = Core::CreatorOf<PerlinController>;

} // namespace SG
