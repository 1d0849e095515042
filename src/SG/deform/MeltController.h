// MeltController: melts the mesh inside the box "Center" ± "Size". Each vertex is spread
// away from the box's vertical line (the height axis is z, y or x for "Axis" 0, 1, 2) by
// "Bulge" · "YBR" times its offset scaled by the largest half-extent over its distance,
// and, unless it lies more than "ZBR" below the box, pushed along the height axis by
// "Bulge" times its horizontal distance plus (half-diagonal − distance) / "Vis Value",
// clamped to the box's ceiling (or floor, for a positive "Neg Axis"). A vertex at the
// centre counts as offset (1, 1, 1), one at the origin as standing at (1, 1, 1). Then
// the normals and bounds are rebuilt. Never stops early.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class MeltController : public Controller {
public:
    MeltController(); // "Melt": Axis 1, Size (1, 1, 1), the rest 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using MeltControllerCreator = Core::CreatorOf<MeltController>;

} // namespace SG
