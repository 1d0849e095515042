// One frame (the update, then the render through a camera collector, finished) of scenes
// that the animation's part of the frame budget lets through at its limit, in a 1024 x 768
// window: mesh deformers stacked on one model up to the vertex budget (a plain formula on
// a grid with faces; the lagging one and turbulence on the same grid without faces, where
// a vertex costs the most), a joint solve given goals up to the update budget, a
// per-pixel-lit scene of lights with flares whose lights x nodes reach the draw budget,
// and a particle system whose emitter fills the particle budget, stepped until it holds
// all of it, whose operators reach the update budget (forces, or reflecting meshes), its
// quads up to 80 times the view's height (the fill bound stops them). Each reports its scene's share of the budget it reaches.
#include "DeformGrid.h"
#include "EFX/EffectBenchWindow.h"
#include "SGClasses.h"
#include "SG/support/AnimationBudgetScenes.h"
#include "SG/support/PPLPrograms.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/SceneTreeFixture.h"
#include "UpdateScene.h"

#include "Core/budget/FrameBudget.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Perlin.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/BlendState.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/TransformController.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleClock.h"
#include "SG/particles/Particles.h"
#include "SG/particles/emitters/SmokeEmitter.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/particles/operators/ReflectionSphere.h"
#include "SG/particles/operators/VortexForce.h"
#include "SG/scene/CameraCollector.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <functional>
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
void addCamera(SG::Scene& scene, const Math::Vector3& eye)
{
    Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setName("eye");
    camera->setPosition(eye);
    camera->setFieldOfView(60);
    camera->setRange(0.1f, 1000);
    scene.getRoot()->addChild(camera);
    scene.addCameraKey(0, camera);
}

// The scene of the largest count the budget takes, seen from `eye`, readied by `prepare`
// when given; frames of it timed, its cost reported as shares of the budget.
void timeFrames(benchmark::State& state, const AnimationBudget::Make& make, const Math::Vector3& eye,
                const std::function<void(SG::Scene&)>& prepare = {})
{
    Rend::Renderer& renderer = window();
    const int count = AnimationBudget::largestWithinBudget(make);
    const Ref<SG::Scene> scene = make(count);
    addCamera(*scene, eye);
    if (prepare)
        prepare(*scene);
    float t = 0;
    const auto frame = [&] {
        t += 1.0f / 60;
        renderer.resetStatistics();
        renderer.clear(3);
        scene->update(t);
        SG::CameraCollector collector(scene->getCameraAt(t)->getWorldPosition());
        scene->render(&collector, &renderer, false);
        glFinish();
    };
    frame(); // the first frame spawns the particles and sizes the lists
    for (auto _ : state)
        frame();
    const Core::FrameCost cost = scene->frameCost();
    state.counters["count"] = count;
    state.counters["vertices/budget"] = cost.vertices / FrameBudget::kVertices;
    state.counters["updates/budget"] = cost.updates / FrameBudget::kUpdates;
    state.counters["draws/budget"] = cost.draws / FrameBudget::kDraws;
    const Rend::Renderer::Statistics& drawn = renderer.getStatistics();
    state.counters["fill views"] = drawn.particleFill;
    state.counters["drawn quads"] = drawn.particles + drawn.flares;
}

// --- Deformers: one model of a 256 x 256-vertex grid, as many of one deformer as fit.

enum Deformer { kTwist, kLazyPoints, kTurbulence };

const char* const kDeformerClasses[] = {"TwistController", "LazyPointsController", "PerlinController"};

void BM_DeformersAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    Math::Perlin::instance()->init(1);
    window();
    const Deformer kind = Deformer(state.range(0));
    const Ref<SG::Mesh> mesh = DeformGrid::grid(255, kind == kTwist);
    mesh->buildBatches();
    timeFrames(
        state,
        [&](int count) {
            Ref<SG::Scene> scene = AnimationBudget::deformedModel(mesh, kDeformerClasses[kind], count);
            SG::Node& model = *scene->getRoot()->getSceneChild(0);
            // The lagging deformer follows the model's turning and moving; turbulence
            // takes every octave there is.
            Ref<SG::TransformController> transform(new SG::TransformController);
            Core::refCast<Core::Vector3Variable>(transform->findVariable("Position"))->setEnvelope(UpdateScene::wander(1));
            Core::refCast<Core::Vector3Variable>(transform->findVariable("Rotation"))->setEnvelope(UpdateScene::wander(2));
            model.addController(transform);
            if (kind == kTurbulence)
                for (const Ref<SG::Controller>& noise : model.getControllers()) {
                    if (!noise->findVariable("Type"))
                        continue;
                    SGTest::setInteger(*noise, "Type", 3);
                    SGTest::setFloat(*noise, "Frequency", FLT_MAX);
                    SGTest::setVector(*noise, "Scale", {0.001f, 0.001f, 0.001f});
                }
            return scene;
        },
        {0, 0, 4});
}

// --- Joints: a 32-joint chain turning and sliding on every axis, goals up to the budget.

void BM_JointSolveAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    window();
    timeFrames(state, AnimationBudget::jointSolve, {1.5f, 1, 6});
}

// --- Per-pixel lighting: lights with flares, each drawn in every light's pass.

void BM_PerPixelLightingAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    Rend::Renderer& renderer = window();
    SGFixtures::PPLPrograms programs(renderer);
    timeFrames(
        state,
        [](int count) {
            Ref<SG::Scene> scene = AnimationBudget::litScene(count);
            for (size_t i = 0; i < scene->getRoot()->getChildren().size(); ++i) {
                auto& light = dynamic_cast<SG::PointLight&>(*scene->getRoot()->getSceneChild(i));
                light.setPosition({float(i % 20) - 10, float(i / 20 % 20) - 10, 0});
                light.setShader(SceneTreeFixture::flareShader());
                light.setAttenuation(1, 10, 0); // a flare of half size 0.1
            }
            return scene;
        },
        {0, 0, 30});
}

// --- Particles: every particle there is, operators up to the update budget, quads
// mostly larger than the view.

Ref<Rend::Shader> additiveShader()
{
    Ref<Rend::BlendState> blend(new Rend::BlendState);
    blend->setEnabled(true);
    blend->setSource(4);      // source alpha
    blend->setDestination(1); // one
    Ref<Rend::Shader> shader(new Rend::Shader("additive"));
    shader->addState(blend);
    return shader;
}

enum Operators { kForces, kReflectingMesh };

Ref<SG::Scene> particleScene(Operators kind, int count)
{
    Ref<SG::Node> root = IKChains::sceneNode("root");
    Ref<SG::SmokeEmitter> emitter(new SG::SmokeEmitter);
    emitter->setName("smoke");
    SGFixtures::fillThePool(*emitter); // a spawn cap's particles an update, until the budget is full
    SG::ParticleEmitterProps& props = emitter->getProps();
    props.timeLeft = {1e6f, 0};
    props.lifeDecay = 0;
    props.size = {20.5f, 20}; // 0.5 to 40.5: none below 0, which would die
    props.sizeChange = 0;
    props.turbulence = 1;
    root->addChild(emitter);
    Ref<SG::Particles> system(new SG::Particles);
    system->setName("system");
    system->addEmitter(emitter);
    system->setShader(additiveShader());
    if (kind == kReflectingMesh) {
        // Operators testing every particle against the faces of one grid, as many faces
        // as an operator may try per particle (ReflectionMesh::kFaceTestsPerParticle).
        const Ref<SG::Mesh> grid = SGTest::makeGrid(32, 1);
        for (int i = 0; i < count; ++i) {
            Ref<SG::ReflectionMesh> reflector(new SG::ReflectionMesh);
            reflector->setMesh(grid);
            reflector->setPosition({0, -5, 0});
            root->addChild(reflector);
            system->addOperator(reflector);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            Ref<SG::ParticleOperator> op;
            switch (i % 4) {
            case 0: op = new SG::RadialForce; break;
            case 1: op = new SG::VortexForce; break;
            case 2: // out of the particles' way: one that catches them kills them, and the budget never fills
                op = new SG::ReflectionSphere;
                op->setPosition({0, 1000, 0});
                break;
            default: op = new SG::ForceToVelocity; break;
            }
            root->addChild(op);
            system->addOperator(op);
        }
    }
    root->addChild(system);
    return AnimationBudget::sceneOf("particles", root);
}

// Steps the scene a longest step at a time until its system holds the whole budget.
void fillTheBudget(SG::Scene& scene)
{
    Rend::Renderer* const drawing = Rend::currentRenderer;
    {
        SGFixtures::FrameRenderer stepper(SG::kLongestStepSec);
        for (int step = 1; SG::ParticleBudget::left() > 0 && step <= 1000; ++step)
            scene.update(float(step) * SG::kLongestStepSec);
    }
    Rend::currentRenderer = drawing;
}

void BM_ParticlesAtTheBudget(benchmark::State& state)
{
    SGBench::registerClassesOnce();
    window();
    const Operators kind = Operators(state.range(0));
    timeFrames(state, [kind](int count) { return particleScene(kind, count); }, {0, 0, 10}, [&state](SG::Scene& scene) {
        fillTheBudget(scene);
        state.counters["particles"] = double(SG::ParticleBudget::kParticles - SG::ParticleBudget::left());
    });
}

} // namespace

BENCHMARK(BM_DeformersAtTheBudget)->Arg(kTwist)->Arg(kLazyPoints)->Arg(kTurbulence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JointSolveAtTheBudget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerPixelLightingAtTheBudget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticlesAtTheBudget)->Arg(kForces)->Arg(kReflectingMesh)->Unit(benchmark::kMillisecond);
