// Feeds arbitrary bytes to the container reader and the object stream, plain and through
// the gzip stream (both as raw, possibly corrupt gzip data and as well-formed gzip of the
// bytes); mesh resources among them make their meshes. Any exception other than
// std::runtime_error, or any sanitizer report, is a bug.
#include "FuzzBudget.h"
#include "FuzzSeeds.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/container/GzStream.h"
#include "Core/container/PPCFormat.h"
#include "Core/ContainerFixture.h" // from tests/: the sample container our writer makes
#include "Rend/programs/ShaderLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "Core/container/Property.h"
#include "show/Meshes.h"

#include <sstream>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace {

void registerClasses()
{
    Core::ClassRegistry::instance().registerCoreClasses();
    SG::registerClasses();
}

// A container of one mesh resource: a small torus that builds its edges and edge planes.
std::string meshContainerBytes()
{
    Show::TorusDesc torus;
    torus.rings = 5;
    torus.sides = 3;
    const std::vector<uint8_t> bytes = Show::torusMsh(torus);
    Core::Ref<SG::MeshResource> mesh(new SG::MeshResource);
    mesh->setName("torus.msh");
    mesh->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    mesh->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(0x1CC);
    mesh->loadMesh(); // the stored "Flags" are those of the mesh it makes
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->add(mesh);
    std::ostringstream out;
    container->write(out);
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    return out.str();
}

std::string gzipped(const std::string& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size())) + 32;
    std::string out(size, '\0');
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void readContainer(std::istream& in)
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    try {
        container->read(in);
    } catch (const std::runtime_error&) {
    }
}

void readThroughGzip(const std::string& fileBytes)
{
    const int fd = memfd_create("fuzz", 0);
    if (fd < 0)
        abort();
    if (write(fd, fileBytes.data(), fileBytes.size()) != static_cast<ssize_t>(fileBytes.size()))
        abort();
    lseek(fd, 0, SEEK_SET);
    {
        Core::gzifstream in(fd, std::ios::binary);
        readContainer(in);
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    registerClasses();
    FuzzSeeds::writeIfAsked([](const std::string& folder) {
        const std::string valid = sampleContainerBytes();
        FuzzSeeds::writeSeed(folder, "plain", '\0', valid);
        FuzzSeeds::writeSeed(folder, "gzip", '\1', gzipped(valid));
        FuzzSeeds::writeSeed(folder, "wrapped", '\2', valid);
        FuzzSeeds::writeSeed(folder, "objects", '\3', valid.substr(10));
        FuzzSeeds::writeSeed(folder, "meshes", '\0', meshContainerBytes());
        // The header's entry count and every field of the first entry at their largest.
        FuzzSeeds::writeLargestFieldSeeds(folder, "plain", '\0', valid, 6, 80);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        std::istringstream in(bytes);
        readContainer(in);
        break;
    }
    case 1:
        readThroughGzip(bytes); // raw, possibly corrupt gzip data
        break;
    case 2:
        readThroughGzip(gzipped(bytes)); // well-formed gzip of arbitrary content
        break;
    default: {
        std::istringstream in(bytes);
        try {
            for (int i = 0; i < 16 && in; ++i)
                Core::ClassRegistry::instance().readObject(in);
        } catch (const std::runtime_error&) {
        }
    }
    }
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    return 0;
}
