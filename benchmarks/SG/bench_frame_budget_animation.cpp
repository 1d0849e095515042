// One frame (the update, then the render through a camera collector, finished) of scenes
// that the animation's part of the frame budget lets through at its limit, in a 1024 x 768
// window: mesh deformers stacked on one model up to the vertex budget (a plain formula on
// a grid with faces; the lagging one and turbulence on the same grid without faces, where
// a vertex costs the most), a joint solve given goals up to the update budget, a
// per-pixel-lit scene whose lights x nodes reach the draw budget, and a particle system of
// all the particles there are whose operators reach the update budget, its quads larger
// than the view (the fill bound stops them). Each reports its scene's share of the budget
// it reaches; a scene the budget refuses is reported as an error.
#include "DeformGrid.h"
#include "EFX/EffectBenchWindow.h"
#include "SGClasses.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/IKChains.h"
#include "SG/support/PPLPrograms.h"
#include "SG/support/SceneTreeFixture.h"
#include "UpdateScene.h"

#include "Core/budget/FrameBudget.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Perlin.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/BlendState.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/core/TransformController.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/Particles.h"
#include "SG/particles/emitters/SmokeEmitter.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/particles/operators/ReflectionSphere.h"
#include "SG/particles/operators/VortexForce.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/ScenePPL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <stdexcept>
#include <string>

namespace {

using Core::FrameBudget;
using Core::Ref;

EffectBenchWindow& window()
{
    static EffectBenchWindow shared(1024, 768);
    return shared;
}

// A camera at `eye` looking down -z, keyed at time 0 in the scene, whose root it joins.
void addCamera(SG::Scene& scene, const Math::Vector3& eye, float farSec = 1000)
{
    Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setName("eye");
    camera->setPosition(eye);
    camera->setFieldOfView(60);
    camera->setRange(0.1f, farSec);
    scene.getRoot()->addChild(camera);
    scene.addCameraKey(0, camera);
}

Ref<SG::Scene> sceneOf(const Ref<SG::Node>& root, bool perPixelLit = false)
{
    Ref<SG::Scene> scene(perPixelLit ? new SG::ScenePPL : new SG::Scene);
    scene->setName("at the budget");
    scene->setRoot(root);
    return scene;
}

// Times frames of the scene; reports its cost as shares of the budget.
void timeFrames(benchmark::State& state, SG::Scene& scene)
{
    Rend::Renderer& renderer = window();
    const Core::FrameCost cost = scene.frameCost();
    try {
        FrameBudget::check(cost, "scene");
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return;
    }
    float t = 0;
    const auto frame = [&] {
        t += 1.0f / 60;
        renderer.resetStatistics();
        renderer.clear(3);
        scene.update(t);
        SG::CameraCollector collector(scene.getCameraAt(t)->getWorldPosition());
        scene.render(&collector, &renderer, false);
        glFinish();
    };
    frame(); // the first frame spawns the particles and sizes the lists
    for (auto _ : state)
        frame();
    state.counters["vertices/budget"] = cost.vertices / FrameBudget::kVertices;
    state.counters["updates/budget"] = cost.updates / FrameBudget::kUpdates;
    state.counters["draws/budget"] = cost.draws / FrameBudget::kDraws;
    const Rend::Renderer::Statistics& drawn = renderer.getStatistics();
    state.counters["fill views"] = drawn.particleFill;
    state.counters["drawn quads"] = drawn.particles + drawn.flares;
}

// How many more of a unit of `unit` the budget takes beside `base`.
double unitsLeft(const Core::FrameCost& base, const Core::FrameCost& unit)
{
    double units = 1e300;
    const auto room = [&](double used, double each, double limit) {
        if (each > 0)
            units = std::min(units, std::floor((limit - used) / each));
    };
    room(base.triangles, unit.triangles, FrameBudget::kTriangles);
    room(base.draws, unit.draws, FrameBudget::kDraws);
    room(base.vertices, unit.vertices, FrameBudget::kVertices);
    room(base.updates, unit.updates, FrameBudget::kUpdates);
    room(base.bytes, unit.bytes, FrameBudget::kBytes);
    return units;
}

// --- Deformers: one model of a 256 x 256-cell grid, as many of one deformer as fit.

enum Deformer { kTwist, kLazyPoints, kTurbulence };

Ref<SG::Controller> deformer(Deformer kind)
{
    switch (kind) {
    case kTwist: {
        Ref<SG::Controller> twist = SGTest::makeController("TwistController");
        SGTest::setFloat(*twist, "Angle", 0.01f);
        return twist;
    }
    case kLazyPoints:
        return SGTest::makeController("LazyPointsController");
    default: {
        Ref<SG::Controller> noise = SGTest::makeController("PerlinController");
        Core::refCast<Core::IntegerVariable>(noise->findVariable("Type"))->setValue(3);
        SGTest::setFloat(*noise, "Frequency", FLT_MAX);
        Core::refCast<Core::Vector3Variable>(noise->findVariable("Scale"))->setValue({0.001f, 0.001f, 0.001f});
        return noise;
    }
    }
}

void BM_DeformersAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    Math::Perlin::instance()->init(1);
    window();
    const Deformer kind = Deformer(state.range(0));
    const Ref<SG::Mesh> mesh = DeformGrid::grid(255, kind == kTwist);
    mesh->buildBatches();
    Ref<SG::Model> model(new SG::Model);
    model->setMesh(mesh);
    // The lagging deformer follows the model's turning and moving.
    Ref<SG::TransformController> transform(new SG::TransformController);
    Core::refCast<Core::Vector3Variable>(transform->findVariable("Position"))->setEnvelope(UpdateScene::wander(1));
    Core::refCast<Core::Vector3Variable>(transform->findVariable("Rotation"))->setEnvelope(UpdateScene::wander(2));
    model->addController(transform);
    Ref<SG::Node> root = IKChains::sceneNode("root");
    root->addChild(model);
    const Ref<SG::Scene> scene = sceneOf(root);
    addCamera(*scene, {0, 0, 4});

    Ref<SG::Controller> first = deformer(kind);
    model->addController(first);
    const double count = 1 + unitsLeft(scene->frameCost(), first->frameCost());
    for (double i = 1; i < count; ++i)
        model->addController(deformer(kind));
    state.counters["controllers"] = count;
    timeFrames(state, *scene);
}

// --- Joints: a 32-joint chain turning and sliding on every axis, goals up to the budget.

void BM_JointSolveAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    window();
    std::vector<Math::Vector3> offsets{{0, 0, 0}};
    for (uint32_t i = 0; i < SG::IKController::kMaxJoints; ++i)
        offsets.emplace_back(0.1f, 0.02f, 0);
    IKChains::Chain c = IKChains::chain(offsets, {1.5f, 1.5f, 0.5f});
    for (SG::IKJoint* joint : c.ik->getJoints())
        for (int axis = 0; axis < 3; ++axis) {
            joint->setTranslateEnabled(axis, true);
            joint->setRotateEnabled(axis, true);
        }
    const Ref<SG::Scene> scene = sceneOf(c.root);
    addCamera(*scene, {1.5f, 1, 6});
    for (int goals = 1;; ++goals) {
        Ref<SG::IKGoal> goal(new SG::IKGoal);
        goal->setName("goal " + std::to_string(goals));
        goal->setPosition({1.5f - 0.01f * goals, 1.5f, 0.5f});
        goal->setWeight(1);
        goal->setEffector(c.bones[c.bones.size() - 1 - size_t(goals) % 8].get());
        c.root->addChild(goal);
        c.ik->addGoal(goal.get());
        if (!(scene->frameCost().updates <= FrameBudget::kUpdates)) {
            c.ik->removeGoal(goal.get());
            c.root->removeChild(goal);
            state.counters["goals"] = goals; // the chain's own goal and goals - 1 more
            break;
        }
    }
    timeFrames(state, *scene);
}

// --- Per-pixel lighting: lights x (lights + drawable nodes) at the draw budget.

void BM_PerPixelLightingAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    Rend::Renderer& renderer = window();
    SGFixtures::PPLPrograms programs(renderer);
    const int lights = int(state.range(0));
    Ref<SG::Node> root = IKChains::sceneNode("root");
    const Ref<SG::Scene> scene = sceneOf(root, true);
    addCamera(*scene, {0, 0, 30});
    for (int i = 0; i < lights; ++i) {
        Ref<SG::PointLight> light(new SG::PointLight);
        light->setPosition({float(i % 20) - 10, float(i / 20 % 20) - 10, 0});
        light->setShader(SceneTreeFixture::flareShader());
        light->setAttenuation(1, 10, 0); // a flare of half size 0.1
        root->addChild(light);
    }
    Core::FrameCost perNode;
    perNode.draws = lights; // drawn in every pass
    const double nodes = unitsLeft(scene->frameCost(), perNode);
    for (double i = 0; i < nodes; ++i) {
        Ref<SG::Node> node(new SG::Group); // drawable, drawing nothing of its own
        node->setDrawable(true);
        root->addChild(node);
    }
    state.counters["nodes"] = nodes;
    timeFrames(state, *scene);
}

// --- Particles: every particle there is, operators up to the update budget, quads
// larger than the view.

Ref<Rend::Shader> blendedShader();

enum Operators { kForces, kReflectingMesh };

void BM_ParticlesAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    window();
    Ref<SG::Node> root = IKChains::sceneNode("root");
    const Ref<SG::Scene> scene = sceneOf(root);
    addCamera(*scene, {0, 0, 10});
    Ref<SG::SmokeEmitter> emitter(new SG::SmokeEmitter);
    emitter->setName("smoke");
    SG::ParticleEmitterProps& props = emitter->getProps();
    props.flags = SG::ParticleEmitterProps::kBurst | SG::ParticleEmitterProps::kRecycle;
    props.accumulator = float(SG::ParticleBudget::kParticles);
    props.timeLeft = {1e6f, 0};
    props.lifeDecay = 0;
    props.size = {0.5f, 40};
    props.sizeChange = 0;
    props.turbulence = 1;
    root->addChild(emitter);
    Ref<SG::Particles> system(new SG::Particles);
    system->setName("system");
    system->addEmitter(emitter);
    system->setShader(blendedShader());
    const double ops = std::floor(FrameBudget::kUpdates / double(SG::ParticleBudget::kParticles));
    if (state.range(0) == kReflectingMesh) {
        // One operator testing every particle against each face of a grid.
        Ref<SG::ReflectionMesh> reflector(new SG::ReflectionMesh);
        reflector->setMesh(SGTest::makeGrid(uint32_t(std::sqrt(ops / 2)), uint32_t(std::sqrt(ops / 2))));
        reflector->setPosition({0, -5, 0});
        root->addChild(reflector);
        system->addOperator(reflector);
    } else {
        for (double i = 0; i < ops; ++i) {
            Ref<SG::ParticleOperator> op;
            switch (int(i) % 4) {
            case 0: op = new SG::RadialForce; break;
            case 1: op = new SG::VortexForce; break;
            case 2: op = new SG::ReflectionSphere; break;
            default: op = new SG::ForceToVelocity; break;
            }
            root->addChild(op);
            system->addOperator(op);
        }
    }
    root->addChild(system);
    state.counters["operators"] = double(system->getOperators().size());
    timeFrames(state, *scene);
    state.counters["particles"] = double(system->getParticles().size());
}

Ref<Rend::Shader> blendedShader()
{
    Core::Ref<Rend::BlendState> blend(new Rend::BlendState);
    blend->setEnabled(true);
    blend->setSource(4);      // source alpha
    blend->setDestination(1); // one
    Core::Ref<Rend::Shader> shader(new Rend::Shader("additive"));
    shader->addState(blend);
    return shader;
}

} // namespace

BENCHMARK(BM_DeformersAtTheBudget)->Arg(kTwist)->Arg(kLazyPoints)->Arg(kTurbulence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JointSolveAtTheBudget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerPixelLightingAtTheBudget)->Arg(16)->Arg(440)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticlesAtTheBudget)->Arg(kForces)->Arg(kReflectingMesh)->Unit(benchmark::kMillisecond);
