// One shadow volume a frame for a closed 100,000-triangle sphere: the point-light build
// (classify the faces, walk the edges for the silhouette, both caps into the mesh's reused
// vector) and the directional one, beside a floor that only copies every face's three
// corners into a reused vector of the same kind.
#include "SG/support/SphereMesh.h"
#include "AllocationCounter.h"

#include "SG/render/ShadowVolume.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kSlices = 250, kStacks = 201; // 100,000 triangles

const Core::Ref<SG::Mesh>& sphere()
{
    static const Core::Ref<SG::Mesh> mesh = SGTest::makeSphere(kSlices, kStacks, 1);
    return mesh;
}

template <class Build>
void runBuild(benchmark::State& state, Build build)
{
    SG::Mesh& mesh = *sphere();
    build(mesh); // the first frame sizes the vector
    size_t frames = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        build(mesh);
        benchmark::DoNotOptimize(mesh.getShadowVolume().data());
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    state.counters["vertices"] = double(mesh.getShadowVolume().size());
    state.counters["faces"] = double(mesh.getFaceCount());
}

void BM_PointLightShadowVolume(benchmark::State& state)
{
    runBuild(state, [](SG::Mesh& mesh) { SG::buildPointLightShadowVolume(mesh, {0.5f, 4, 0.3f}); });
}

void BM_DirectionalLightShadowVolume(benchmark::State& state)
{
    runBuild(state, [](SG::Mesh& mesh) { SG::buildDirectionalLightShadowVolume(mesh, {0.2f, 1, 0.1f}); });
}

// The floor: every face's corners, in order, into the reused vector.
void BM_CopyFaceCorners(benchmark::State& state)
{
    const SG::Mesh& mesh = *sphere();
    std::vector<Math::Vector4> corners;
    corners.reserve(3 * size_t(mesh.getFaceCount()));
    for (auto _ : state) {
        corners.clear();
        for (const SG::MeshFace& face : mesh.getFaces())
            for (uint32_t index : face.indices)
                corners.emplace_back(mesh.getVertex(index).position, 1.0f);
        benchmark::DoNotOptimize(corners.data());
    }
    state.counters["vertices"] = double(corners.size());
}

BENCHMARK(BM_CopyFaceCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointLightShadowVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectionalLightShadowVolume)->Unit(benchmark::kMillisecond);

} // namespace
