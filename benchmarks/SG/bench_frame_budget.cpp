// One frame (update, collection, sort, draw, glFinish) of a scene at the frame budget for
// each geometry row of Core::FrameBudget, in a 1024 x 768 window: an array of cubes, clones
// of an array, particles drawn with a mesh, a pipe, an animated terrain, models sharing a
// mesh that casts shadows (their volumes cut at the budget where they are built), models of
// a mesh with the most batches, and a particle mesh, each built as large as the budget lets
// it (the scene's frameCost passes
// Core::FrameBudget::check). A hostile show can ask no more of one of these rows than this; each frame must take well under 2 s on llvmpipe in
// Release. The counters give the scene's cost and the triangles the renderer counted.
//
// And the ordinary content the budget lets through, each frame to take under a second: a
// terrain from a 1024- or 1025-pixel height map seen from just above it, eight particle
// systems of eight operators with a few hundred particles each, 100 particles drawn with a
// 2,000-triangle mesh, and a per-pixel-lit scene of 300,000 triangles under 8 lights. And
// the particle rows newly counted, at their budget: a system whose emitters ask for the
// whole particle budget every frame, a full budget of particles drawn by as many clones as
// the budget holds (16 clones are refused), and point lights whose flares fill the view.
// And shadows: a 100,000-triangle torus on a floor under 3 and 4 per-pixel point lights,
// and shadow casters lined up between the light and the eye, cut at the fill budget.
// The array of cubes crowded around the camera is refused by its fill.
// BM_SampleShowUse times nothing: it prints each sample-show scene's cost and its share of
// every part of the budget.
#include "EFX/EffectBenchWindow.h"
#include "Rend/ProgramText.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/GeometryFixtures.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/ParticleContentScenes.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/PPLPrograms.h"
#include "SG/support/PipeFixtures.h"
#include "SG/support/ShowPrograms.h"
#include "SG/support/SphereMesh.h"
#include "SG/support/TerrainFixtures.h"

#include "show/Meshes.h"
#include "show/SampleShow.h"
#include "show/ShowWriter.h"

#include "Core/budget/FrameBudget.h"
#include "Core/container/PPCFormat.h"
#include "Core/stream/ClassRegistry.h"
#include "EFX/EFXRegistration.h"
#include "Img/ImageLibrary.h"
#include "Math/FFTFunction.h"
#include "Math/MathRegistration.h"
#include "Math/Perlin.h"
#include "Math/Random.h"
#include "Rend/RendRegistration.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/SGRegistration.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/geometry/Clone.h"
#include "SG/geometry/TerrainController.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshCopy.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/Particles.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"
#include "SG/scene/ScenePPL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Core::FrameBudget;
using Core::Ref;

constexpr float kFrameStepSec = 1.0f / 60;

EffectBenchWindow& window()
{
    static std::unique_ptr<EffectBenchWindow> shared(new EffectBenchWindow(1024, 768));
    return *shared;
}

// A scene of `content` under a root with a directional light (unless `sun` is false) and a
// camera at `eye` looking down -Z towards the origin.
struct BudgetScene {
    Ref<SG::Scene> scene;
    Ref<SG::PerspectiveCamera> camera;
};

BudgetScene sceneOf(const Ref<SG::Node>& content, const Math::Vector3& eye, float farDistance,
                    bool perPixelLit = false, bool sun = true)
{
    BudgetScene made;
    Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    root->addChild(content);
    if (sun) {
        Ref<SG::DirectionalLight> light(new SG::DirectionalLight);
        light->setRotation({0.4f, -0.3f, 0});
        root->addChild(light);
    }
    made.camera = Ref<SG::PerspectiveCamera>(new SG::PerspectiveCamera);
    made.camera->setPosition(eye);
    made.camera->setFieldOfView(70);
    made.camera->setRange(0.5f, farDistance);
    root->addChild(made.camera);
    made.scene = Ref<SG::Scene>(perPixelLit ? new SG::ScenePPL : new SG::Scene);
    made.scene->setName("budget");
    made.scene->setRoot(root);
    made.scene->addCameraKey(0, made.camera);
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    return made;
}

// Times frames of the scene after checking it fits the budget: update and render, or
// `frameBody` in their place.
void measure(benchmark::State& state, const BudgetScene& made, const std::function<void(float)>& frameBody = {})
{
    Rend::Renderer& renderer = window();
    const Core::FrameCost cost = made.scene->frameCost();
    try {
        FrameBudget::check(cost, "scene \"budget\"");
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what()); // the bench asks too much
        return;
    }
    float t = 0;
    double drawn = 0;
    const auto frame = [&] {
        renderer.resetStatistics(); // a frame of its own: the renderer's tally starts again
        if (frameBody) {
            frameBody(t);
        } else {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            made.scene->update(t);
            SG::CameraCollector collector(made.camera->getWorldPosition());
            made.scene->render(&collector, &renderer, false);
            glFinish();
        }
        t += kFrameStepSec;
    };
    frame(); // buffers, lists and llvmpipe's drawing code are made on the first frame
    double slowestSec = 0, cut = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        slowestSec = std::max(slowestSec, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        drawn += double(renderer.getStatistics().primitives);
        cut += renderer.isFrameCut() ? 1 : 0;
    }
    state.counters["slowest s"] = slowestSec;
    state.counters["fill"] = cost.fill;
    state.counters["triangles"] = cost.triangles;
    state.counters["draws"] = cost.draws;
    state.counters["vertices"] = cost.vertices;
    state.counters["updates"] = cost.updates;
    state.counters["MB"] = cost.bytes / (1024 * 1024);
    state.counters["drawn"] = drawn / double(state.iterations());
    state.counters["cut"] = cut / double(state.iterations()); // the share of frames cut
}

// The most cells of a mesh's copy the triangle and draw budgets hold.
double cellsFor(const SG::Mesh& mesh)
{
    const Core::FrameCost one = SG::meshCopyCost(mesh);
    return std::floor(std::min(FrameBudget::kTriangles / one.triangles, FrameBudget::kDraws / one.draws));
}

// An array of about `cells` cubes, 16 cells wide and high; the rest deep.
Ref<SG::Array> cubeArray(const std::string& name, const Ref<SG::Mesh>& cube, double cells)
{
    const int32_t depth = std::max(1, int32_t(cells / 256));
    return GeometryFixtures::array(name, cube, 16, 16, depth, {1, 1, 1});
}

void BM_ArrayAtBudget(benchmark::State& state)
{
    window();
    const Ref<SG::Mesh> cube = GeometryFixtures::cube("cube", 0.25f);
    const Ref<SG::Array> array = cubeArray("grid", cube, cellsFor(*cube));
    measure(state, sceneOf(array, {0, 0, 30}, 2000));
}

void BM_ClonesAtBudget(benchmark::State& state)
{
    window();
    constexpr int kClones = 100;
    const Ref<SG::Mesh> cube = GeometryFixtures::cube("cube", 0.25f);
    Ref<SG::Group> group(new SG::Group);
    group->setName("clones");
    group->addChild(cubeArray("target", cube, cellsFor(*cube) / (kClones + 1)));
    for (int i = 0; i < kClones; ++i) {
        Ref<SG::Clone> clone = GeometryFixtures::clone("clone " + std::to_string(i), "target");
        clone->setPosition({float(i % 10) * 20 - 90, float(i / 10) * 20 - 90, 0});
        group->addChild(clone);
    }
    measure(state, sceneOf(group, {0, 0, 150}, 2000));
}

// Frames of a particle scene at a steady frame time, the systems' step.
void measureParticles(benchmark::State& state, const BudgetScene& made, const std::function<void()>& beforeFrame = {})
{
    Rend::Renderer& renderer = window();
    measure(state, made, [&](float t) {
        renderer.updateTimer();
        if (beforeFrame)
            beforeFrame();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        made.scene->update(t);
        SG::CameraCollector collector(made.camera->getWorldPosition());
        made.scene->render(&collector, &renderer, false);
        glFinish();
    });
}

// A system drawn with the mesh, holding `count` particles that never move nor die: a
// burst emitter's stored credit (what the budget counts), spawned by the first update.
Ref<SG::Particles> stillParticles(const std::string& name, const Ref<SG::Mesh>& mesh, size_t count)
{
    Ref<SG::SphereEmitter> burst(new SG::SphereEmitter);
    SG::ParticleEmitterProps& props = burst->getProps();
    props.flags = SG::ParticleEmitterProps::kBurst | SG::ParticleEmitterProps::kRecycle;
    props.accumulator = float(count);
    props.timeLeft = {1e9f, 0};
    props.lifeDecay = 0;
    props.speed = {0, 0};
    props.sizeChange = 0;
    Ref<SG::Particles> particles(new SG::Particles);
    particles->setName(name);
    particles->setMesh(mesh);
    particles->addEmitter(burst);
    return particles;
}

// Before each frame: once the system holds its particles, each placed by `place` (its
// index, the particle), once.
std::function<void()> placeOnce(SG::Particles& system, std::function<void(size_t, SG::Particle&)> place)
{
    return [&system, place, placed = false]() mutable {
        if (placed || system.getParticles().empty())
            return;
        for (size_t i = 0; i < system.getParticles().size(); ++i)
            place(i, system.getParticles()[i]);
        placed = true;
    };
}

void BM_MeshParticlesAtBudget(benchmark::State& state)
{
    window();
    // A sphere of as many triangles as kMaxMeshParticles copies of it may draw.
    const double triangles = FrameBudget::kTriangles / double(SG::Particles::kMaxMeshParticles);
    const uint32_t slices = std::max(3u, uint32_t(std::sqrt(triangles / 2)));
    const Ref<SG::Mesh> sphere = SGTest::makeSphere(slices, uint32_t(triangles / 2 / slices) + 1, 1);
    const Ref<SG::Particles> particles = stillParticles("particles", sphere, SG::Particles::kMaxMeshParticles);
    measureParticles(state, sceneOf(particles, {0, 0, 60}, 2000), placeOnce(*particles, [](size_t i, SG::Particle& p) {
                         p.position = {float(i % 128) - 64, float(i / 128) - 32, -float(i % 7)};
                         p.size = 0.3f;
                     }));
}

void BM_PipeAtBudget(benchmark::State& state)
{
    window();
    // A ring of 64 sides; as many rings as the vertex budget, the triangle budget (two a
    // vertex) and the pipe's limit allow. The window ends at time 0, so every frame builds
    // the whole pipe.
    constexpr int32_t kSides = 64;
    const double vertices =
        std::min({FrameBudget::kVertices, FrameBudget::kTriangles / 2, double(SG::Pipe::kMaxVertices)});
    const int32_t rings = int32_t((vertices - 2 * kSides - 2) / kSides) - 1;
    Ref<SG::Pipe> pipe = PipeFixtures::pipe(-float(rings) / 100, 0, 100, kSides, 0.05f);
    PipeFixtures::moveAlongX(pipe, {0, 0, 0});
    pipe->setShader(GeometryFixtures::shader("pipe", false));
    measure(state, sceneOf(pipe, {0, 0, 40}, 2000));
}

// A pipe of 8 sides whose path components are spectrum functions of the longest history:
// as many rings as the update budget takes at what one evaluation of the path costs (every
// ring samples the path, and every sample pushes into the three histories).
void BM_SpectrumPipeAtBudget(benchmark::State& state)
{
    window();
    const auto pipeOf = [](int32_t rings) {
        Ref<SG::Pipe> pipe = PipeFixtures::pipe(-float(rings) / 100, 0, 100, 8, 0.05f);
        const Ref<Core::Vector3Variable> path = PipeFixtures::positionOf(PipeFixtures::transformOf(pipe));
        for (int i = 0; i < 3; ++i) {
            Ref<Math::FFTFunction> fft(new Math::FFTFunction);
            fft->setHistoryLength(Math::FFTFunction::maxHistoryLength);
            path->setFunction(i, fft);
        }
        pipe->setShader(GeometryFixtures::shader("pipe", false));
        return pipe;
    };
    const double pathUpdates =
        PipeFixtures::positionOf(PipeFixtures::transformOf(pipeOf(1)))->evaluationCost().updates;
    int32_t rings = int32_t(FrameBudget::updates() / pathUpdates);
    while (sceneOf(pipeOf(rings), {0, 0, 40}, 2000).scene->frameCost().updates > FrameBudget::updates())
        --rings;
    state.counters["rings"] = rings;
    measure(state, sceneOf(pipeOf(rings), {0, 0, 40}, 2000));
}

void BM_AnimatedTerrainAtBudget(benchmark::State& state)
{
    Rend::Renderer& renderer = window();
    // The widest grid whose triangles, and whose vertices rebuilt twice (the grid and the
    // normals), the budget holds, with a controller that rebuilds it.
    const double cells = std::min(FrameBudget::kTriangles / 2, FrameBudget::kVertices / 2);
    const int32_t grid = std::min(SG::Terrain::kMaxGridSize, int32_t(std::sqrt(cells)));
    const Ref<Img::Image2D> image = TerrainFixtures::hillsImage(grid);
    Ref<SG::Terrain> terrain = TerrainFixtures::terrainOf(image, 9, {1, 0.2f, 1});
    terrain->setShader(GeometryFixtures::shader("ground", false));
    terrain->setName("terrain");
    terrain->addController(Ref<SG::Controller>(new SG::TerrainController));
    const BudgetScene made = sceneOf(terrain, {0, 0, 1.2f * float(grid)}, 10 * float(grid));
    // Past the worst frame: the grid rebuilt, every patch at level 0, indexed, its normals
    // recomputed and all of it drawn. No eye selects that much (frameCost counts the most
    // a selection indexes), so this times a ceiling of the row.
    measure(state, made, [&](float t) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        made.scene->getRoot()->updateTree(t);
        terrain->setHeightMap(image);
        for (SG::TerrainPatch& patch : terrain->getPatches())
            patch.lod = 0;
        terrain->buildIndices();
        terrain->computeNormals();
        renderer.setCamera(made.camera.get());
        renderer.pushMatrix(terrain->getWorldMatrix());
        renderer.drawTerrain(*terrain);
        renderer.popMatrix();
        renderer.setCamera(nullptr);
        glFinish();
    });
}

const std::initializer_list<const char*> kShadowPrograms = {"extrude_shadow_point_light.glsl",
                                                            "extrude_shadow_dir_light.glsl"};

void BM_ShadowCastersAtBudget(benchmark::State& state)
{
    Rend::Renderer& renderer = window();
    const SGFixtures::ShowPrograms programs(renderer, kShadowPrograms);
    // Models sharing a closed 10,000-triangle sphere that casts shadows, as many as the
    // load-time budget holds: each draws the sphere and builds and draws its shadow volume,
    // whose triangles the frame's tally counts as they are built, cutting the frame at its
    // budget.
    Ref<SG::Mesh> sphere = SGTest::castingShadows(SGTest::makeSphere(50, 101, 1));
    sphere->setName("caster");
    Ref<SG::Model> probe(new SG::Model);
    probe->setCastsShadows(true);
    probe->setMesh(sphere);
    const Core::FrameCost each = probe->frameCost();
    const int models = int(std::min({FrameBudget::kTriangles / each.triangles, FrameBudget::kVertices / each.vertices,
                                      FrameBudget::kDraws / each.draws}));
    Ref<SG::Group> group(new SG::Group);
    group->setName("casters");
    for (int i = 0; i < models; ++i) {
        Ref<SG::Model> model(new SG::Model);
        model->setCastsShadows(true);
        model->setMesh(sphere);
        model->setPosition({float(i % 16) * 2.5f - 18.75f, float(i / 16) * 2.5f - 12.5f, 0});
        group->addChild(model);
    }
    measure(state, sceneOf(group, {0, 0, 30}, 200));
}

// A torus of 100,000 triangles over a floor, per-pixel lit by `range(0)` point lights, each
// light's pass casting its shadow: a show the load-time count once refused from 3 lights.
void BM_LitTorusShadows(benchmark::State& state)
{
    Rend::Renderer& renderer = window();
    const SGFixtures::PPLPrograms ppl(renderer);
    const SGFixtures::ShowPrograms programs(renderer, kShadowPrograms);
    Show::TorusDesc desc;
    desc.rings = 250;
    desc.sides = 200; // 100,000 triangles
    const std::vector<uint8_t> bytes = Show::torusMsh(desc);
    Ref<SG::Mesh> torus = SG::readMSH("torus", bytes.data(), bytes.size());
    SGTest::castingShadows(torus);
    Ref<SG::Group> group(new SG::Group);
    group->setName("lit torus");
    Ref<SG::Model> floor(new SG::Model);
    floor->setMesh(GeometryFixtures::cube("floor", 1));
    floor->setPosition({0, -1.5f, 0});
    floor->setScale({8, 0.05f, 8});
    group->addChild(floor);
    Ref<SG::Model> caster(new SG::Model);
    caster->setCastsShadows(true);
    caster->setMesh(torus);
    caster->setRotation({0, 0.9f, 0});
    group->addChild(caster);
    for (int i = 0; i < int(state.range(0)); ++i) {
        Ref<SG::PointLight> light(new SG::PointLight);
        light->setPosition({float(i) * 2 - 3, 4, 1});
        group->addChild(light);
    }
    measure(state, sceneOf(group, {0, 2, 6}, 200, true, false));
}

// Shadow casters lined up between a point light and the eye: every volume wraps the eye and
// covers the whole view, so the frame is cut at its fill budget where they are drawn.
void BM_ShadowVolumesWrappingTheEye(benchmark::State& state)
{
    Rend::Renderer& renderer = window();
    const SGFixtures::ShowPrograms programs(renderer, kShadowPrograms);
    const Ref<SG::Mesh> cube = SGTest::castingShadows(GeometryFixtures::cube("part", 0.3f));
    Ref<SG::Group> group(new SG::Group);
    group->setName("line");
    Ref<SG::PointLight> light(new SG::PointLight);
    light->setPosition({0, 0, -60});
    group->addChild(light);
    for (int i = 0; i < 2000; ++i) {
        Ref<SG::Model> model(new SG::Model);
        model->setCastsShadows(true);
        model->setMesh(cube);
        model->setPosition({0, 0, 10 - 0.02f * float(i)});
        group->addChild(model);
    }
    measure(state, sceneOf(group, {0, 0, 14}, 200));
}

void BM_MostBatchesAtBudget(benchmark::State& state)
{
    window();
    // A mesh of kMaxBatches one-triangle batches, drawn by as many models as the draw
    // budget holds.
    Ref<SG::Mesh> mesh = SGTest::makeSphere(64, 33, 1);
    mesh->setName("batches");
    const std::vector<SG::MeshFace>& faces = mesh->getFaces();
    mesh->getBatches().clear();
    mesh->getBatches().resize(SG::Mesh::kMaxBatches);
    for (size_t b = 0; b < SG::Mesh::kMaxBatches; ++b) {
        Rend::IndexBatch& batch = mesh->getBatches()[b];
        batch.setShader(GeometryFixtures::shader("batch " + std::to_string(b % 8), false));
        batch.reserve(3);
        for (int k = 0; k < 3; ++k)
            batch.getIndices()[k] = faces[b % faces.size()].indices[k];
        batch.setCount(3);
    }
    const int models = int(FrameBudget::kDraws / double(SG::Mesh::kMaxBatches));
    Ref<SG::Group> group(new SG::Group);
    group->setName("models");
    for (int i = 0; i < models; ++i) {
        Ref<SG::Model> model(new SG::Model);
        model->setMesh(mesh);
        model->setPosition({float(i % 8) * 2.5f - 9, float(i / 8) * 2.5f - 7, 0});
        group->addChild(model);
    }
    measure(state, sceneOf(group, {0, 0, 25}, 200));
}

void BM_ParticleMeshAtBudget(benchmark::State& state)
{
    window();
    // A grid mesh of as many vertices as the triangle budget (two a point) and the vertex
    // budget (a quad's four a point) hold, shown as points.
    const double points = std::min(FrameBudget::kTriangles / 2, FrameBudget::kVertices / 4);
    const uint32_t side = uint32_t(std::sqrt(points)) - 1;
    Ref<SG::Mesh> grid = SGTest::makeGrid(side, side);
    Ref<SG::ParticleMesh> cloud(new SG::ParticleMesh);
    cloud->setName("cloud");
    cloud->setMesh(grid);
    cloud->setScale(0.002f);
    cloud->setShader(GeometryFixtures::shader("dots", false));
    measure(state, sceneOf(cloud, {0.5f, 0.5f, 1.2f}, 100));
}


// The terrain of a large height map, as the camera's selection draws it: the eye just above
// the middle, turning each frame so that every frame selects again.
void BM_TerrainOfALargeHeightMap(benchmark::State& state)
{
    window();
    const int32_t width = int32_t(state.range(0));
    Ref<SG::Terrain> terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(width), int32_t(state.range(1)),
                                                          {1, 0.2f, 1});
    terrain->setShader(GeometryFixtures::shader("ground", false));
    terrain->setName("terrain");
    const BudgetScene made = sceneOf(terrain, {0, 60, 0}, 4000);
    made.camera->setRotation({-0.3f, 0, 0});
    measure(state, made, [&](float t) {
        made.camera->setRotation({-0.3f, 3 * t, 0});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        made.scene->update(t);
        SG::CameraCollector collector(made.camera->getWorldPosition());
        made.scene->render(&collector, &window(), false);
        glFinish();
    });
}

// Steady emitters of `rate` particles a second that live `lifeSec`, at the origin.
Ref<SG::SphereEmitter> steadyEmitter(const std::string& name, float rate, float lifeSec)
{
    Ref<SG::SphereEmitter> emitter(new SG::SphereEmitter);
    emitter->setName(name);
    SG::ParticleEmitterProps& props = emitter->getProps();
    props.spawnRate = rate;
    props.timeLeft = {lifeSec, 0};
    props.life = {1, 0};
    props.lifeDecay = 1 / lifeSec;
    props.size = {0.05f, 0.02f};
    props.speed = {2, 1};
    props.flags = SG::ParticleEmitterProps::kRecycle;
    return emitter;
}

void BM_EightSystemsOfEightOperators(benchmark::State& state)
{
    window();
    Ref<SG::Group> group(new SG::Group);
    group->setName("systems");
    for (int s = 0; s < 8; ++s) {
        Ref<SG::SphereEmitter> emitter = steadyEmitter("emitter " + std::to_string(s), 300, 1);
        emitter->setPosition({float(s) * 2 - 7, 0, 0});
        group->addChild(emitter);
        Ref<SG::Particles> system(new SG::Particles);
        system->setName("system " + std::to_string(s));
        system->setShader(GeometryFixtures::shader("glow", false));
        system->addEmitter(emitter);
        for (int o = 0; o < 8; ++o) {
            Ref<SG::RadialForce> force(new SG::RadialForce);
            force->setName("force " + std::to_string(s) + " " + std::to_string(o));
            force->setPosition({float(o) - 4, 3, 0});
            group->addChild(force);
            system->addOperator(force);
        }
        group->addChild(system);
    }
    const BudgetScene made = sceneOf(group, {0, 0, 20}, 200);
    for (int i = 0; i < 120; ++i) // two seconds of frames: the systems at their steady size
        made.scene->update(float(i) / 60);
    measureParticles(state, made);
}

void BM_HundredParticlesOfAMesh(benchmark::State& state)
{
    window();
    const Ref<SG::Mesh> ball = SGTest::makeSphere(40, 26, 1); // 2,000 triangles
    const Ref<SG::Particles> particles = stillParticles("balls", ball, 100);
    measureParticles(state, sceneOf(particles, {0, 0, 25}, 200), placeOnce(*particles, [](size_t i, SG::Particle& p) {
                         p.position = {float(i % 10) * 2 - 9, float(i / 10) * 2 - 9, 0};
                         p.size = 0.8f;
                     }));
}

// 300,000 triangles (30 models of a 10,000-triangle sphere) under 8 point lights, one lit
// pass each, with the show's per-pixel-lighting programs.
void BM_LitSceneOfEightLights(benchmark::State& state)
{
    Rend::Renderer& renderer = window();
    SGFixtures::PPLPrograms programs(renderer);
    const Ref<SG::Mesh> sphere = SGTest::makeSphere(100, 51, 1);
    Ref<SG::Group> group(new SG::Group);
    group->setName("lit");
    for (int i = 0; i < int(state.range(0)); ++i) {
        Ref<SG::Model> model(new SG::Model);
        model->setMesh(sphere);
        model->setPosition({float(i % 6) * 2.5f - 6.25f, float(i / 6) * 2.5f - 5, 0});
        group->addChild(model);
    }
    for (int i = 0; i < 7; ++i) { // the eighth is the scene's directional light
        Ref<SG::PointLight> light(new SG::PointLight);
        light->setPosition({float(i) * 3 - 9, 4, 6});
        group->addChild(light);
    }
    measure(state, sceneOf(group, {0, 0, 16}, 200, true));
}

// Emitters that ask for the whole particle budget every frame: each update spawns what its
// cap allows, until the budget is full.
void BM_PoolAskedForEveryFrame(benchmark::State& state)
{
    window();
    Ref<SG::Group> group(new SG::Group);
    group->setName("flood");
    std::vector<Ref<SG::SphereEmitter>> emitters;
    for (int s = 0; s < int(state.range(0)); ++s) {
        Ref<SG::SphereEmitter> emitter = steadyEmitter("flood " + std::to_string(s), 0, 1e6f);
        group->addChild(emitter);
        emitters.push_back(emitter);
        Ref<SG::Particles> system(new SG::Particles);
        system->setName("system " + std::to_string(s));
        system->setShader(GeometryFixtures::shader("glow", false));
        system->addEmitter(emitter);
        group->addChild(system);
    }
    measureParticles(state, sceneOf(group, {0, 0, 30}, 2000), [&] {
        for (const Ref<SG::SphereEmitter>& emitter : emitters)
            emitter->getProps().accumulator = float(SG::ParticleBudget::kParticles);
    });
    state.counters["particles"] = double(SG::ParticleBudget::kParticles - SG::ParticleBudget::left());
}

// Ordinary particle content (ParticleContent::kContent; the argument is the row), its
// systems filled by two seconds of steps first; a frame updates and draws the scene once
// for each scene effect that shows it, stepped by the frame time as a show is.
void BM_OrdinaryParticleContent(benchmark::State& state)
{
    Rend::Renderer& renderer = window();
    SGFixtures::PPLPrograms programs(renderer);
    if (!SG::MeshLibrary::instance().find(ParticleContent::kPebble))
        ParticleContent::addMeshes();
    const ParticleContent::Content& content = ParticleContent::kContent[state.range(0)];
    state.SetLabel(content.name);
    BudgetScene made;
    made.scene = content.make();
    made.camera = Core::refCast<SG::PerspectiveCamera>(made.scene->getRoot()->findNode("eye"));
    {
        SGFixtures::FrameRenderer stepper(1.0 / 30);
        for (int frame = 1; frame <= 60; ++frame)
            made.scene->update(float(frame) / 30);
    }
    Rend::currentRenderer = &renderer;
    renderer.updateTimer();
    measure(state, made, [&](float t) {
        renderer.updateTimer();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int view = 0; view < std::max(1, content.effects); ++view) {
            made.scene->update(2 + t);
            SG::CameraCollector collector(made.camera->getWorldPosition());
            made.scene->render(&collector, &renderer, false);
        }
        glFinish();
    });
    state.counters["cut"] = renderer.isFrameCut() ? 1 : 0;
    state.counters["tally fill"] = renderer.getFrameTally().fill; // the last frame's
    state.counters["tally triangles"] = renderer.getFrameTally().triangles;
}

// A system holding the whole particle budget, drawn by itself and by as many clones as the
// update budget holds (each draw sorts every particle).
void BM_ClonesOfAFullBudget(benchmark::State& state)
{
    window();
    Ref<SG::Group> group(new SG::Group);
    group->setName("clones");
    Ref<SG::SphereEmitter> emitter = steadyEmitter("still", 0, 1e6f);
    SGFixtures::fillThePool(*emitter); // counted at the whole budget, as the records below
    group->addChild(emitter);
    Ref<SG::Particles> system(new SG::Particles);
    system->setName("full");
    system->setShader(GeometryFixtures::shader("glow", false));
    system->addEmitter(emitter);
    group->addChild(system);
    std::vector<SG::Particle>& particles = system->getParticles();
    particles.resize(SG::ParticleBudget::kParticles);
    for (size_t i = 0; i < particles.size(); ++i) {
        particles[i].position = {Math::random() * 40 - 20, Math::random() * 30 - 15, Math::random() * 10 - 5};
        particles[i].size = 0.02f;
        particles[i].timeLeft = 1e9f;
        particles[i].colour = {1, 0.6f, 0.2f, 0.5f};
    }
    for (int i = 0; i < int(state.range(0)); ++i)
        group->addChild(GeometryFixtures::clone("copy " + std::to_string(i), "full"));
    const BudgetScene made = sceneOf(group, {0, 0, 30}, 2000);
    measure(state, made, [&](float) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SG::CameraCollector collector(made.camera->getWorldPosition());
        made.scene->render(&collector, &window(), false); // no update: the particles stay
        glFinish();
    });
}

// As many flaring point lights as the frame's fill budget has views, each flare larger than
// the view: where they are drawn, the flares stop at the particles' share of the fill.
void BM_FlaresAtBudget(benchmark::State& state)
{
    window();
    const Ref<Rend::Shader> flare = GeometryFixtures::shader("flare", false);
    const int lights = int(FrameBudget::kFill) - 1; // the scene's own light
    Ref<SG::Group> group(new SG::Group);
    group->setName("flares");
    for (int i = 0; i < lights; ++i) {
        Ref<SG::PointLight> light(new SG::PointLight);
        light->setShader(flare);
        light->setAttenuation(1, 0.01f, 0);
        light->setPosition({float(i % 16) * 0.1f - 0.8f, float(i / 16) * 0.1f - 0.8f, 0});
        group->addChild(light);
    }
    measure(state, sceneOf(group, {0, 0, 5}, 200));
}

// The hostile array: 148,877 cubes crowded so close that the camera is inside every one.
// Its fill refuses it when it loads (the row reports the error).
void BM_ArrayAroundTheEye(benchmark::State& state)
{
    window();
    const Ref<SG::Mesh> cube = GeometryFixtures::cube("cube", 1);
    measure(state, sceneOf(GeometryFixtures::array("crowd", cube, 53, 53, 53, {0.001f, 0.001f, 0.001f}), {0, 0, 0}, 100));
}

// Not a timing: the sample show, written and read as the player reads it, and each of its
// scenes' frame cost printed with its share of the budget. The counters hold the largest
// share of each part over the scenes, in percent.
void BM_SampleShowUse(benchmark::State& state)
{
    window();
    Core::ClassRegistry::destroyInstance();
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    EFX::registerClasses();
    Rend::registerClasses();
    Math::seedRandom(1);
    Math::Perlin::instance()->init(0);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("budget-show-" + std::to_string(getpid()) + ".ppc");
    {
        Show::ShowWriter writer;
        Show::writeSampleShow(writer, {});
        writer.save(file.string());
    }
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
    Rend::TextureLibrary::destroyInstance();
    Rend::FontLibrary::destroyInstance();
    Img::ImageLibrary::destroyInstance();
    Rend::TextureLibrary::instance().init();
    Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->load(file.string());
    std::filesystem::remove(file);
    double most[5] = {0, 0, 0, 0, 0};
    for (auto _ : state) {
        for (const Ref<SG::Scene>& scene : SG::SceneLibrary::instance().getScenes()) {
            const Core::FrameCost cost = scene->frameCost();
            const double shares[5] = {cost.triangles / FrameBudget::kTriangles, cost.draws / FrameBudget::kDraws,
                                      cost.vertices / FrameBudget::kVertices, cost.updates / FrameBudget::kUpdates,
                                      cost.bytes / FrameBudget::kBytes};
            std::fprintf(stderr,
                         "scene %-12s triangles %8.0f draws %6.0f vertices %8.0f updates %9.0f bytes %10.0f"
                         "  (%%: %.2f %.2f %.2f %.2f %.2f)\n",
                         scene->getName().c_str(), cost.triangles, cost.draws, cost.vertices, cost.updates,
                         cost.bytes, 100 * shares[0], 100 * shares[1], 100 * shares[2], 100 * shares[3],
                         100 * shares[4]);
            for (int i = 0; i < 5; ++i)
                most[i] = std::max(most[i], 100 * shares[i]);
        }
    }
    const char* const names[5] = {"triangles%", "draws%", "vertices%", "updates%", "bytes%"};
    for (int i = 0; i < 5; ++i)
        state.counters[names[i]] = most[i];
    container = nullptr;
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
}

BENCHMARK(BM_SampleShowUse)->Iterations(1);
BENCHMARK(BM_ArrayAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ClonesAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeshParticlesAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PipeAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SpectrumPipeAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AnimatedTerrainAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ShadowCastersAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LitTorusShadows)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ShadowVolumesWrappingTheEye)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MostBatchesAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ParticleMeshAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TerrainOfALargeHeightMap)->Args({1024, 9})->Args({1025, 17})->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_EightSystemsOfEightOperators)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_HundredParticlesOfAMesh)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_LitSceneOfEightLights)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PoolAskedForEveryFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_OrdinaryParticleContent)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ClonesOfAFullBudget)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FlaresAtBudget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ArrayAroundTheEye)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
