// Hot math paths beside GLM (or, for noise, the classic published loop) in the
// same run: 4x4 product, point transform, slerp and 3-D noise; and envelope
// evaluation, whose cost should grow with the log of the key count.
#include "Core/Ref.h"
#include "Math/Envelope.h"
#include "Math/GlmOracle.h" // the tests' one mapping of our conventions onto GLM's
#include "Math/Matrix4.h"
#include "Math/Perlin.h"
#include "Math/Quaternion.h"
#include "Math/Random.h"
#include "Math/ReferenceNoise.h"
#include "Math/VectorEnvelope.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using MathTest::toGlm;

namespace {

// Sizes of the input sets. One benchmark iteration works through a whole set, so the printed time
// is for the set, while SetItemsProcessed gives the rate per element.
constexpr int kMatrices = 1024;
constexpr int kPoints = 100000;
constexpr int kRotations = 1024;
constexpr int kNoisePoints = 1000000;

// One generator with a fixed seed feeds all the inputs. The sets are built when first needed, so
// the values a set receives depend on which benchmarks ran before it.
std::mt19937 rng(2024);
float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

// All 16 entries are random, so the products are of general matrices, with no fixed last row to
// exploit.
Math::Matrix4 randomMatrix()
{
    Math::Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = uniform(-1, 1);
    return m;
}

// Holds the same random matrices in both libraries' types: ga[i] and gb[i] are converted from a[i]
// and b[i]. The outputs are sized here so that the timed loops can assign by index without
// allocating.
struct MatrixSet {
    std::vector<Math::Matrix4> a, b, out;
    std::vector<glm::mat4> ga, gb, gout;
    MatrixSet()
    {
        for (int i = 0; i < kMatrices; ++i) {
            a.push_back(randomMatrix());
            b.push_back(randomMatrix());
            ga.push_back(toGlm(a.back()));
            gb.push_back(toGlm(b.back()));
        }
        out.resize(kMatrices);
        gout.resize(kMatrices);
    }
};

// Built once and shared, so the two product benchmarks multiply the same pairs.
const MatrixSet& matrices()
{
    static MatrixSet set;
    return set;
}

void Matrix4Product(benchmark::State& state)
{
    // A private copy, made before timing starts, takes the results; the shared set stays
    // unchanged.
    MatrixSet m = matrices();
    for (auto _ : state) {
        for (int i = 0; i < kMatrices; ++i)
            m.out[i] = m.a[i] * m.b[i];
        // Handing over the output pointer and then clobbering memory makes the compiler treat the
        // results as read. Without this pair it could drop the products, whose values nothing else
        // uses.
        benchmark::DoNotOptimize(m.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void GlmMat4Product(benchmark::State& state)
{
    MatrixSet m = matrices();
    for (auto _ : state) {
        for (int i = 0; i < kMatrices; ++i)
            m.gout[i] = m.ga[i] * m.gb[i];
        benchmark::DoNotOptimize(m.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

struct PointSet {
    Math::Matrix4 m;
    glm::mat4 g;
    std::vector<Math::Vector3> in, out;
    std::vector<glm::vec3> gin, gout;
    PointSet()
    {
        Math::Matrix4 r, t;
        Math::Matrix4::rotationYXZ(r, 0.3f, 1.1f, -0.4f);
        Math::Matrix4::translation(t, 1, 2, 3);
        // Used as m * v, this product rotates a point first and then translates it. Both libraries
        // get the same transform through toGlm.
        m = t * r;
        g = toGlm(m);
        for (int i = 0; i < kPoints; ++i) {
            in.emplace_back(uniform(-10, 10), uniform(-10, 10), uniform(-10, 10));
            gin.emplace_back(in.back().x, in.back().y, in.back().z);
        }
        out.resize(kPoints);
        gout.resize(kPoints);
    }
};

void TransformPoints(benchmark::State& state)
{
    // Static, because the library may call a benchmark function several times while it settles the
    // iteration count; the 100,000 points are then made once.
    static PointSet p;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            p.out[i] = p.m * p.in[i];
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void GlmTransformPoints(benchmark::State& state)
{
    static PointSet p;
    for (auto _ : state) {
        // The w of 1 lets the matrix's translation act on the point; with 0 only the rotation
        // would. The result's w is dropped without a divide.
        for (int i = 0; i < kPoints; ++i)
            p.gout[i] = glm::vec3(p.g * glm::vec4(p.gin[i], 1.0f));
        benchmark::DoNotOptimize(p.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

struct RotationSet {
    std::vector<Math::Quaternion> a, b, out;
    std::vector<glm::quat> ga, gb, gout;
    std::vector<float> t;
    RotationSet()
    {
        for (int i = 0; i < kRotations; ++i) {
            // Each axis has one component fixed at 1, so it can never have zero length, whatever
            // the other two draw. The axes are not of unit length.
            const Math::Vector3 axisA(uniform(-1, 1), uniform(-1, 1), 1), axisB(1, uniform(-1, 1), uniform(-1, 1));
            a.emplace_back(uniform(-3, 3), axisA);
            b.emplace_back(uniform(-3, 3), axisB);
            ga.push_back(toGlm(a.back()));
            gb.push_back(toGlm(b.back()));
            // Blend factors lie between 0 and 1, so the slerps interpolate and do not extrapolate.
            t.push_back(uniform(0, 1));
        }
        out.resize(kRotations);
        gout.resize(kRotations);
    }
};

void Slerp(benchmark::State& state)
{
    static RotationSet r;
    for (auto _ : state) {
        for (int i = 0; i < kRotations; ++i)
            r.out[i] = Math::slerp(r.a[i], r.b[i], r.t[i]);
        benchmark::DoNotOptimize(r.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRotations);
}

void GlmSlerp(benchmark::State& state)
{
    static RotationSet r;
    for (auto _ : state) {
        for (int i = 0; i < kRotations; ++i)
            r.gout[i] = glm::slerp(r.ga[i], r.gb[i], r.t[i]);
        benchmark::DoNotOptimize(r.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRotations);
}

// Coordinates lie flat as x, y, z triples: point i occupies elements 3 * i to 3 * i + 2. Both
// noise benchmarks read this one array, so they visit the same points in the same order.
const std::vector<float>& noisePoints()
{
    static const std::vector<float> points = [] {
        std::vector<float> v(3 * kNoisePoints);
        for (float& x : v)
            x = uniform(-100, 100);
        return v;
    }();
    return points;
}

void Noise3(benchmark::State& state)
{
    const std::vector<float>& points = noisePoints();
    // The noise object is a shared instance, so it is initialised here, outside the timed loop,
    // with the seed 17 that ReferenceNoise3 uses too.
    Math::Perlin::instance()->init(17);
    const Math::Perlin& noise = *Math::Perlin::instance();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kNoisePoints; ++i)
            sum += noise.noise3(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        // Keeping the sum alive keeps the noise calls alive; no results are stored, so memory
        // needs no clobber.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNoisePoints);
}

void ReferenceNoise3(benchmark::State& state)
{
    const std::vector<float>& points = noisePoints();
    // The seed is set before init() runs, matching the 17 given to Noise3.
    Math::seedRandom(17);
    const auto reference = std::make_unique<MathTest::ReferenceNoise>();
    reference->init();
    for (auto _ : state) {
        float sum = 0;
        // The reference takes a pointer to three consecutive floats, which the flat layout
        // provides without a copy.
        for (int i = 0; i < kNoisePoints; ++i)
            sum += reference->noise3(&points[3 * i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNoisePoints);
}

// TCB keys one second apart with random values, the shape of a recorded path.
Core::Ref<Math::Envelope> tcbEnvelope(int keys)
{
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    // Key i sits at time i, so the keys span 0 to keys - 1 and go in already in time order.
    for (int i = 0; i < keys; ++i)
        envelope->insertKey(Math::Envelope::makeTCBKey(uniform(-10, 10), float(i)));
    return envelope;
}

// One evaluation at each of 1024 random times inside the keys; range(0) keys.
void EnvelopeEvaluate(benchmark::State& state)
{
    const int keys = int(state.range(0));
    const Core::Ref<Math::Envelope> envelope = tcbEnvelope(keys);
    // The times are drawn before timing and stay unsorted, so successive evaluations jump about
    // the envelope instead of moving on from the last key.
    std::vector<float> times(1024);
    for (float& t : times)
        t = uniform(0, float(keys - 1));
    for (auto _ : state) {
        float sum = 0;
        for (float t : times)
            sum += envelope->evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(times.size()));
}

// One frame of a pipe along a recorded path: 40,000 rings, each evaluating a
// 250,000-key position envelope (per component) at its own time along the path.
void PipePathFrame(benchmark::State& state)
{
    constexpr int kPathKeys = 250000;
    constexpr int kRings = 40000;
    const Core::Ref<Math::Vector3Envelope> path(
        new Math::Vector3Envelope(tcbEnvelope(kPathKeys), tcbEnvelope(kPathKeys), tcbEnvelope(kPathKeys)));
    // Spreads the rings over the path: 249999 / 40000 is about 6.25 seconds, so each ring lands
    // some six keys after the previous one. The last ring, 39999, falls near 249992.8, still
    // inside the keys.
    const float dt = float(kPathKeys - 1) / kRings;
    for (auto _ : state) {
        Math::Vector3 sum;
        for (int i = 0; i < kRings; ++i)
            sum += path->evaluate(float(i) * dt);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRings);
}

} // namespace

BENCHMARK(Matrix4Product);
BENCHMARK(GlmMat4Product);
BENCHMARK(TransformPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlmTransformPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(Slerp)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlmSlerp)->Unit(benchmark::kMicrosecond);
BENCHMARK(Noise3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceNoise3)->Unit(benchmark::kMillisecond);
// The two key counts show the growth: halving 16 keys takes 4 steps and 100,000 about 17, so a
// logarithmic search should cost around four times as much, not 6,250 times.
BENCHMARK(EnvelopeEvaluate)->Arg(16)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PipePathFrame)->Unit(benchmark::kMillisecond);
