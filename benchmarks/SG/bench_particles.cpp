// One particle frame at steady state: 100,000 live particles from one sphere emitter that
// recycle the ones that die (update, then depth, then sort), beside a floor that runs the
// same advance arithmetic, re-spawn, dot product and std::sort with the same comparator
// over a plain std::vector of the same record, with no nodes and no virtual calls. Both
// run alone (argument 0) and with a radial force and force-to-velocity acting first
// (argument 1).
//
// And the first update of a hostile scene read from its stream: many particle systems,
// each asking for every particle there is (argument: how many). Its time and the peak of
// the heap during it are what any scene file can cost there; the aim is at most about a
// second and 512 MB. Its floor: the same number of default records appended to a vector
// reserved for them, which is what touching that memory costs on the machine at hand.
//
// And the most a frame's operators can cost: the budget full of particles and every operator
// slot a system keeps a mesh collision on a 100,000-face mesh (a rolling floor of 250 x 200
// cells, the particles scattered over it, moving a cell or so a second). The aim is at most
// 2 s for one update. Beside it, the faces tried one by one in index order: one pass of the
// same collision over the first 1024 particles, with "whole frame s" what the budget and all
// the operator slots would take at that rate.
#include "Math/Random.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleDepth.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/particles/emitters/NewtonEmitter.h"
#include "SG/support/MeshFixtures.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/StreamFixtures.h"
#include "AllocationCounter.h"
#include "SGClasses.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kLifetime = 1; // seconds
constexpr float kRate = 100000 / kLifetime;
const Math::Plane kNearPlane(0.3f, 0.2f, 0.9f, 4);
constexpr float kFieldRadius = 3; // the force reaches particles nearer than its square
constexpr float kStrength = -2;   // pulls towards the origin

Core::Ref<SG::SphereEmitter> sphereEmitter()
{
    Core::Ref<SG::SphereEmitter> emitter(new SG::SphereEmitter);
    SGFixtures::setSteady(*emitter, kRate, kLifetime, SG::ParticleEmitterProps::kRecycle);
    emitter->getProps().speed = {2, 1};
    emitter->getProps().size = {0.5f, 0};
    emitter->getProps().sizeChange = 0;
    return emitter;
}

void BM_ParticleFrame(benchmark::State& state)
{
    SGFixtures::FrameRenderer renderer(kDt);
    const Core::Ref<SG::SphereEmitter> emitter = sphereEmitter();
    Core::Ref<SG::Particles> particles(new SG::Particles);
    particles->addEmitter(emitter);
    if (state.range(0) != 0) {
        Core::Ref<SG::RadialForce> pull(new SG::RadialForce);
        pull->radius = kFieldRadius;
        pull->strength = kStrength;
        particles->addOperator(pull);
        particles->addOperator(Core::Ref<SG::ParticleOperator>(new SG::ForceToVelocity));
    }
    auto frame = [&] {
        emitter->update(0);
        particles->update(0);
        particles->sortByDepth(kNearPlane);
    };
    for (int i = 0; i < 150; ++i) // past one lifetime: the population has stopped growing
        frame();
    const size_t before = Bench::allocationCount();
    size_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    state.counters["particles"] = double(particles->getParticles().size());
    state.counters["live"] = double(SGFixtures::liveCount(*particles));
}

// The floor: the sphere emitter's spawn and advance written out over the bare record.
struct PlainSystem {
    SG::ParticleEmitterProps props;
    std::vector<SG::Particle> particles;
    bool forces = false;

    void spawn(SG::Particle& p)
    {
        Math::Vector3 n(Math::random(), Math::random(), Math::random());
        n.normalize();
        p.life = props.life.draw();
        p.mass = props.mass.draw();
        p.inverseMass = p.mass == 0 ? 0 : 1 / p.mass;
        p.size = props.size.draw();
        p.timeLeft = p.pathTime = props.timeLeft.draw();
        p.colour.w = props.colour.w + props.colourVariation.w * Math::random();
        p.colour.z = props.colour.z + props.colourVariation.z * Math::random();
        p.colour.y = props.colour.y + props.colourVariation.y * Math::random();
        p.colour.x = props.colour.x + props.colourVariation.x * Math::random();
        props.accumulator -= 1;
        p.position = p.previousPosition = n * props.size.base;
        p.velocity = n * (props.speed.base + props.speed.range * (1 + 0.5f * Math::random()));
    }

    // The radial force's pull from the origin, then force to velocity.
    void applyForces(float dt)
    {
        for (SG::Particle& p : particles) {
            if (!(p.life > 0))
                continue;
            const float length = p.position.length();
            if (length < kFieldRadius * kFieldRadius && length > 0)
                p.force += p.position * (kStrength / length * dt);
        }
        for (SG::Particle& p : particles)
            if (p.life > 0)
                p.velocity += p.force * (p.inverseMass * dt);
    }

    void frame(float dt)
    {
        props.accumulator += dt * props.spawnRate;
        if (forces)
            applyForces(dt);
        for (SG::Particle& p : particles) {
            p.size += props.sizeChange * dt;
            p.previousPosition = p.position;
            p.position += p.velocity * dt;
            p.timeLeft -= dt;
            p.life -= props.lifeDecay * dt;
            p.colour.w = p.life;
            p.force = {};
            if (p.life < 0 || p.size < 0)
                p.timeLeft = 0;
            if (p.timeLeft <= 0 && props.accumulator >= 1)
                spawn(p);
        }
        while (props.accumulator >= 1) {
            particles.emplace_back();
            spawn(particles.back());
        }
        for (SG::Particle& p : particles)
            p.depth = Math::dot(kNearPlane, p.position);
        std::sort(particles.begin(), particles.end(),
                  [](const SG::Particle& a, const SG::Particle& b) { return SG::fartherThan(a.depth, b.depth); });
    }
};

void BM_PlainParticleFrame(benchmark::State& state)
{
    PlainSystem plain;
    plain.props = sphereEmitter()->getProps();
    plain.forces = state.range(0) != 0;
    plain.particles.reserve(1024);
    for (int i = 0; i < 150; ++i)
        plain.frame(kDt);
    for (auto _ : state)
        plain.frame(kDt);
    state.counters["particles"] = double(plain.particles.size());
}

void BM_CrowdedSceneFirstUpdate(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    SGFixtures::FrameRenderer renderer(kDt);
    const std::string file = SGFixtures::frameOf(SGFixtures::crowdedScene(static_cast<int>(state.range(0))));
    size_t peak = 0, population = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Core::Ref<SG::Node> scene = SGFixtures::readFrame<SG::Node>(file);
        scene->resolveTree(scene);
        const size_t before = Bench::heapBytes();
        Bench::resetPeakHeapBytes();
        state.ResumeTiming();
        scene->updateTree(0);
        state.PauseTiming();
        peak = std::max(peak, Bench::peakHeapBytes() - before);
        population = 0;
        for (const Core::Ref<Core::Node>& child : scene->getChildren())
            if (auto* particles = dynamic_cast<SG::Particles*>(child.get()))
                population += particles->getParticles().size();
        scene = nullptr;
        state.ResumeTiming();
    }
    state.counters["peak MB"] = double(peak) / double(1 << 20);
    state.counters["particles"] = double(population);
    state.counters["file bytes"] = double(file.size());
}

void BM_BudgetStorageFloor(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<SG::Particle> records;
        records.reserve(SG::ParticleBudget::kParticles);
        for (size_t i = 0; i < SG::ParticleBudget::kParticles; ++i)
            records.emplace_back();
        benchmark::DoNotOptimize(records.data());
    }
}

// The rolling floor: 250 x 200 unit cells, two faces each, heights within +-2.
Core::Ref<SG::Mesh> rollingFloor()
{
    Core::Ref<SG::Mesh> mesh = SGTest::makeGrid(250, 200);
    for (SG::MeshVertex& v : mesh->getVertices())
        v.position.z = 2 * std::sin(v.position.x / 9) * std::cos(v.position.y / 7);
    mesh->computeNormals();
    mesh->computeEdgePlanes();
    return mesh;
}

// A system holding the whole budget, scattered over the floor and above it, falling or
// drifting at up to a few units a second, with every operator slot a collision with it.
struct FloorScene {
    SGFixtures::FrameRenderer renderer{kDt};
    Core::Ref<SG::Mesh> floor = rollingFloor();
    Core::Ref<SG::NewtonEmitter> emitter{new SG::NewtonEmitter}; // moves nothing by itself
    Core::Ref<SG::Particles> particles{new SG::Particles};

    FloorScene()
    {
        emitter->getProps().accumulator = float(SG::ParticleBudget::kParticles);
        particles->addEmitter(emitter);
        for (size_t i = 0; i < SG::Particles::kMaxListEntries; ++i) {
            Core::Ref<SG::ReflectionMesh> collision(new SG::ReflectionMesh);
            collision->setMesh(floor);
            collision->response = 1;
            particles->addOperator(collision);
        }
        particles->update(0); // spawns the budget
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        for (SG::Particle& p : particles->getParticles()) {
            p.position = {250 * unit(random), 200 * unit(random), 5 * unit(random) - 2};
            p.velocity = {2 * unit(random) - 1, 2 * unit(random) - 1, -4 * unit(random)};
        }
    }
};

void BM_ReflectionMeshBudgetFrame(benchmark::State& state)
{
    FloorScene scene;
    scene.particles->update(0); // the faces' tree is made on the first test
    const size_t before = Bench::allocationCount();
    size_t frames = 0;
    for (auto _ : state) {
        scene.particles->update(0);
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    state.counters["particles"] = double(scene.particles->getParticles().size());
    state.counters["operators"] = double(scene.particles->getOperators().size());
}

// The segment test as written down: every face in index order.
bool plainFirstHit(const SG::Mesh& mesh, const Math::Vector3& start, const Math::Vector3& end, Math::Vector3& hit,
                   uint32_t& face)
{
    for (uint32_t i = 0; i < mesh.getFaceCount(); ++i) {
        const Math::Plane& plane = mesh.getFace(i).plane;
        const float a = plane.distance(start);
        if (!(a > 0))
            continue;
        const float b = plane.distance(end);
        if (!(b <= 0))
            continue;
        const Math::Vector3 crossing = start + (end - start) * (a / (a - b));
        if (mesh.getEdgePlanes()[i].contains(crossing)) {
            hit = crossing;
            face = i;
            return true;
        }
    }
    return false;
}

void BM_ReflectionMeshBudgetFramePlain(benchmark::State& state)
{
    constexpr size_t kSample = 1024;
    FloorScene scene;
    std::vector<SG::Particle> sample(scene.particles->getParticles().begin(),
                                     scene.particles->getParticles().begin() + kSample);
    const SG::Mesh& mesh = *scene.floor;
    double seconds = 0;
    size_t passes = 0, hits = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        for (SG::Particle& p : sample) { // the collision's step, world and mesh space alike
            Math::Vector3 hit;
            uint32_t face = 0;
            if (!plainFirstHit(mesh, p.position, p.position + p.velocity * kDt, hit, face))
                continue;
            const Math::Vector3 n = mesh.getFace(face).plane.getNormal();
            p.velocity -= n * p.velocity.dot(n);
            p.position = hit;
            ++hits;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ++passes;
    }
    const double perParticlePass = seconds / double(passes) / double(kSample);
    state.counters["whole frame s"] = perParticlePass * double(SG::ParticleBudget::kParticles) *
                                      double(SG::Particles::kMaxListEntries);
    state.counters["hits/pass"] = double(hits) / double(passes);
}

BENCHMARK(BM_ParticleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedSceneFirstUpdate)->Arg(1)->Arg(24)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BudgetStorageFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParticleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflectionMeshBudgetFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflectionMeshBudgetFramePlain)->Unit(benchmark::kMillisecond);

} // namespace
