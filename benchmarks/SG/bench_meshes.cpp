// Mesh preparation on a 1M-triangle grid (500k vertices) beside a floor measured in the same
// run: per face, read the three positions and add their sum into the three vertices' normals.
// Also buildEdges at 100k triangles (it must stay linear) and the MSH load of the 1M mesh.
#include "AllocationCounter.h"
#include "SG/support/MeshFixtures.h"

#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MSHFormat.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// The side is also the key gridMesh picks a cache slot by: n x n cells give 2n² triangles and (n +
// 1)² vertices, here 2 x 707² and 708².
constexpr uint32_t kMillionSide = 707;       // 707 x 707 cells: 999,698 triangles, 501,264 vertices
constexpr uint32_t kHundredThousandSide = 224; // 100,352 triangles

// Builds each grid on first use and hands out the same mutable mesh afterwards, so what one
// benchmark writes into it is what the next one finds. Any side other than kMillionSide shares the
// second slot, whose first caller fixes its size: asking for 300 after 224 would return the 224
// grid.
SG::Mesh& gridMesh(uint32_t side)
{
    static Core::Ref<SG::Mesh> million, hundredThousand;
    Core::Ref<SG::Mesh>& mesh = side == kMillionSide ? million : hundredThousand;
    if (!mesh) {
        mesh = SGTest::makeGrid(side, side, Core::Ref<Rend::Shader>(new Rend::Shader("grid")));
        // A gentle wave so that normals and tangents vary.
        for (SG::MeshVertex& v : mesh->getVertices())
            v.position.z = 0.1f * float((int(v.position.x) ^ int(v.position.y)) & 7);
        // Has to follow the wave, whose heights run from 0 to 0.7 (x = 5, y = 3 gives 5 ^ 3 = 6,
        // so z = 0.6); taken earlier, the normals would be those of the flat grid.
        mesh->computeNormals();
    }
    return *mesh;
}

// Call it after the timing loop, when the iteration count is final.
void setFaces(benchmark::State& state, const SG::Mesh& mesh)
{
    state.counters["faces"] = double(mesh.getFaceCount());
    // Widened before multiplying: at 999,698 faces, 2,149 iterations already pass the 32-bit
    // signed limit.
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.getFaceCount());
}

void BM_Floor(benchmark::State& state)
{
    SG::Mesh& mesh = gridMesh(kMillionSide);
    SG::MeshVertex* vertices = mesh.getVertices().data();
    for (auto _ : state) {
        for (const SG::MeshFace& face : mesh.getFaces()) {
            const Math::Vector3 sum = vertices[face.indices[0]].position + vertices[face.indices[1]].position +
                                      vertices[face.indices[2]].position;
            // Nothing clears or normalises the normals, so the sums pile up over the iterations;
            // only the reads and writes are of interest here.
            vertices[face.indices[0]].normal += sum;
            vertices[face.indices[1]].normal += sum;
            vertices[face.indices[2]].normal += sum;
        }
        benchmark::DoNotOptimize(vertices);
        // Together with the escaped pointer this makes the compiler treat the stores as observed,
        // so it cannot drop them.
        benchmark::ClobberMemory();
    }
    setFaces(state, mesh);
}

void BM_ComputeNormals(benchmark::State& state)
{
    SG::Mesh& mesh = gridMesh(kMillionSide);
    // Read after gridMesh, so that building the grid on first use is not counted.
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        mesh.computeNormals();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/call"] = double(Bench::allocationCount() - before) / double(state.iterations());
    setFaces(state, mesh);
}

void BM_FacePlanesAndVertexNormals(benchmark::State& state)
{
    SG::Mesh& mesh = gridMesh(kMillionSide);
    for (auto _ : state) {
        mesh.computeFacePlanes();
        mesh.computeVertexNormals();
        benchmark::ClobberMemory();
    }
    setFaces(state, mesh);
}

void BM_ComputeEdgePlanes(benchmark::State& state)
{
    SG::Mesh& mesh = gridMesh(kMillionSide);
    for (auto _ : state) {
        mesh.computeEdgePlanes();
        benchmark::ClobberMemory();
    }
    setFaces(state, mesh);
}

void BM_ComputeTangents(benchmark::State& state)
{
    SG::Mesh& mesh = gridMesh(kMillionSide);
    for (auto _ : state) {
        mesh.computeTangents();
        benchmark::ClobberMemory();
    }
    setFaces(state, mesh);
}

// The two sides differ about 9.96 times in faces, so linear growth shows as a similar
// items_per_second for both.
void BM_BuildEdges(benchmark::State& state)
{
    SG::Mesh& mesh = gridMesh(uint32_t(state.range(0)));
    for (auto _ : state) {
        mesh.buildEdges();
        benchmark::ClobberMemory();
    }
    state.counters["edges"] = double(mesh.getEdges().size());
    setFaces(state, mesh);
}

void BM_LoadMSH(benchmark::State& state)
{
    SG::Mesh& mesh = gridMesh(kMillionSide);
    mesh.buildBatches();
    std::ostringstream out;
    SG::writeMSH(out, mesh);
    const std::string bytes = out.str();
    for (auto _ : state) {
        // The mesh is released at the end of each iteration, so freeing it is part of the measured
        // time; writing the bytes is not.
        Core::Ref<SG::Mesh> loaded = SG::readMSH("grid.msh", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(loaded.get());
    }
    Rend::ShaderLibrary::destroyInstance();
    state.counters["MB"] = double(bytes.size()) / 1e6;
    setFaces(state, mesh);
}

} // namespace

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacePlanesAndVertexNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeEdgePlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeTangents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildEdges)->Arg(kHundredThousandSide)->Arg(kMillionSide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMSH)->Unit(benchmark::kMillisecond);
