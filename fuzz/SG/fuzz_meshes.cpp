// Feeds arbitrary bytes to the mesh readers. The first byte picks the path and its options:
// LWO2 objects through the reader, its post-processing and the conversion to a mesh, with "Flags" 0x40 (edges) when
// bit 1 is set. Seeds are the LWO2 fixtures made by the project's writer. Any crash,
// sanitizer report or exception is a bug: bad objects yield null.
#include "Core/FuzzSeeds.h"
#include "Core/Property.h"
#include "Rend/ShaderLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/support/LwoFixtures.h" // from tests/

#include <string>

namespace {

constexpr uint8_t kEdgesBit = 0x2;

void readLWO(const uint8_t* data, size_t size, bool edges)
{
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource());
    resource->setName("fuzz.lwo");
    resource->setData(data, uint32_t(size));
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(edges ? 0x48 : 0x8);
    SG::MeshLibrary::instance().loadLWO(Core::Ref<Core::Resource>(resource));
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSeeds::writeIfAsked([](const std::string& folder) {
        for (const auto& [name, bytes] : LwoFixtures::seeds()) {
            const std::string text(bytes.begin(), bytes.end());
            FuzzSeeds::writeSeed(folder, "lwo_" + name, char(0), text);
            FuzzSeeds::writeSeed(folder, "lwo_edges_" + name, char(kEdgesBit), text);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    readLWO(data + 1, size - 1, (data[0] & kEdgesBit) != 0);
    return 0;
}
