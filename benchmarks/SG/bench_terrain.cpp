// The terrain's per-frame work on a 1025 x 1025 map with patchSize 17 (4,096 patches),
// the camera flying low over it and moving every frame, each step beside a floor in the
// same run: the selection beside the same sphere-frustum tests and squared distances on a
// flat array, the index build beside writing as many indices from per-level patterns
// without snapping, the normals beside a plain cross-product pass over the same list.
// Also the whole moved-camera frame (allocations counted), a still-camera frame and a
// controller rebuild; and the LWO2 export of the whole map at level 0 (about a million
// points, two million triangles) beside one fwrite of a buffer of the same size.
#include "SG/support/TerrainFixtures.h"
#include "AllocationCounter.h"

#include "Core/variables/VectorVariable.h"
#include "SG/geometry/TerrainController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using Math::Vector3;

// 1025 points make 1024 cells a side. A patch of 17 points spans 16 cells, as neighbouring patches
// share their edge points, so there are 1024 / 16 = 64 patches a side and 64 * 64 = 4,096 in all.
constexpr int32_t kGrid = 1025;
constexpr int32_t kPatchSize = 17;

// Built on the first call and then shared, so levels, indices and normals left by one benchmark
// are still there for the next. A case that depends on them has to set them itself before its
// timed loop.
SG::Terrain& landscape()
{
    static const Core::Ref<SG::Terrain> terrain =
        TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(kGrid), kPatchSize, {1, 0.25f, 1});
    return *terrain;
}

const Math::Matrix4& identity()
{
    // The lambda's deduced return type is a plain Matrix4, so the result is copied out before the
    // local `i` goes away.
    static const Math::Matrix4 m = [] {
        Math::Matrix4 i;
        return Math::Matrix4::identity(i);
    }();
    return m;
}

// Frame n of a low flight: a circle 300 units round the centre, 70 units up, looking
// ahead through a 90-degree wide view 1,500 units deep.
struct Camera {
    Vector3 eye, rotation;
    Vis::Frustum frustum;
};

// A pure function of the frame number, so a benchmark and its floor fly the same path. A step is
// 0.002 radians, or 0.6 units along the circle; frame 3000 starts again at angle 0, a little short
// of a full turn (6.0 of 6.283 radians).
Camera flight(size_t frame)
{
    Camera c;
    const float angle = 0.002f * static_cast<float>(frame % 3000);
    c.eye = Vector3(300 * std::cos(angle), 70, 300 * std::sin(angle));
    // Forward is the tangent of the circle. At angle 0 the eye is at (300, 70, 0), forward is (0,
    // 0, 1) and right is (1, 0, 0).
    const Vector3 forward(-std::sin(angle), 0, std::cos(angle)), right(forward.z, 0, -forward.x);
    // The offset makes the plane pass through the eye. At angle 0 the left normal is (1, 0, 1)
    // with offset -300, so a point 100 units ahead, (300, 70, 100), gives 300 + 100 - 300 = 100,
    // on the positive side.
    auto through = [&](const Vector3& n) { return Math::Plane(n.x, n.y, n.z, -n.dot(c.eye)); };
    c.frustum.setPlane(Vis::Frustum::Left, through(forward + right));
    c.frustum.setPlane(Vis::Frustum::Right, through(forward - right));
    const Vector3 back = -forward;
    // The normal points back at the eye. At angle 0 the offset is 0 + 1500, so the plane's value
    // falls to zero at z = 1500.
    c.frustum.setPlane(Vis::Frustum::Far, Math::Plane(back.x, back.y, back.z, forward.dot(c.eye) + 1500));
    // Only the refresh calls take the rotation; the side planes above stay upright whatever the
    // pitch.
    c.rotation = Vector3(angle, -0.3f, 0);
    return c;
}

void BM_TerrainSelectLOD(benchmark::State& state)
{
    SG::Terrain& terrain = landscape();
    size_t frame = 0;
    for (auto _ : state) {
        const Camera c = flight(frame++);
        terrain.selectLOD(c.frustum, c.eye, identity());
        benchmark::DoNotOptimize(terrain.getPatches().data());
    }
    // Counts the whole patch grid, hidden patches included, since those stay in the list with a
    // negative level.
    state.counters["patches"] = double(terrain.getPatches().size());
}

void BM_FloorSphereTestsAndDistances(benchmark::State& state)
{
    const SG::Terrain& terrain = landscape();
    // The bounds are copied into one contiguous array, so the loop pays for the tests alone and
    // not for stepping over the rest of each patch.
    std::vector<Vis::BoundingSphere> spheres;
    for (const SG::TerrainPatch& p : terrain.getPatches())
        spheres.push_back(p.bounds);
    const std::vector<int64_t> thresholds = terrain.getLodThresholds();
    std::vector<int32_t> levels(spheres.size());
    size_t frame = 0;
    for (auto _ : state) {
        const Camera c = flight(frame++);
        for (size_t k = 0; k < spheres.size(); ++k) {
            if (!spheres[k].isVisible(c.frustum)) {
                levels[k] = -1;
                continue;
            }
            const Vector3 d = c.eye - spheres[k].getCenter();
            const int64_t d2 = static_cast<int64_t>(d.dot(d));
            int32_t level = 0;
            // Searched from the coarsest level down, so the first threshold reached wins. With
            // thresholds 0, 100 and 400, a squared distance of 250 fails 400, passes 100 and gets
            // level 1; one below them all keeps level 0.
            for (int32_t n = static_cast<int32_t>(thresholds.size()) - 1; n >= 0; --n)
                if (d2 >= thresholds[size_t(n)]) {
                    level = n;
                    break;
                }
            levels[k] = level;
        }
        benchmark::DoNotOptimize(levels.data());
    }
}

void BM_TerrainBuildIndices(benchmark::State& state)
{
    SG::Terrain& terrain = landscape();
    // One selection before the loop fixes the levels, so every iteration builds the same list.
    const Camera c = flight(0);
    terrain.selectLOD(c.frustum, c.eye, identity());
    for (auto _ : state) {
        terrain.buildIndices();
        benchmark::DoNotOptimize(terrain.getIndices().data());
    }
    state.counters["indices"] = double(terrain.getIndices().size());
}

void BM_FloorIndicesFromLevelPatterns(benchmark::State& state)
{
    SG::Terrain& terrain = landscape();
    const Camera c = flight(0);
    terrain.selectLOD(c.frustum, c.eye, identity());
    const uint32_t span = uint32_t(terrain.getPatchSpan()), g = uint32_t(terrain.getGridSize());
    // Per level, the cell triangles of a patch at the grid's origin.
    std::vector<std::vector<uint32_t>> patterns;
    for (int32_t lod = 0; lod < terrain.getLodLevels(); ++lod) {
        std::vector<uint32_t> pattern;
        // Level n steps over 2^n cells. With a span of 16, level 2 steps by 4 and gives 4 * 4
        // cells, 32 triangles and 96 indices.
        const uint32_t s = 1u << lod;
        for (uint32_t z = 0; z < span; z += s)
            for (uint32_t x = 0; x < span; x += s) {
                // A step in x moves g vertices and a step in z moves one. Both triangles of a cell
                // share the diagonal from a to cc, and their index order keeps the same winding.
                const uint32_t a = x * g + z, b = (x + s) * g + z, cc = (x + s) * g + z + s, d = x * g + z + s;
                pattern.insert(pattern.end(), {a, d, cc, cc, b, a});
            }
        patterns.push_back(pattern);
    }
    std::vector<uint32_t> indices;
    const int32_t count = terrain.getPatchCount();
    for (auto _ : state) {
        // Clearing keeps the capacity, so once the first pass has grown the vector, later passes
        // measure writing and not allocation.
        indices.clear();
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = 0; j < count; ++j) {
                const int32_t lod = terrain.getPatches()[size_t(i * count + j)].lod;
                if (lod < 0)
                    continue;
                // j counts patches along x and i along z. With a span of 16 and g = 1025, patch i
                // = 2, j = 3 starts at 3 * 16 * 1025 + 2 * 16 = 49,232.
                const uint32_t base = uint32_t(j) * span * g + uint32_t(i) * span;
                for (uint32_t offset : patterns[size_t(lod)])
                    indices.push_back(base + offset);
            }
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["indices"] = double(indices.size());
}

void BM_TerrainComputeNormals(benchmark::State& state)
{
    SG::Terrain& terrain = landscape();
    const Camera c = flight(0);
    terrain.selectLOD(c.frustum, c.eye, identity());
    // The normals pass works from the index list, which in turn comes from the selected levels, so
    // this order matters.
    terrain.buildIndices();
    for (auto _ : state) {
        terrain.computeNormals();
        benchmark::DoNotOptimize(terrain.getVertices().data());
    }
}

void BM_FloorCrossProductPass(benchmark::State& state)
{
    SG::Terrain& terrain = landscape();
    const Camera c = flight(0);
    terrain.selectLOD(c.frustum, c.eye, identity());
    terrain.buildIndices();
    // A copy, so that the pass leaves the shared terrain's normals alone. The indices are only
    // referenced and must not be rebuilt while the loop runs.
    std::vector<SG::MeshVertex> vertices = terrain.getVertices();
    const std::vector<uint32_t>& indices = terrain.getIndices();
    for (auto _ : state) {
        for (SG::MeshVertex& v : vertices)
            v.normal = Vector3();
        for (size_t k = 0; k < indices.size(); k += 3) {
            SG::MeshVertex &a = vertices[indices[k]], &b = vertices[indices[k + 1]], &d = vertices[indices[k + 2]];
            // Left unnormalised, the cross product is twice the triangle's area long, so larger
            // triangles weigh more: right-angled legs of 1 add a length of 1, legs of 2 add 4. The
            // normals are zeroed before each pass, or the sums would carry over.
            const Vector3 f = (b.position - a.position).cross(d.position - a.position);
            a.normal += f;
            b.normal += f;
            d.normal += f;
        }
        for (SG::MeshVertex& v : vertices)
            v.normal.normalize();
        benchmark::DoNotOptimize(vertices.data());
    }
}

// The camera step of a draw with the camera moving every frame: selection, indices, normals.
void BM_TerrainFrameCameraMoved(benchmark::State& state)
{
    SG::Terrain& terrain = landscape();
    for (size_t warm = 0; warm < 200; ++warm) { // the index list reaches its largest size
        const Camera c = flight(warm * 15);
        terrain.refresh(c.frustum, c.eye, c.rotation, identity());
    }
    size_t frame = 0;
    // Read after the warm-up. The timed loop repeats the same 200 cameras (frames 0 to 2985 in
    // steps of 15), so growth of the index list is not counted.
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        const Camera c = flight((frame++ % 200) * 15);
        terrain.refresh(c.frustum, c.eye, c.rotation, identity());
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frame);
    state.counters["triangles"] = double(terrain.getIndices().size() / 3);
}

void BM_TerrainFrameCameraStill(benchmark::State& state)
{
    SG::Terrain& terrain = landscape();
    const Camera c = flight(7);
    // This untimed call takes up the camera, so each timed call gets arguments equal to the
    // previous ones.
    terrain.refresh(c.frustum, c.eye, c.rotation, identity());
    for (auto _ : state)
        benchmark::DoNotOptimize(terrain.refresh(c.frustum, c.eye, c.rotation, identity()));
}

// The controller alternating between two scales: each apply rebuilds grid and patches.
void BM_TerrainControllerRebuild(benchmark::State& state)
{
    // Has a terrain of its own, because the controller changes the scale and the shared landscape
    // must keep its own for the other cases.
    const Core::Ref<SG::Terrain> terrain =
        TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(kGrid), kPatchSize, {1, 0.25f, 1});
    Core::Ref<SG::TerrainController> controller(new SG::TerrainController);
    terrain->addController(controller);
    Core::Ref<Core::Vector3Variable> scale = Core::refCast<Core::Vector3Variable>(controller->findVariable("Scale"));
    bool wide = false;
    for (auto _ : state) {
        // Flipped before use: the terrain starts at x and z scale 1, so the first iteration sets 2
        // and every apply meets a changed value.
        wide = !wide;
        scale->setValue(wide ? Vector3(2, 0.25f, 2) : Vector3(1, 0.25f, 1));
        controller->apply(0);
    }
    state.counters["vertices"] = double(terrain->getVertices().size());
}

std::string exportPath()
{
    return (std::filesystem::temp_directory_path() / "bench-terrain-export.lwo").string();
}

// Overrides the camera's selection, hidden patches included, so the index list covers the whole
// map: 1024 * 1024 cells, or 2,097,152 triangles. The shared landscape stays like this until
// something selects again.
SG::Terrain& levelZero()
{
    SG::Terrain& terrain = landscape();
    for (SG::TerrainPatch& p : terrain.getPatches())
        p.lod = 0;
    terrain.buildIndices();
    return terrain;
}

void BM_TerrainExportLWO(benchmark::State& state)
{
    const SG::Terrain& terrain = levelZero();
    for (auto _ : state)
        if (terrain.exportLWO(exportPath()) != 0)
            state.SkipWithError("the export failed");
    // The size is read from the last file written, so the removal has to come after it.
    state.counters["bytes"] = double(std::filesystem::file_size(exportPath()));
    state.counters["triangles"] = double(terrain.getIndices().size() / 3);
    std::filesystem::remove(exportPath());
}

void BM_FloorOneFwrite(benchmark::State& state)
{
    const SG::Terrain& terrain = levelZero();
    // One untimed export tells the floor how many bytes to write.
    if (terrain.exportLWO(exportPath()) != 0)
        state.SkipWithError("the export failed");
    const std::vector<char> buffer(std::filesystem::file_size(exportPath()), 'x');
    for (auto _ : state) {
        std::FILE* file = std::fopen(exportPath().c_str(), "wb");
        // Closing is part of the timed work and its result is checked, because bytes still held in
        // the stream's buffer are written, and can fail, only there.
        if (!file || std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size() || std::fclose(file) != 0)
            state.SkipWithError("the write failed");
    }
    state.counters["bytes"] = double(buffer.size());
    std::filesystem::remove(exportPath());
}

BENCHMARK(BM_TerrainSelectLOD)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorSphereTestsAndDistances)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainBuildIndices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorIndicesFromLevelPatterns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainComputeNormals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorCrossProductPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainFrameCameraMoved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainFrameCameraStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainControllerRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainExportLWO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorOneFwrite)->Unit(benchmark::kMillisecond);

} // namespace
