/*
 * Twists the vertices near a centre by an angle that fades with distance. apply samples the
 * parameters once, then works on each vertex's offset from the centre: axes 3 and 4 build a full
 * rotation matrix per vertex, while 0 to 2 turn just the two components across the axis. Either
 * way the centre is added back after the turn.
 */
#include "SG/deform/VortexController.h"

#include "Math/Matrix4.h"
#include "SG/deform/AxisComponents.h"
#include "SG/deform/DeformerFrame.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

constexpr float kHalfPi = 3.1415927f / 2;

} // namespace

VortexController::VortexController()
{
    setName("Vortex");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addFloatParameter(*this, "Radius", "radius", 0.0f);
    addFloatParameter(*this, "Angle", "angle", 0.0f);
    addVectorParameter(*this, "Center", "position");
}

void VortexController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const Math::Vector3 center = parameters.vector("Center");
    const int32_t axis = std::clamp(parameters.integer("Axis"), 0, 4);
    const float angle = parameters.number("Angle");
    const float radius = parameters.number("Radius");
    if (!parameters.finite())
        return;
    // Both branches divide by radius, and with 0 a vertex exactly at the centre would pass the
    // length test and give 0 / 0. A negative radius gets through here, but then no length is small
    // enough and no vertex moves.
    if (radius == 0) { // no finite weight: the shape stays
        mesh->computeNormals();
        return;
    }

    if (axis >= 3) {
        deformPositions(*mesh, [&](Math::Vector3& position) {
            const Math::Vector3 d = position - center;
            const float length = d.length();
            if (length > radius)
                return;
            // With radius 10, angle 1 and d = (5, 0, 0), fade is 0.5; the x angle is 0.5 * cos(45
            // degrees), about 0.35, and y and z get the full 0.5.
            const float fade = angle * (1 - length / radius);
            Math::Matrix4 turn;
            Math::Matrix4::rotationXYZ(turn, fade * std::cos((d.x / radius) * kHalfPi),
                                       fade * std::cos((d.y / radius) * kHalfPi),
                                       fade * std::cos((d.z / radius) * kHalfPi));
            position = turn * d + center;
        });
        return;
    }

    // About x and z the matrices turn the other way round from y.
    const float sense = axis == 1 ? 1.0f : -1.0f;
    withAxisComponents(axis, [&](auto axes) {
        deformPositions(*mesh, [&](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            const float length = d.length();
            if (length > radius)
                return;
            // The cosine weakens the turn further with the offset along the axis: for axis 1,
            // radius 10 and d = (0, 6, 0) the weight is 0.4 * 0.59, about 0.24. theta has to be
            // taken before turnAcross changes d.
            const float theta =
                angle * (1 - length / radius) * std::cos((d[decltype(axes)::along] / radius) * kHalfPi);
            turnAcross(d, axes, std::cos(theta), sense * std::sin(theta));
            position = d + center;
        });
    });
}

Core::FrameCost VortexController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG
