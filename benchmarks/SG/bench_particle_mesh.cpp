// The particle mesh's frame before drawing over a 100,000-vertex mesh: points refreshed
// from the mesh, world depths from the near plane, indices sorted near to far. Beside it a
// floor doing the same copy, transform, dot product and index sort over plain vectors.
// (Filling the vertex buffer needs a GL context and is not measured here.)
#include "Math/Matrix4.h"
#include "SG/particles/ParticleDepth.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/support/MeshFixtures.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const Math::Plane kNearPlane(0.3f, 0.2f, 0.9f, 4);

// 317 x 317 = 100,489 vertices.
Core::Ref<SG::Mesh> cloudMesh()
{
    return SGTest::makeGrid(316, 316);
}

void BM_ParticleMeshRefresh(benchmark::State& state)
{
    SG::ParticleMesh cloud;
    cloud.setMesh(cloudMesh());
    cloud.setRotation({0.3f, 0.2f, 0.1f});
    cloud.updateTransform();
    cloud.refresh(kNearPlane);
    const size_t before = Bench::allocationCount();
    size_t frames = 0;
    for (auto _ : state) {
        cloud.refresh(kNearPlane);
        benchmark::DoNotOptimize(cloud.getSortedIndices().data());
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    state.SetItemsProcessed(int64_t(frames) * cloud.getPointCount());
}

void BM_PlainMeshRefresh(benchmark::State& state)
{
    const Core::Ref<SG::Mesh> mesh = cloudMesh();
    SG::ParticleMesh placed; // for the same world matrix
    placed.setRotation({0.3f, 0.2f, 0.1f});
    placed.updateTransform();
    const Math::Matrix4 world = placed.getWorldMatrix();
    const std::vector<SG::MeshVertex>& vertices = mesh->getVertices();
    std::vector<Math::Vector3> points(vertices.size());
    std::vector<float> depths(vertices.size());
    std::vector<int32_t> order(vertices.size());
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            order[i] = int32_t(i);
            points[i] = vertices[i].position;
            depths[i] = Math::dot(kNearPlane, world * points[i]);
        }
        const float* d = depths.data();
        std::sort(order.begin(), order.end(), [d](int32_t a, int32_t b) { return SG::nearerThan(d[a], d[b]); });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(vertices.size()));
}

} // namespace

BENCHMARK(BM_ParticleMeshRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMeshRefresh)->Unit(benchmark::kMillisecond);
