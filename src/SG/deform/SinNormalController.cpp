/*
 * Reads its parameters in stages, each followed by the test that can end the apply, and then moves
 * the vertices along their masked normals by a product of two sines. It goes through
 * deformVertices rather than deformPositions because the move needs the normal as well as the
 * position.
 */
#include "SG/deform/SinNormalController.h"

#include "SG/deform/DeformerFrame.h"
#include "SG/deform/RangeFalloff.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

constexpr float kPi = 3.1415927f;

// The components of the normal that "Axis" 1 to 7 keep (index 0 is never used).
const Math::Vector3 kNormalMasks[8] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                       {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}};

} // namespace

SinNormalController::SinNormalController()
{
    setName("SinNormal");
    addVectorParameter(*this, "Center", "position");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addFloatParameter(*this, "Amplitude", "amplitude", 0.0f);
    addFloatParameter(*this, "Wavelength", "wavelength", 0.0f);
    addFloatParameter(*this, "Phase", "phase", 0.0f);
    addFloatParameter(*this, "Range", "range", 0.0f);
}

void SinNormalController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const int32_t axis = std::clamp(parameters.integer("Axis"), 0, 7);
    if (axis == 0)
        return;
    const Math::Vector3 center = parameters.vector("Center");
    const float wavelength = parameters.number("Wavelength");
    // A zero wavelength becomes frequency 0, which the next test takes as the sign to stop, so
    // nothing is divided by zero.
    const float frequency = wavelength != 0 ? 1 / wavelength : 0;
    if (!parameters.finite() || frequency == 0)
        return;
    const float amplitude = parameters.number("Amplitude");
    if (!parameters.finite() || amplitude == 0)
        return;
    const float phase = parameters.number("Phase");
    // A negative range becomes 0, which means no fade; the loop tests for it because rangeFalloff
    // divides by the range.
    const float range = std::max(parameters.number("Range"), 0.0f);
    if (!parameters.finite())
        return;

    const Math::Vector3 mask = kNormalMasks[axis];
    deformVertices(*mesh, [&](MeshVertex& vertex) {
        const Math::Vector3 d = vertex.position - center;
        const float length = d.length();
        // With Amplitude 2, Wavelength 1 and Phase 0, distance 0.5 gives 2 · 1 · 0.707 = 1.41, and
        // a Range of 1 halves that.
        float w = amplitude * std::sin(kPi * length * frequency + phase) *
                  std::sin((kPi / 2) * length * frequency + phase / 3);
        if (range != 0)
            w *= rangeFalloff(length, range);
        // The masked normal is not brought back to unit length: for Axis 1 a normal of (0.6, 0.8,
        // 0) moves the vertex by 0.8 w in y.
        vertex.position = d + vertex.normal.multiply(mask) * w + center;
    });
}

Core::FrameCost SinNormalController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG
