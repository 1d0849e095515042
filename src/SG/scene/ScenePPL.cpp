/*
 * Draws a scene in one pass per light and estimates what that costs. render() collects and sorts
 * the nodes once, picks the lights out of the sorted list, then for each light binds its program,
 * adds the light, draws the whole list and removes the light again. frameCost() walks the tree
 * instead of the collected list. Both choose a light's program through programNameOf(), so the
 * estimate and the drawing follow the same choice.
 */
#include "SG/scene/ScenePPL.h"

#include "Rend/Renderer.h"
#include "SG/camera/Camera.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/SpotLight.h"
#include "SG/particles/ParticleSceneCost.h"

#include <string>

namespace SG {

namespace {

// Built once: a lookup per pass must not build its name.
const std::string kDirectionalProgram = "ppl_dirlight.glsl";
const std::string kPointProgram = "ppl_pointlight.glsl";
const std::string kSpotProgram = "ppl_spotlight.glsl";

// The casts also match classes derived from the three kinds; a null light or another kind gives
// null. The result points at a constant of this file, so callers need not copy the name.
const std::string* programNameOf(const Light* light)
{
    if (dynamic_cast<const DirectionalLight*>(light))
        return &kDirectionalProgram;
    if (dynamic_cast<const PointLight*>(light))
        return &kPointProgram;
    if (dynamic_cast<const SpotLight*>(light))
        return &kSpotProgram;
    return nullptr;
}

// The weight of the program a light's passes draw through, as the renderer's list holds it
// now (the show's programs load before its scenes); 1 without one: fixed function.
double passWeight(const Light& light)
{
    const std::string* name = programNameOf(&light);
    if (!name || !Rend::currentRenderer)
        return 1;
    return Rend::Renderer::weightOf(Rend::currentRenderer->findProgram(*name).get());
}

struct TreeCount {
    double nodes = 0;
    double lights = 0;
    double passWeights = 0; // the lights' pass weights, summed
};

void countTree(const Node& node, TreeCount& count)
{
    count.nodes += 1;
    if (const auto* light = dynamic_cast<const Light*>(&node)) {
        count.lights += 1;
        count.passWeights += passWeight(*light);
    }
    // A null from getSceneChild() leaves out that child and everything below it.
    for (size_t i = 0; i < node.getChildren().size(); ++i)
        if (const Node* child = node.getSceneChild(i))
            countTree(*child, count);
}

} // namespace

Core::FrameCost ScenePPL::frameCost() const
{
    if (!getRoot())
        return {};
    Core::FrameCost cost = getRoot()->treeFrameCost();
    TreeCount count;
    countTree(*getRoot(), count);
    // With 2 lights of weights 1 and 3 and a tree of 10 nodes costing 100 triangles and 5 draws,
    // this gives 200 triangles, (5 + 10) * 2 = 30 draws and 4 times the fill. Without a light all
    // three become zero.
    cost.triangles *= count.lights;
    cost.draws = (cost.draws + count.nodes) * count.lights;
    cost.fill *= count.passWeights;
    return cost + ParticleSceneCost(*getRoot()).frameCost(count.lights);
}

void ScenePPL::render(Collector* collector, Rend::Renderer* renderer, bool keepCamera)
{
    const Core::Ref<Node>& root = getRoot();
    if (!root)
        return;
    collector->setRoot(root);
    // Stays false when the caller keeps its camera or none is found, so the end of the render does
    // not clear a camera that was not set here.
    bool cameraSet = false;
    if (!keepCamera) {
        const Core::Ref<Node> camera = getActiveCamera() ? getActiveCamera() : getCameraAt(0);
        if (camera) {
            renderer->setCamera(dynamic_cast<Camera*>(camera.get()));
            cameraSet = true;
        }
    }
    collect(*collector);
    sortCollected();

    // clear() keeps the vector's capacity, which is what spares later frames an allocation. The
    // pointers do not own the lights.
    lights_.clear();
    for (size_t i = 0; i < getSortedCount(); ++i)
        if (auto* light = dynamic_cast<Light*>(&getSortedAt(i)))
            lights_.push_back(light);

    for (size_t i = 0; i < lights_.size(); ++i) {
        bindLightProgram(lights_[i], renderer);
        renderer->addLight(lights_[i]);
        drawSorted(renderer);
        renderer->removeLight(lights_[i]);
        if (i == 0) {
            renderer->setBlendStateWritable(false);
            renderer->setZBufferStateWritable(false);
        }
    }

    // The last bindLightProgram() left the Program kind locked and the first pass locked the other
    // two, so all three are reopened for whatever draws next.
    renderer->setBlendStateWritable(true);
    renderer->setZBufferStateWritable(true);
    renderer->setProgramStateWritable(true);
    if (program_) {
        renderer->unbindProgram(program_);
        program_.reset();
    }
    if (cameraSet)
        renderer->setCamera(nullptr);
    renderer->removeAllLights();
}

void ScenePPL::bindLightProgram(Light* light, Rend::Renderer* renderer)
{
    // The previous light's program goes first, so a light that has none is not drawn with the one
    // before it.
    if (program_) {
        renderer->unbindProgram(program_);
        program_.reset();
    }
    Core::Ref<Rend::Program> program;
    if (const std::string* name = programNameOf(light))
        program = renderer->findProgram(*name);
    renderer->setProgramStateWritable(true);
    // program_ is set only for a program that was really bound, so each unbinding matches a
    // binding.
    if (program) {
        renderer->bindProgram(program);
        program_ = program;
    }
    renderer->setProgramStateWritable(false);
}

} // namespace SG
