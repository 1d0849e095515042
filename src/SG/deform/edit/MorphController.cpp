/*
 * Overwrites mesh positions with a cubic blend of stored shapes. apply turns the amount into four
 * target indices and four weights once per call, then runs one weighted sum per vertex.
 * sharedVertexCount limits the loop in apply, the cost in frameCost and the records in write, so
 * targets of unequal size are treated alike in all three. read and write mirror each other field
 * by field, counts first.
 */
#include "SG/deform/edit/MorphController.h"

#include "Core/stream/Stream.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"
#include "SG/deform/DeformerFrame.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

// Vertex records reserved ahead of reading at most: a stream that cannot tell its length
// grows a target as its records arrive.
constexpr uint32_t kReserveAhead = 1u << 16;

static_assert(sizeof(size_t) >= sizeof(uint64_t), "a target's byte count fits a size_t");

// Eight floats in the order position, normal, u, v, which writeVertex has to match.
MeshVertex readVertex(std::istream& in)
{
    MeshVertex vertex;
    vertex.position = readVector3(in);
    vertex.normal = readVector3(in);
    vertex.u = Core::readFloat(in);
    vertex.v = Core::readFloat(in);
    return vertex;
}

void writeVertex(std::ostream& out, const MeshVertex& vertex)
{
    writeVector3(out, vertex.position);
    writeVector3(out, vertex.normal);
    Core::writeFloat(out, vertex.u);
    Core::writeFloat(out, vertex.v);
}

} // namespace

MorphController::MorphController()
{
    setName("Morph");
    // The default of 1 shows the second target in the list, as whole amounts count from 0.
    addFloatParameter(*this, "Amount", "morph amount", 1.0f);
}

// Targets of 100, 80 and 120 vertices give 80, which keeps an index below the result valid in each
// of them.
size_t MorphController::sharedVertexCount() const
{
    if (targets.empty())
        return 0;
    size_t count = targets.front().vertices.size();
    for (const MorphTarget& target : targets)
        count = std::min(count, target.vertices.size());
    return count;
}

void MorphController::apply(float timeSec)
{
    if (!getOwner() || targets.size() < 2)
        return;
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    if (!mesh)
        return;
    DeformerParameters parameters(*this, timeSec);
    const float amount = parameters.number("Amount");
    if (!parameters.finite() || amount < 0)
        return;

    // The span starts at target i1; fmod in floating point keeps a huge amount defined
    // (from 2^24 on every float is whole, so f is 0 there).
    const size_t n = targets.size();
    // With 4 targets, an amount of 5.25 gives f = 0.25 and i1 = 5 mod 4 = 1, so i0, i2 and i3 are
    // 0, 2 and 3. With 2 targets the indices repeat: i0 equals i2 and i1 equals i3, both tangents
    // become 0, and the blend simply eases from one shape to the other.
    const float whole = std::floor(amount);
    const float f = amount - whole;
    const size_t i1 = size_t(std::fmod(double(whole), double(n)));
    const size_t i0 = i1 == 0 ? n - 1 : i1 - 1;
    const size_t i2 = i1 + 1 == n ? 0 : i1 + 1;
    const size_t i3 = i2 + 1 == n ? 0 : i2 + 1;

    const float f2 = f * f, f3 = f2 * f;
    // h1 and h2 weigh the two end positions and add up to 1; h3 and h4 weigh the tangents there.
    // At f = 0 this is 1, 0, 0, 0, which is exactly target i1; at f = 0.5 it is 0.5, 0.5, 0.125,
    // -0.125.
    const float h1 = 2 * f3 - 3 * f2 + 1;
    const float h2 = -2 * f3 + 3 * f2;
    const float h3 = f3 - 2 * f2 + f;
    const float h4 = f3 - f2;

    const MeshVertex* t0 = targets[i0].vertices.data();
    const MeshVertex* t1 = targets[i1].vertices.data();
    const MeshVertex* t2 = targets[i2].vertices.data();
    const MeshVertex* t3 = targets[i3].vertices.data();
    MeshVertex* vertices = mesh->getVertices().data();
    // The raw pointers above carry no sizes, so this minimum is what keeps the loop inside the
    // mesh and the four targets.
    const size_t count = std::min(size_t(mesh->getVertexCount()), sharedVertexCount());
    for (size_t v = 0; v < count; ++v) {
        const Math::Vector3& p0 = t0[v].position;
        const Math::Vector3& p1 = t1[v].position;
        const Math::Vector3& p2 = t2[v].position;
        const Math::Vector3& p3 = t3[v].position;
        const Math::Vector3 m1 = (p2 - p0) * 0.5f;
        const Math::Vector3 m2 = (p3 - p1) * 0.5f;
        // The result is an absolute position, not an offset, so whatever position the mesh vertex
        // had is replaced. For coordinates 0, 10, 20, 30 at f = 0.5 both tangents are 10 and the
        // sum is 5 + 1.25 - 1.25 + 10 = 15.
        vertices[v].position = ((p1 * h1 + m1 * h3) + m2 * h4) + p2 * h2;
    }
    mesh->computeFacePlanes();
    mesh->computeVertexNormals();
}

// The amount is not sampled here, so the cost is the same at a negative amount, where apply does
// nothing.
Core::FrameCost MorphController::frameCost() const
{
    if (targets.size() < 2)
        return {};
    const Core::Ref<Mesh> mesh = deformableMesh(*this);
    const size_t moved = mesh ? std::min(size_t(mesh->getVertexCount()), sharedVertexCount()) : 0;
    return deformCost(*this, int64_t(moved));
}

void MorphController::read(std::istream& in)
{
    Controller::read(in);
    targets.clear();
    const std::string what = "morph controller '" + getName() + "'";
    const uint32_t vertexCount = Core::readU32(in);
    const uint32_t targetCount = Core::readU32(in);
    checkStream(in, what);
    // A target is its name (at least the NUL) and its records; 64 bits hold the product.
    // Passing this check with one target or more also bounds the vertex count.
    const uint64_t targetBytes = 1 + uint64_t(vertexCount) * sizeof(MeshVertex);
    // With 100 vertices of 32 bytes a target takes at least 3201 bytes, and the declared number of
    // targets is checked against that size before anything is reserved.
    Core::checkCount(in, targetCount, size_t(targetBytes), what + " targets");
    for (uint32_t i = 0; i < targetCount; ++i) {
        MorphTarget target;
        target.name = Core::readString(in);
        target.vertices.reserve(std::min(vertexCount, kReserveAhead));
        // Testing the stream on each pass ends the loop soon after the data runs out, however
        // large the declared count; checkStream then runs before the partial target could be
        // stored.
        for (uint32_t v = 0; v < vertexCount && in; ++v)
            target.vertices.push_back(readVertex(in));
        checkStream(in, what);
        targets.push_back(std::move(target));
    }
}

void MorphController::write(std::ostream& out)
{
    Controller::write(out);
    // Larger targets are cut to the shared count in the stream, so their extra vertices are gone
    // after reading back.
    const size_t vertexCount = sharedVertexCount();
    Core::writeU32(out, uint32_t(vertexCount));
    Core::writeU32(out, uint32_t(targets.size()));
    for (const MorphTarget& target : targets) {
        Core::writeString(out, target.name);
        for (size_t v = 0; v < vertexCount; ++v)
            writeVertex(out, target.vertices[v]);
    }
}

} // namespace SG
