// CreationPlan: what the creation rays and quads share: the emission plan their init
// draws (times, jittered paths and sizes, from Math::random in a fixed order) and the
// state of an element at a show time. Each effect turns the plan into its own records
// and draws them; nothing here touches GL.
#pragma once

#include "Core/variables/VariableMap.h"
#include "Math/Vector2.h"

#include <cstdint>
#include <vector>

namespace EFX {

// One planned element: a straight path of length `radius` along `along`, centred on
// `position`, with `across` its perpendicular.
struct CreationElement {
    Math::Vector2 position;
    Math::Vector2 along, across; // unit vectors
    float size = 0, radius = 0;
    float timeSec = 0, durationSec = 0;
};

// n = creationCount(end - start, "Frequency" at 0) elements emitted at start + (k / n) *
// (end - start), each with the parameters ("Position", "Size", "Duration", "Radius",
// "Randomness") taken at its emission time, the duration raised to at least 0.01 and then
// everything jittered by "Randomness" times Math::random() - 0.5 (in [-1.5, 0.5)). Six
// draws per element: direction, x, y, size, duration, radius. In emission order.
std::vector<CreationElement> planCreation(const Core::VariableMap& parameters, float startSec, float endSec);

// Where an element is in its life at the time: true while time <= t <= time + duration
// (never for a duration that is not positive, nor for NaN times), with `fraction` 0 at
// its emission and 1 at its end.
inline bool creationPhase(float timeSec, float emittedSec, float durationSec, float& fraction)
{
    if (!(durationSec > 0) || !(emittedSec <= timeSec && timeSec <= emittedSec + durationSec))
        return false;
    fraction = (timeSec - emittedSec) / durationSec;
    return true;
}

} // namespace EFX
