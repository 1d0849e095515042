// WaveController: a standing plane wave along "Axis" (x, y, z after clamping) through
// "Center": each vertex moves by Amplitude · sin(2π · its axis offset / "Wavelength" +
// "Phase"), in the direction "Displace" chooses (0 x, 1 y, 2 z, 3 xy, 4 xz, 5 yz, 6 and
// above away from the centre; the centre itself stays). A positive "Range" fades the wave
// linearly to nothing at that distance from the centre. Never stops early; "Wavelength"
// 0 gives a flat wave of sin("Phase").
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class WaveController : public Controller {
public:
    WaveController(); // "Wave": Axis 1, Displace 7 (radial), Amplitude 1, Wavelength 1

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using WaveControllerCreator = Core::CreatorOf<WaveController>;

} // namespace SG
