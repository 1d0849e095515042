/*
 * Reads its parameters once for the given time, gives up before touching the mesh when finite()
 * fails, then rewrites the positions in a single pass whose component indices are fixed per axis
 * at compile time. In that pass a vertex is first spread across the height axis; one that stood
 * below the foot line keeps just that, while the others are also pushed along the height and
 * clamped. The push is computed from the spread position, so the two steps can't be swapped. The
 * bounds come last because they depend on the moved vertices.
 */
#include "SG/deform/MeltController.h"

#include "SG/deform/DeformerFrame.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

// The height component and the two spread components of each axis choice.
template <int Height, int A, int B>
struct MeltAxes {
    static constexpr int height = Height, a = A, b = B;
};

// Turns the run-time axis into a type, so that the vertex loop indexes with constants; work runs
// exactly once, and a value other than 0 or 1 takes x as the height.
template <class Work>
void withMeltAxes(int32_t axis, Work&& work)
{
    if (axis == 0)
        work(MeltAxes<2, 0, 1>());
    else if (axis == 1)
        work(MeltAxes<1, 0, 2>());
    else
        work(MeltAxes<0, 2, 1>());
}

float sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

bool isZero(const Math::Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

} // namespace

MeltController::MeltController()
{
    setName("Melt");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addIntegerParameter(*this, "Neg Axis", "neg axis", 0);
    addFloatParameter(*this, "Vis Value", "vis value", 0.0f);
    addFloatParameter(*this, "Bulge", "bulge", 0.0f);
    addFloatParameter(*this, "YBR", "ybr", 0.0f);
    addFloatParameter(*this, "ZBR", "zbr", 0.0f);
    addVectorParameter(*this, "Center", "position");
    addVectorParameter(*this, "Size", "scale", {1, 1, 1});
}

void MeltController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const int32_t axis = std::clamp(parameters.integer("Axis"), 0, 2);
    const bool down = parameters.integer("Neg Axis") > 0;
    // The floor keeps the division below finite. At Vis Value 0 a gap of 0.5 to the half-diagonal
    // becomes 500000, so with a bulge it is usually the height clamp that decides where the vertex
    // ends.
    const float viscosity = std::max(parameters.number("Vis Value"), 0.000001f);
    const float ybr = parameters.number("YBR");
    const float zbr = parameters.number("ZBR");
    const float bulge = parameters.number("Bulge");
    const Math::Vector3 center = parameters.vector("Center");
    const Math::Vector3 size = parameters.vector("Size");
    if (!parameters.finite())
        return;

    float largest = size.x;
    if (size.y > largest)
        largest = size.y;
    if (size.z > largest)
        largest = size.z;
    const Math::Vector3 lo = center - size, hi = center + size;
    const float spread = bulge * ybr;

    withMeltAxes(axis, [&](auto axes) {
        using Axes = decltype(axes);
        constexpr int h = Axes::height, a = Axes::a, b = Axes::b;
        // With Center 0, Size 1 and ZBR 0.5 these are -0.5 and 1.5.
        const float footTop = lo[h] + zbr, ceilingTop = hi[h] + zbr;
        const float halfDiagonal = std::sqrt((hi[a] - center[a]) * (hi[a] - center[a]) +
                                             (hi[b] - center[b]) * (hi[b] - center[b]));
        deformPositions(*mesh, [=](Math::Vector3& position) {
            Math::Vector3 d = position - center;
            Math::Vector3 q = position;
            if (isZero(d))
                d = Math::Vector3(1, 1, 1);
            // Of this substitute only the height survives, since the two cross components are
            // overwritten below.
            if (isZero(q))
                q = Math::Vector3(1, 1, 1);
            const float length = d.length();
            const float r = std::fabs(length) > 0.000001f ? largest / length : 0;
            // The added amount depends on the direction of the offset, not its length: with
            // largest 1 and spread 0.5, offsets of 2 and 4 along a both gain 0.5, giving 2.5 and
            // 4.5.
            q[a] = (d[a] + sign(d[a]) * std::fabs(d[a] * r) * spread) + center[a];
            q[b] = (d[b] + sign(d[b]) * std::fabs(d[b] * r) * spread) + center[b];
            if (position[h] < footTop) {
                position = q;
                return;
            }
            const float ea = q[a] - center[a], eb = q[b] - center[b];
            float e = std::sqrt(ea * ea + eb * eb);
            e += std::max(halfDiagonal - e, 0.0f) / viscosity;
            // Without a bulge nothing is pushed, also where e overflowed.
            const float push = bulge == 0 ? 0.0f : e * bulge;
            if (down) {
                q[h] -= push;
                // The two clamps together keep the higher of the two floors, as those of the other
                // branch keep the lower of the two ceilings.
                if (q[h] <= lo[h])
                    q[h] = lo[h];
                if (q[h] <= footTop)
                    q[h] = footTop;
            } else {
                q[h] += push;
                if (q[h] >= hi[h])
                    q[h] = hi[h];
                if (q[h] >= ceilingTop)
                    q[h] = ceilingTop;
            }
            position = q;
        });
    });
    if (mesh->getVertexCount() > 0)
        mesh->computeBounds();
}

Core::FrameCost MeltController::frameCost() const
{
    return deformCost(*this);
}

} // namespace SG
