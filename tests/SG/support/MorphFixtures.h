// Fixtures of the bevel, extrude and morph tests, fuzz seeds and benchmarks: the unit quad,
// envelopes, operation frames laid out field by field, and morph targets made from a mesh.
#pragma once

#include "Core/Ref.h"
#include "Math/Envelope.h"
#include "SG/deform/edit/MorphTarget.h"
#include "SG/mesh/Mesh.h"

#include <cstdint>
#include <string>

namespace SGTest {

// (0,0,0), (1,0,0), (1,1,0), (0,1,0) with faces (0,1,2) and (0,2,3), normals (0,0,1),
// batches built; flags 0x11 (normals, client arrays).
Core::Ref<SG::Mesh> makeQuad();

// Linear from `from` at 0 s to `to` at 1 s.
Core::Ref<Math::Envelope> linearEnvelope(float from, float to);

// An operation frame of a bevel or extrude controller as a stream holds it: face,
// direction, then the envelopes' object frames.
std::string operationBytes(int32_t face, float x, float y, float z, const std::string& envelopes);

// A controller frame: class name, no variables, the name, the count and the operations.
std::string operationControllerFrame(const char* className, const char* name, uint32_t count,
                                     const std::string& operations);

// A target holding the mesh's vertices with every position mapped by `shape`.
template <class Shape>
SG::MorphTarget targetOf(const std::string& name, const SG::Mesh& mesh, Shape&& shape)
{
    SG::MorphTarget target{name, mesh.getVertices()};
    for (SG::MeshVertex& v : target.vertices)
        v.position = shape(v.position);
    return target;
}

} // namespace SGTest
