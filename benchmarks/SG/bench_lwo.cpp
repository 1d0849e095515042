// Loading LWO2 objects from memory: the reader with its post-processing plus the conversion
// to a mesh (no GL work), beside assimp reading the same bytes with triangulation. Objects
// are grids of quads (two surfaces alternating by row, a TXUV map, PTAG) made by the
// project's writer: 50k quads (100k triangles) and 500k quads (1M triangles, about 23 MB).
// "Flags" 8 converts without edges, 0x48 with them. The heap keeps what it is given back
// (no trimming, no per-block mappings), so that every iteration of both readers runs on
// memory the process already holds instead of timing the kernel's page faults.
#include "AllocationCounter.h"
#include "Core/Property.h"
#include "Rend/ShaderLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/support/LwoFixtures.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <map>

namespace {

const bool heapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

const std::vector<uint8_t>& gridOf(int64_t triangles)
{
    static std::map<int64_t, std::vector<uint8_t>> grids;
    auto& bytes = grids[triangles];
    if (bytes.empty())
        bytes = triangles >= 1000000 ? LwoFixtures::grid(1000, 500) : LwoFixtures::grid(500, 100);
    return bytes;
}

void loadLWO(benchmark::State& state, int32_t flags)
{
    const std::vector<uint8_t>& bytes = gridOf(state.range(0));
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource());
    resource->setName("grid.lwo");
    resource->setData(bytes.data(), uint32_t(bytes.size()));
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(flags);
    SG::MeshLibrary& library = SG::MeshLibrary::instance();
    auto load = [&] {
        Core::Ref<SG::Mesh> mesh = library.loadLWO(Core::Ref<Core::Resource>(resource));
        library.remove(mesh);
        return mesh ? mesh->getFaceCount() : 0;
    };
    size_t faces = load(); // untimed: grows the heap to its working size
    for (auto _ : state)
        faces = load();
    if (faces != size_t(state.range(0)))
        state.SkipWithError("unexpected face count");
    state.counters["MB"] = double(bytes.size()) / 1e6;
    Rend::ShaderLibrary::destroyInstance();
}

void BM_LwoLoad(benchmark::State& state)
{
    loadLWO(state, 0x8);
}

void BM_LwoLoadWithEdges(benchmark::State& state)
{
    loadLWO(state, 0x48);
}

void BM_AssimpRead(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = gridOf(state.range(0));
    auto read = [&] {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_Triangulate, "lwo");
        size_t faces = 0;
        for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
        return faces;
    };
    size_t faces = read(); // untimed, as for ours
    for (auto _ : state)
        faces = read();
    if (faces != size_t(state.range(0)))
        state.SkipWithError("assimp read an unexpected face count");
}

} // namespace

BENCHMARK(BM_LwoLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LwoLoadWithEdges)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
