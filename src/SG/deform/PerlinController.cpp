/*
 * Samples one noise value per vertex and turns it into a separate move for x, y and z, as chosen
 * by the Displace bits. The vertices are written directly in a loop that also reads their normals,
 * so the normals must stay as they were until the loop ends; only then are the planes and normals
 * rebuilt. The cost estimate is independent of the current parameters and assumes the longest
 * turbulence sum.
 */
#include "SG/deform/PerlinController.h"

#include "Math/Perlin.h"
#include "SG/deform/DeformerFrame.h"

#include <algorithm>

namespace SG {

namespace {

constexpr double kMostOctaves = 128; // turbulence halves the largest float 128 times down to 1

// The noise of one offset for a clamped type (0..3) and axis (0..2).
float noiseAt(const Math::Perlin& perlin, int32_t type, int32_t axis, const Math::Vector3& d, float frequency)
{
    switch (type) {
    case 0:
        return perlin.noise1(d[axis]);
    case 1:
        return axis == 0 ? perlin.noise2(d.x, d.y) : axis == 1 ? perlin.noise2(d.y, d.z) : perlin.noise2(d.z, d.y);
    case 2:
        return perlin.noise3(d.x, d.y, d.z);
    default:
        return perlin.turbulence(d.x, d.y, d.z, frequency);
    }
}

// One component's move: along the axis when its own bit is set, else along the normal's
// component when the normal bit is set, else none.
float moveOf(int32_t bits, int32_t axisBit, int32_t normalBit, float scale, float normal, float noise)
{
    // The axis bit wins when both are set: 0x9 moves x by scale times noise and ignores the
    // normal.
    if (bits & axisBit)
        return scale * noise;
    if (bits & normalBit)
        return normal * scale * noise;
    return 0;
}

} // namespace

PerlinController::PerlinController()
{
    setName("Perlin");
    addIntegerParameter(*this, "Axis", "axis", 1);
    addIntegerParameter(*this, "Displace", "displace", 1);
    addIntegerParameter(*this, "Type", "type", 0);
    addFloatParameter(*this, "Frequency", "frequency", 1.0f);
    addVectorParameter(*this, "Offset", "position");
    addVectorParameter(*this, "Scale", "scale", {1, 1, 1});
}

void PerlinController::apply(float timeSec)
{
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const int32_t axis = std::clamp(parameters.integer("Axis"), 0, 2);
    // Not clamped, as moveOf tests single bits: those outside the six masks have no effect.
    const int32_t bits = parameters.integer("Displace");
    const int32_t type = std::clamp(parameters.integer("Type"), 0, 3);
    const float frequency = parameters.number("Frequency");
    const Math::Vector3 offset = parameters.vector("Offset");
    const Math::Vector3 scale = parameters.vector("Scale");
    if (!parameters.finite())
        return;

    const Math::Perlin& perlin = *Math::Perlin::instance();
    for (MeshVertex& vertex : mesh->getVertices()) {
        Math::Vector3 d = vertex.position - offset;
        // Sampled before d changes, so the three components share one value. With Displace 0x11,
        // noise 0.5, Scale 2 and a normal y of 0.5, x moves by 1 and y by 0.5.
        const float n = noiseAt(perlin, type, axis, d, frequency);
        d.x += moveOf(bits, 0x1, 0x8, scale.x, vertex.normal.x, n);
        d.y += moveOf(bits, 0x2, 0x10, scale.y, vertex.normal.y, n);
        d.z += moveOf(bits, 0x4, 0x20, scale.z, vertex.normal.z, n);
        vertex.position = d + offset;
    }
    mesh->computeFacePlanes();
    mesh->computeVertexNormals();
}

Core::FrameCost PerlinController::frameCost() const
{
    Core::FrameCost cost = deformCost(*this);
    // Counts 127 updates per vertex, so 1000 vertices give 127000; without a mesh the figure from
    // deformCost stands.
    if (const Core::Ref<Mesh> mesh = deformableMesh(*this))
        cost.updates = (kMostOctaves - 1) * mesh->getVertexCount();
    return cost;
}

} // namespace SG
