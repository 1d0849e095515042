// Feeds arbitrary bytes to the mesh readers through a mesh resource: the first byte picks the
// reader (MSH, LWO2), the second the resource's "Flags". Every mesh that reads has each vertex
// its faces and batches name touched, its derived data rebuilt and its MSH form written and
// read back. Any exception other than std::runtime_error, or any sanitizer report, is a bug.
#include "FuzzSeeds.h"
#include "Core/ClassRegistry.h"
#include "Core/Property.h"
#include "Rend/ShaderLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "show/Meshes.h"

#include <sstream>

namespace {

const char* const kNames[] = {"fuzz.msh", "fuzz.lwo"};

// The content bits of "Flags", one per bit of the flags byte.
int32_t contentFlags(uint8_t byte)
{
    const int32_t bits[] = {0x4, 0x8, 0x10, 0x40, 0x80, 0x100};
    int32_t flags = 0;
    for (int i = 0; i < 6; ++i)
        if (byte & (1 << i))
            flags |= bits[i];
    return flags;
}

float touch(const SG::Mesh& mesh)
{
    float sum = 0;
    for (const SG::MeshFace& face : mesh.getFaces())
        for (uint32_t index : face.indices)
            sum += mesh.getVertex(index).position.x;
    for (const Rend::IndexBatch& batch : mesh.getBatches())
        for (uint32_t i = 0; i < batch.getCount(); ++i)
            sum += mesh.getVertex(batch.getIndex(i)).position.y;
    for (const SG::MeshEdge& edge : mesh.getEdges())
        sum += mesh.getVertex(edge.a).position.z + mesh.getVertex(edge.b).position.z;
    return sum;
}

void exercise(SG::Mesh& mesh)
{
    volatile float sink = touch(mesh);
    (void)sink;
    mesh.computeNormals();
    mesh.computeEdgePlanes();
    mesh.computeBounds();
    Math::Vector3 hit;
    mesh.intersectSegment(mesh.getBounds().getCenter() + Math::Vector3(0, 0, 2), mesh.getBounds().getCenter(), hit);
    std::ostringstream out;
    SG::writeMSH(out, mesh);
    const std::string bytes = out.str();
    if (!SG::readMSH(mesh.getName(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        abort(); // what the writer writes must read back
}

std::string seed(int32_t flagsByte, const std::vector<uint8_t>& bytes)
{
    return std::string(1, char(flagsByte)) + std::string(bytes.begin(), bytes.end());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Core::ClassRegistry::instance().registerCoreClasses();
    SG::registerClasses();
    FuzzSeeds::writeIfAsked([](const std::string& folder) {
        Show::TorusDesc small;
        small.rings = 6;
        small.sides = 4;
        const std::vector<uint8_t> torus = Show::torusMsh(small);
        FuzzSeeds::writeSeed(folder, "msh-buffers", '\0', seed(0x02, torus));
        FuzzSeeds::writeSeed(folder, "msh-everything", '\0', seed(0x3f, torus));
        FuzzSeeds::writeSeed(folder, "msh-deformable", '\0', seed(0x04, torus));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource);
    resource->setName(kNames[data[0] % 2]);
    resource->setData(data + 2, static_cast<uint32_t>(size - 2));
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(contentFlags(data[1]));
    try {
        resource->loadMesh();
        if (resource->getMesh())
            exercise(*resource->getMesh());
    } catch (const std::runtime_error&) {
    }
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    return 0;
}
