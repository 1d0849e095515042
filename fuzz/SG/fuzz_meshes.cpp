// Feeds arbitrary bytes to the mesh readers through a mesh resource, as the container does:
// the first byte picks the reader (even: MSH, odd: LWO2 with its post-processing and
// conversion), the second the resource's "Flags". Every mesh that reads is prepared as its
// flags ask, has each vertex its faces, batches and edges name touched, its derived data
// rebuilt and its MSH form written and read back. Seeds are the sample torus, the LWO2
// fixtures made by the project's writers and two exported terrains (the larger one with
// four-byte indices). Any crash, sanitizer report or exception is a bug:
// bad data yields no mesh.
#include "FuzzBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/FuzzSeeds.h"
#include "Core/container/Property.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/support/LwoFixtures.h" // from tests/
#include "SG/support/TerrainFixtures.h"
#include "show/Meshes.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const char* const kNames[] = {"fuzz.msh", "fuzz.lwo"};
const int32_t kFlagBits[] = {0x4, 0x8, 0x10, 0x40, 0x80, 0x100}; // "Flags" bit for bit i of the byte

int32_t contentFlags(uint8_t byte)
{
    int32_t flags = 0;
    for (int i = 0; i < 6; ++i)
        if (byte & (1 << i))
            flags |= kFlagBits[i];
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
    const Math::Vector3 centre = mesh.getBounds().getCenter();
    mesh.intersectSegment(centre + Math::Vector3(0, 0, 2), centre, hit);
    std::ostringstream out;
    SG::writeMSH(out, mesh);
    const std::string bytes = out.str();
    if (mesh.getVertexCount() > 0 &&
        !SG::readMSH(mesh.getName(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        abort(); // what the writer writes must read back
}

std::string seed(uint8_t flagsByte, const std::vector<uint8_t>& bytes)
{
    return std::string(1, char(flagsByte)) + std::string(bytes.begin(), bytes.end());
}

// A small terrain at mixed levels, and a 257 x 257 one with only its last patch drawn,
// whose far corners need four-byte indices.
void writeTerrainSeeds(const std::string& folder)
{
    const auto small = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(17), 9, {1, 0.1f, 1});
    const int32_t smallLevels[] = {0, 1, 2, 0};
    for (size_t k = 0; k < small->getPatches().size(); ++k)
        small->getPatches()[k].lod = smallLevels[k];
    small->buildIndices();
    FuzzSeeds::writeSeed(folder, "lwo_terrain", char(1), seed(0x02, TerrainFixtures::exportedBytes(*small, folder + "/.terrain")));

    const auto large = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(257), 17, {1, 0.1f, 1});
    for (SG::TerrainPatch& p : large->getPatches())
        p.lod = -1;
    large->getPatches().back().lod = 3;
    large->buildIndices();
    FuzzSeeds::writeSeed(folder, "lwo_terrain_vx4", char(1), seed(0x02, TerrainFixtures::exportedBytes(*large, folder + "/.terrain")));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    Core::ClassRegistry::instance().registerCoreClasses();
    SG::registerClasses();
    FuzzSeeds::writeIfAsked([](const std::string& folder) {
        Show::TorusDesc small;
        small.rings = 6;
        small.sides = 4;
        const std::vector<uint8_t> torus = Show::torusMsh(small);
        FuzzSeeds::writeSeed(folder, "msh_buffers", char(0), seed(0x02, torus));
        FuzzSeeds::writeSeed(folder, "msh_everything", char(0), seed(0x3f, torus));
        FuzzSeeds::writeSeed(folder, "msh_deformable", char(0), seed(0x04, torus));
        for (const auto& [name, bytes] : LwoFixtures::seeds()) {
            FuzzSeeds::writeSeed(folder, "lwo_" + name, char(1), seed(0x02, bytes));
            FuzzSeeds::writeSeed(folder, "lwo_edges_" + name, char(1), seed(0x0a, bytes));
        }
        writeTerrainSeeds(folder);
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
    resource->loadMesh();
    if (resource->getMesh())
        exercise(*resource->getMesh());
    resource = nullptr;
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    return 0;
}
