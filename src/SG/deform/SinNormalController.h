// SinNormalController: a radial wave from "Center" that pushes each vertex along (some
// components of) the normal it has at the start of the apply: "Axis" 1 y, 2 z, 3 xy, 4 xz,
// 5 yz, 6 the whole normal, 7 and above none (the normals are still rebuilt). The wave is
// Amplitude · sin(π·r/λ + Phase) · sin(π·r/(2λ) + Phase/3) at distance r, faded to nothing
// at a positive "Range". Stops without touching the mesh for "Axis" 0 or below, and for a
// zero "Wavelength" or "Amplitude" (the defaults).
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class SinNormalController : public Controller {
public:
    SinNormalController(); // "SinNormal": Axis 1, Amplitude 0, Wavelength 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using SinNormalControllerCreator = Core::CreatorOf<SinNormalController>;

} // namespace SG
