// SinWaveController: a circular wave that spreads from "Center" and runs with the scene
// time (one radian of phase per second), displacing each vertex along one axis ("Axis"
// clamped to x, y, z). "Wave" scales the spatial frequency, "Phase" is in wave periods,
// "Decay" damps it exponentially with distance, "Flex" scales the displacement (0 moves
// nothing). With different amplitudes a vertex along the axis gets "Amplitude 1", one
// across it "Amplitude 2", and the centre itself none. Never stops early.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/core/Controller.h"

namespace SG {

class SinWaveController : public Controller {
public:
    SinWaveController(); // "SinWave": Axis 1, Amplitude 1 and 2 = 1, Wave 1, the rest 0

    void apply(float timeSec) override;
    Core::FrameCost frameCost() const override; // deformCost
};

using SinWaveControllerCreator = Core::CreatorOf<SinWaveController>;

} // namespace SG
