/*
 * Displaces vertices by a sine of their offset along one axis. apply reads and clamps the
 * parameters, turns the wavelength into radians per unit and builds waveAt, which both
 * displacement modes share: the radial one stretches or shrinks the offset from the centre, the
 * other adds a multiple of a fixed direction. Time reaches the wave through the sampled parameters
 * alone.
 */
#include "SG/deform/WaveController.h"

#include "SG/deform/AxisComponents.h"
#include "SG/deform/DeformerFrame.h"
#include "SG/deform/RangeFalloff.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

constexpr float kTwoPi = 6.2831855f;

// The fixed directions of "Displace" 0 to 5.
const Math::Vector3 kDirections[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};

} // namespace

WaveController::WaveController()
{
    setName("Wave");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addIntegerParameter(*this, "Displace", "axis", 7);
    addFloatParameter(*this, "Amplitude", "amplitude", 1.0f);
    addFloatParameter(*this, "Wavelength", "wavelength", 1.0f);
    addFloatParameter(*this, "Phase", "phase", 0.0f);
    addFloatParameter(*this, "Range", "range", 0.0f);
    addVectorParameter(*this, "Center", "position");
}

void WaveController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const Math::Vector3 center = parameters.vector("Center");
    const int32_t axis = std::clamp(parameters.integer("Axis"), 0, 2);
    // The default of 7 ends up as 6, the radial mode. Since 6 is handled first, the later index
    // into the six kDirections entries stays within 0 to 5.
    const int32_t mode = std::clamp(parameters.integer("Displace"), 0, 6);
    const float amplitude = parameters.number("Amplitude");
    const float wavelength = parameters.number("Wavelength");
    const float range = std::max(parameters.number("Range"), 0.0f);
    const float phase = parameters.number("Phase");
    if (!parameters.finite())
        return;

    // A wavelength of 4 gives about 1.57 radians per unit, so at phase 0 an offset of 1 along the
    // axis reaches the full amplitude.
    const float radiansPerUnit = (wavelength != 0 ? 1 / wavelength : 0) * kTwoPi;
    withAxisComponents(axis, [&](auto axes) {
        constexpr int k = decltype(axes)::along;
        const auto waveAt = [=](const Math::Vector3& d, float length) {
            const float w = std::sin(d[k] * radiansPerUnit + phase) * amplitude;
            return range > 0 ? w * rangeFalloff(length, range) : w;
        };
        if (mode == 6) {
            deformPositions(*mesh, [=](Math::Vector3& position) {
                const Math::Vector3 d = position - center;
                const float length = d.length();
                // The centre has no direction and would divide by zero. Elsewhere d = (3, 0, 4)
                // with a wave of 1 is scaled by 1 + 1 / 5 to (3.6, 0, 4.8), one unit longer.
                if (length != 0)
                    position = d + d * (waveAt(d, length) / length) + center;
            });
            return;
        }
        const Math::Vector3 direction = kDirections[mode];
        deformPositions(*mesh, [=](Math::Vector3& position) {
            const Math::Vector3 d = position - center;
            // waveAt uses the length just when range is positive, so an unfaded wave can skip
            // computing it.
            const float length = range > 0 ? d.length() : 0;
            position = d + direction * waveAt(d, length) + center;
        });
    });
}

Core::FrameCost WaveController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG
