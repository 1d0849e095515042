// One pipe build per frame: SG::Pipe::postUpdate of a 32-sided tube sampled 60 times a
// second over a 10 s window, at its end (600 rings, 19,266 vertices, 115,200 indices),
// beside a floor that builds the same arrays from a path sampled beforehand in one plain
// function (the same frames, caps, indices and normals, no node, no variable).
#include "SG/support/PipeFixtures.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Math::Vector3;

constexpr int kSides = 32;
constexpr int kSamples = 60;
// Multiplied by kSamples this gives the 600 rings; the product has to stay a whole number, since
// it is cast to int further down.
constexpr float kEnd = 10;

// A rising spiral through envelope keys, one a second.
Core::Ref<SG::Pipe> spiralPipe()
{
    Core::Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, kEnd, kSamples, kSides, 0.2f);
    PipeFixtures::Keys x, y, z;
    // The keys reach t = 12, past kEnd, because the floor reads its last path point one sample
    // step after kEnd, at about 10.017 s.
    for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i), a = 0.8f * t;
        x.emplace_back(t, 3 * std::cos(a));
        y.emplace_back(t, 0.5f * t);
        z.emplace_back(t, 3 * std::sin(a));
    }
    PipeFixtures::followKeys(pipe, x, y, z);
    return pipe;
}

struct Arrays {
    std::vector<Vector3> vertices, normals;
    std::vector<uint32_t> indices;
};

// The floor: path[0] is P(start), path[i + 1] ring i's point.
void buildTube(const std::vector<Vector3>& path, const std::vector<Math::Vector2>& section, Arrays& out)
{
    // clear() keeps the capacity, so once one call has sized the arrays, later calls with the same
    // path and section do not allocate.
    out.vertices.clear();
    out.normals.clear();
    out.indices.clear();
    const uint32_t sides = static_cast<uint32_t>(section.size());
    // The path needs at least two points, since path[1] is read next, and the section at least
    // one, since sides is both a divisor and the modulus of the wraps.
    const uint32_t rings = static_cast<uint32_t>(path.size() - 1);
    // The starting reference is the first direction crossed with the direction of path[0] +
    // path[1] from the origin. The two must not be parallel, or the cross product is zero and the
    // first ring has no frame.
    Vector3 reference = (path[1] - path[0]).normalize().cross((path[1] + path[0]).normalize()).normalize();
    for (uint32_t i = 0; i < rings; ++i) {
        const Vector3 p = path[i + 1];
        const Vector3 t = (p - path[i]).normalize();
        // u and n span the ring's plane, at right angles to t. Handing n on as the next ring's
        // reference makes the frame follow the bends of the path, so the section does not jump
        // round the tube between rings.
        const Vector3 u = reference.cross(t).normalize();
        const Vector3 n = t.cross(u).normalize();
        reference = n;
        for (const Math::Vector2& c : section) {
            out.vertices.push_back(p + u * c.x + n * c.y);
            out.normals.emplace_back();
        }
    }
    // The caps use their own copies of the end rings, so their normals do not blend with those of
    // the tube's side. With 600 rings of 32, first is 19,200 and last, where the final ring
    // begins, is 19,168.
    const uint32_t first = static_cast<uint32_t>(out.vertices.size()), last = first - sides;
    // The centre takes its slot ahead of the rim and gets its position after the loop, once the
    // rim has been summed.
    out.vertices.emplace_back();
    out.normals.emplace_back();
    Vector3 sum;
    // The ring is copied backwards: slot first + 1 + k holds ring vertex 31 - k. Both caps use the
    // same index pattern, so this reversal alone makes them wind in opposite directions. Testing
    // s-- > 0 lets the unsigned counter reach 0 and stop.
    for (uint32_t s = sides; s-- > 0;) {
        sum += out.vertices[s];
        out.vertices.push_back(out.vertices[s]);
        out.normals.emplace_back();
        out.indices.insert(out.indices.end(), {first, first + s + 1, first + (s + 1) % sides + 1});
    }
    out.vertices[first] = sum * (1.0f / static_cast<float>(sides));
    // 19,200 + 33 = 19,233; this cap's own 33 vertices bring the total to 19,266.
    const uint32_t second = first + sides + 1;
    out.vertices.emplace_back();
    out.normals.emplace_back();
    sum = Vector3();
    for (uint32_t p = 0; p < sides; ++p) {
        sum += out.vertices[last + p];
        out.vertices.push_back(out.vertices[last + p]);
        out.normals.emplace_back();
        out.indices.insert(out.indices.end(), {second, second + p + 1, second + (p + 1) % sides + 1});
    }
    out.vertices[second] = sum * (1.0f / static_cast<float>(sides));
    // Each pass joins ring i to ring i + 1, so 600 rings make 599 bands: 599 x 32 x 6 = 115,008
    // indices, and the 192 of the caps make 115,200.
    for (uint32_t i = 0; i + 1 < rings; ++i)
        for (uint32_t j = 0; j < sides; ++j) {
            // The modulo closes the tube: at side 31 the neighbour is side 0 of the same ring, not
            // the first vertex of the next.
            const uint32_t a = i * sides + j, b = i * sides + (j + 1) % sides;
            const uint32_t c = (i + 1) * sides + (j + 1) % sides, d = (i + 1) * sides + j;
            out.indices.insert(out.indices.end(), {a, b, c, a, c, d});
        }
    for (size_t k = 0; k < out.indices.size(); k += 3) {
        const uint32_t i0 = out.indices[k], i1 = out.indices[k + 1], i2 = out.indices[k + 2];
        // f is not normalized: its length is twice the triangle's area, so larger faces weigh more
        // in the normals they share.
        const Vector3 f = (out.vertices[i1] - out.vertices[i0]).cross(out.vertices[i2] - out.vertices[i0]);
        out.normals[i0] += f;
        out.normals[i1] += f;
        out.normals[i2] += f;
    }
    for (Vector3& normal : out.normals)
        normal.normalize();
}

void BM_PipePostUpdate(benchmark::State& state)
{
    const Core::Ref<SG::Pipe> pipe = spiralPipe();
    pipe->updateTree(kEnd); // the first frame sizes the arrays
    size_t frames = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        pipe->postUpdate(kEnd);
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    state.counters["vertices"] = double(pipe->getVertices().size());
    state.counters["indices"] = double(pipe->getIndices().size());
}

void BM_PlainTubeFromSampledPath(benchmark::State& state)
{
    const Core::Ref<SG::Pipe> pipe = spiralPipe();
    pipe->updateTree(kEnd);
    const Core::Ref<SG::TransformController> transform = PipeFixtures::transformOf(pipe);
    const float dt = kEnd / (kEnd * kSamples);
    // Sampling happens before the timed loop, so the floor leaves out the cost of evaluating the
    // keys.
    std::vector<Vector3> path{transform->getPositionAt(0)};
    const int rings = static_cast<int>(kEnd * kSamples);
    // Ring i is sampled at i * dt + dt, but the last one takes kEnd in place of 599 * dt: ring 598
    // lies at about 9.983 s and ring 599 at 10.017 s.
    for (int i = 0; i < rings; ++i)
        path.push_back(transform->getPositionAt((i == rings - 1 ? kEnd : static_cast<float>(i) * dt) + dt));
    Arrays arrays;
    for (auto _ : state) {
        buildTube(path, pipe->getCrossSection(), arrays);
        benchmark::DoNotOptimize(arrays.normals.data());
    }
    state.counters["vertices"] = double(arrays.vertices.size());
    state.counters["indices"] = double(arrays.indices.size());
}

// The pipe as a show plays it: one frame every 1/60 s from its start to its end, growing a
// ring a frame; allocations counted after the first frame that builds (two rings).
void BM_GrowingPipe(benchmark::State& state)
{
    const Core::Ref<SG::Pipe> pipe = spiralPipe();
    constexpr int kFrames = static_cast<int>(kEnd * 60);
    size_t allocations = 0, frames = 0;
    for (auto _ : state) {
        // Frame 2 of 600, t = 1/30 s, which also winds the pipe back after the previous iteration.
        // It is timed, but its allocations are not counted.
        pipe->updateTree(2 * kEnd / kFrames);
        const size_t before = Bench::allocationCount();
        // 598 frames, matching kFrames - 2 below; the last one lands on kEnd.
        for (int i = 3; i <= kFrames; ++i)
            pipe->updateTree(static_cast<float>(i) * kEnd / kFrames);
        allocations += Bench::allocationCount() - before;
        frames += kFrames - 2;
    }
    state.counters["allocs/frame"] = double(allocations) / double(frames);
}

BENCHMARK(BM_PipePostUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTubeFromSampledPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrowingPipe)->Unit(benchmark::kMillisecond);

} // namespace
