/*
 * Bends a mesh in place by moving each vertex into a bend frame, wrapping its y coordinate around
 * a circle and moving it back. The parameters are all read and checked before the first vertex is
 * touched, so a stopped apply leaves the mesh whole.
 */
#include "SG/deform/BendController.h"

#include "Math/Matrix4.h"
#include "SG/deform/DeformerFrame.h"

#include <algorithm>
#include <cmath>

namespace SG {

BendController::BendController()
{
    setName("Bend");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addVectorParameter(*this, "Center", "position");
    addFloatParameter(*this, "Radius", "radius", 1.0f);
    addFloatParameter(*this, "Angle", "angle", 0.0f);
    addFloatParameter(*this, "Direction", "direction", 0.0f);
}

void BendController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    // Choices outside the range go to the nearest end: 7 acts as 2, -3 as 0.
    const int32_t axis = std::clamp(parameters.integer("Axis"), 0, 2);
    const float direction = parameters.number("Direction");
    const float radius = parameters.number("Radius");
    const float angle = parameters.number("Angle");
    const Math::Vector3 center = parameters.vector("Center");
    // Radius of the circle: "Radius" 2 and "Angle" 0.5 give r = 4. Zero marks an angle too small
    // to divide by.
    const float r = std::fabs(angle) > 0.0001f ? radius / angle : 0.0f;
    // A huge radius over a small angle overflows r: no finite bend either.
    if (!parameters.finite() || r == 0 || !std::isfinite(r))
        return;

    Math::Matrix4 orient, turn;
    if (axis == 0)
        Math::Matrix4::rotationX(orient, -1.5707964f);
    else if (axis == 1)
        Math::Matrix4::rotationY(orient, -1.5707964f);
    else
        Math::Matrix4::identity(orient);
    Math::Matrix4::rotationZ(turn, direction);
    // The right-hand matrix acts first: the turn by "Direction", then the orientation. Both are
    // pure rotations, so the transpose is the inverse.
    const Math::Matrix4 toFrame = orient * turn;
    const Math::Matrix4 fromFrame = toFrame.transpose();

    deformPositions(*mesh, [&](Math::Vector3& position) {
        const Math::Vector3 q = toFrame * (position - center);
        const float a = q.y / r;
        // At q.y = 0 the cosine is -1 and the sine about 0, which leaves the vertex in place. With
        // r = 4, q = (0, 2, 0) has a = 0.5 and lands near (0.49, 1.92, 0). Nothing limits a, so
        // vertices beyond "Radius" bend further.
        const float c = std::cos(3.1415927f - a);
        const float s = std::sin(3.1415927f - a);
        const Math::Vector3 bent(r * c + r - c * q.x, r * s - s * q.x, q.z);
        position = fromFrame * bent + center;
    });
}

Core::FrameCost BendController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG
