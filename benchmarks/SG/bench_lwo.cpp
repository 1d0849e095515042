// Loading LWO2 objects from memory: the reader with its post-processing plus the conversion
// to a mesh (no GL work), beside assimp reading the same bytes with triangulation. Objects
// are grids of quads (two surfaces alternating by row, a TXUV map, PTAG) made by the
// project's writer: 50k quads (100k triangles) and 500k quads (1M triangles, about 23 MB);
// and the terrain export of a 1025 x 1025 height map seen from its centre (patch size 257:
// the corner patches one level coarser, 1.7M triangles, about 46 MB), input that is already
// triangles. Each of ours reports xAssimp, its time over the last assimp run on the same
// object (run with --benchmark_enable_random_interleaving for ratios under a varying load).
// "Flags" 8 converts without edges, 0x48 with them. The heap keeps what it is given back
// (no trimming, no per-block mappings), so that every iteration of both readers runs on
// memory the process already holds instead of timing the kernel's page faults.
#include "AllocationCounter.h"
#include "Core/container/Property.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/support/LwoFixtures.h"
#include "SG/support/TerrainFixtures.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace {

const bool heapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

constexpr int64_t kTerrain = 0; // the object argument that stands for the terrain export

const std::vector<uint8_t>& terrainObject()
{
    static const std::vector<uint8_t> bytes = [] {
        const auto terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(1025), 257, {1, 0.25f, 1});
        Math::Matrix4 identity;
        terrain->selectLOD(Vis::Frustum(), Math::Vector3(0, 60, 0), Math::Matrix4::identity(identity));
        terrain->buildIndices();
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("bench-lwo-terrain-" + std::to_string(getpid()) + ".lwo");
        return TerrainFixtures::exportedBytes(*terrain, path.string());
    }();
    return bytes;
}

// The object of a benchmark argument: the terrain, or a grid of that many triangles.
const std::vector<uint8_t>& objectOf(int64_t argument)
{
    if (argument == kTerrain)
        return terrainObject();
    static std::map<int64_t, std::vector<uint8_t>> grids;
    auto& bytes = grids[argument];
    if (bytes.empty())
        bytes = argument >= 1000000 ? LwoFixtures::grid(1000, 500) : LwoFixtures::grid(500, 100);
    return bytes;
}

// This thread's CPU seconds, the clock the reported times use.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Times the benchmark's loop over `load` (after one untimed call that grows the heap to its
// working size); the CPU seconds per call. The face count must come out the same each time.
template <class Load>
double timeLoads(benchmark::State& state, Load&& load, size_t& faces)
{
    faces = load();
    const double start = cpuSeconds();
    for (auto _ : state)
        if (load() != faces)
            state.SkipWithError("the face count changed");
    return (cpuSeconds() - start) / double(state.iterations());
}

std::map<int64_t, double>& assimpSeconds() // per object argument, of the last assimp run
{
    static std::map<int64_t, double> seconds;
    return seconds;
}

void loadLWO(benchmark::State& state, int32_t flags)
{
    const std::vector<uint8_t>& bytes = objectOf(state.range(0));
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource());
    resource->setName("object.lwo");
    resource->setData(bytes.data(), uint32_t(bytes.size()));
    resource->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(flags);
    SG::MeshLibrary& library = SG::MeshLibrary::instance();
    size_t faces = 0;
    const double seconds = timeLoads(state, [&] {
        Core::Ref<SG::Mesh> mesh = library.loadLWO(Core::Ref<Core::Resource>(resource));
        library.remove(mesh);
        return mesh ? size_t(mesh->getFaceCount()) : 0;
    }, faces);
    if (state.range(0) != kTerrain && faces != size_t(state.range(0)))
        state.SkipWithError("unexpected face count");
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["faces"] = double(faces);
    const auto assimp = assimpSeconds().find(state.range(0));
    if (assimp != assimpSeconds().end())
        state.counters["xAssimp"] = seconds / assimp->second;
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
    const std::vector<uint8_t>& bytes = objectOf(state.range(0));
    size_t faces = 0;
    assimpSeconds()[state.range(0)] = timeLoads(state, [&] {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_Triangulate, "lwo");
        size_t read = 0;
        for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
            read += scene->mMeshes[m]->mNumFaces;
        return read;
    }, faces);
    if (state.range(0) != kTerrain && faces != size_t(state.range(0)))
        state.SkipWithError("assimp read an unexpected face count");
    state.counters["faces"] = double(faces);
}

} // namespace

// Assimp first, so that each of ours has its time to compare with. Argument: the grid's
// triangles, or 0 for the terrain.
BENCHMARK(BM_AssimpRead)->Arg(100000)->Arg(1000000)->Arg(kTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LwoLoad)->Arg(100000)->Arg(1000000)->Arg(kTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LwoLoadWithEdges)->Arg(100000)->Arg(1000000)->Arg(kTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
