/*
 * Adds a damped sine of the distance from the centre to one component of each position. The scene
 * time enters the sine directly, so the shape changes between applies even with constant
 * parameters. The amplitude is either one constant or a blend by the angle to the axis, a choice
 * made once before the loop.
 */
#include "SG/deform/SinWaveController.h"

#include "SG/deform/AxisComponents.h"
#include "SG/deform/DeformerFrame.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The amplitude of a vertex whose offset has `along` on the axis and length `length`:
// A1 along the axis (either way), A2 across it, a linear blend in the angle between.
float amplitudeAt(float along, float length, float a1, float a2)
{
    if (length == 0)
        return 0;
    // Rounding can carry the ratio just past 1, where acos would give NaN, hence the clamp. The
    // result runs from 0 along the axis to 1 against it, and the fold below makes both ends equal.
    float q = std::acos(std::clamp(along / length, -1.0f, 1.0f)) / kPi;
    if (q > 0.5f)
        q = 1 - q;
    // At 45 or 135 degrees q is 0.25 and l is 0.5, so amplitudes 1 and 3 blend to 2.
    const float l = 2 * q;
    return (1 - l) * a1 + a2 * l;
}

} // namespace

SinWaveController::SinWaveController()
{
    setName("SinWave");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addFloatParameter(*this, "Amplitude 1", "amplitude", 1.0f);
    addFloatParameter(*this, "Amplitude 2", "amplitude", 1.0f);
    addFloatParameter(*this, "Wave", "wavelength", 1.0f);
    addFloatParameter(*this, "Phase", "phase", 0.0f);
    addFloatParameter(*this, "Decay", "decay", 0.0f);
    addFloatParameter(*this, "Flex", "flex", 0.0f);
    addVectorParameter(*this, "Center", "position");
}

void SinWaveController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const int32_t axis = std::clamp(parameters.integer("Axis"), 0, 2);
    const float a1 = parameters.number("Amplitude 1");
    const float a2 = parameters.number("Amplitude 2");
    const float wave = parameters.number("Wave");
    const float phase = parameters.number("Phase");
    const float decay = parameters.number("Decay");
    const float flex = parameters.number("Flex");
    const Math::Vector3 center = parameters.vector("Center");
    if (!parameters.finite())
        return;

    const float frequency = wave != 0 ? 1 / wave : 0;
    // The length is divided by this, so it must not be 0. Wave 2 gives 0.5, and a length of 0.25
    // is then half a period.
    const float spacing = frequency != 0 ? frequency : 0.000001f;
    // Equal amplitudes skip the acos, and also let a vertex at the centre move, which amplitudeAt
    // would hold still.
    const bool oneAmplitude = a1 == a2;
    withAxisComponents(axis, [&](auto axes) {
        constexpr int k = decltype(axes)::along;
        deformPositions(*mesh, [=](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float length = d.length();
            const float amplitude = oneAmplitude ? a1 : amplitudeAt(d[k], length, a1, a2);
            // The time is added after the scaling to radians, so a full cycle takes about 6.28
            // seconds.
            const float x = (length / spacing + phase) * kTwoPi + timeSec;
            d[k] += flex * (amplitude * std::sin(x) * std::exp(-decay * length));
            position = d + center;
        });
    });
}

Core::FrameCost SinWaveController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG
