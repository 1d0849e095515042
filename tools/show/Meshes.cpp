/*
 * Builds a torus in code and turns meshes into MSH bytes. torusMsh adds the vertices ring by ring,
 * joins neighbours with addQuad, computes the face planes and passes the mesh to batchedMsh. Face
 * indices rest on the order in which the vertices were added.
 */
#include "show/Meshes.h"

#include "Rend/programs/Shader.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/Mesh.h"

#include <cmath>
#include <sstream>

namespace Show {

std::vector<uint8_t> batchedMsh(SG::Mesh& mesh)
{
    // Batches come before writing so that the bytes include them. The caller's own mesh is
    // changed.
    mesh.buildBatches();
    std::ostringstream out;
    SG::writeMSH(out, mesh);
    const std::string bytes = out.str();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void addQuad(SG::Mesh& mesh, const Core::Ref<Rend::Shader>& material, uint32_t a, uint32_t b, uint32_t c,
             uint32_t d)
{
    SG::MeshFace first, second;
    first.material = second.material = material;
    // Both triangles share the diagonal a-c and keep the winding of a, b, c, d.
    first.indices[0] = a, first.indices[1] = b, first.indices[2] = c;
    second.indices[0] = a, second.indices[1] = c, second.indices[2] = d;
    mesh.addFace(first);
    mesh.addFace(second);
}

namespace {

// 0 to 1 over the first half of a circle and back over the second: coordinates that meet
// themselves where the circle closes, so the last strip shows no squeezed copy of the picture.
float mirrored(float turnFraction)
{
    // 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5 again.
    return 1 - std::fabs(2 * turnFraction - 1);
}

} // namespace

std::vector<uint8_t> torusMsh(const TorusDesc& desc)
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh(desc.rings * desc.sides, 2 * desc.rings * desc.sides));
    const float turn = 6.2831853f;
    for (uint32_t i = 0; i < desc.rings; ++i) {
        const float u = float(i) / float(desc.rings), ringAngle = u * turn;
        const Math::Vector3 out(std::cos(ringAngle), 0, std::sin(ringAngle));
        for (uint32_t j = 0; j < desc.sides; ++j) {
            const float v = float(j) / float(desc.sides), sideAngle = v * turn;
            SG::MeshVertex vertex;
            // A unit vector, since out has length 1 and is at right angles to Y; the position can
            // therefore scale it by the tube's radius.
            vertex.normal = out * std::cos(sideAngle) + Math::Vector3(0, std::sin(sideAngle), 0);
            vertex.position = out * desc.radius + vertex.normal * desc.tube;
            vertex.u = mirrored(u);
            vertex.v = mirrored(v);
            mesh->addVertex(vertex);
        }
    }
    const Core::Ref<Rend::Shader> material(new Rend::Shader(desc.material));
    for (uint32_t i = 0; i < desc.rings; ++i) {
        for (uint32_t j = 0; j < desc.sides; ++j) {
            // The remainders close both circles: with 48 rings, ring 47 joins ring 0.
            const uint32_t next = (i + 1) % desc.rings, up = (j + 1) % desc.sides;
            const uint32_t a = i * desc.sides + j, aUp = i * desc.sides + up;
            const uint32_t b = next * desc.sides + j, bUp = next * desc.sides + up;
            addQuad(*mesh, material, a, aUp, bUp, b); // counter-clockwise seen from outside the tube
        }
    }
    // Needs the finished faces, and must precede batchedMsh, which writes the planes as they
    // stand.
    mesh->computeFacePlanes();
    return batchedMsh(*mesh);
}

} // namespace Show
