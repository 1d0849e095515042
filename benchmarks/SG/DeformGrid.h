// DeformGrid: what the deformer benchmarks share: a flat grid over [-1, 1]^2 in the xy
// plane made ready for deforming, and the timed loop of a model's restore and one
// controller's apply, which reports heap allocations per apply and vertices per second.
#pragma once

#include "AllocationCounter.h"
#include "SG/support/MeshFixtures.h"

#include "SG/core/Controller.h"
#include "SG/mesh/Model.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace DeformGrid {

// (cells + 1)^2 vertices with smooth normals, drawn from client arrays; without faces when
// asked.
inline Core::Ref<SG::Mesh> grid(uint32_t cells, bool faces = true)
{
    Core::Ref<SG::Mesh> mesh = SGTest::makeGrid(cells, cells);
    for (SG::MeshVertex& v : mesh->getVertices())
        v.position = Math::Vector3(v.position.x * (2.0f / float(cells)) - 1,
                                   v.position.y * (2.0f / float(cells)) - 1, 0);
    if (!faces)
        mesh->getFaces().clear();
    mesh->setFlags(SG::Mesh::kNormals | SG::Mesh::kClientArrays);
    mesh->computeNormals();
    return mesh;
}

// Each iteration puts the model (whose mesh is `mesh`) back to rest at `timeSec`, then
// applies the controller.
inline void runApplies(benchmark::State& state, SG::Model& model, const SG::Mesh& mesh, SG::Controller& controller,
                       float timeSec)
{
    size_t applies = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        model.update(timeSec); // back to rest
        controller.apply(timeSec);
        benchmark::DoNotOptimize(mesh.getVertices().data());
        ++applies;
    }
    state.counters["allocs/apply"] = double(Bench::allocationCount() - before) / double(applies);
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.getVertexCount());
}

} // namespace DeformGrid
