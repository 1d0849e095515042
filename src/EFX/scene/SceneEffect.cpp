#include "EFX/scene/SceneEffect.h"

#include "Core/budget/FrameActivity.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Rend/Renderer.h"
#include "SG/core/Node.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"
#include "SG/scene/SceneLibrary.h"

#include <GL/glew.h>

#include <string>

namespace EFX {

namespace {

// The GL state a scene draws in: the enable bits and both matrices saved, depth test,
// colour material and normalisation on. On leaving, the matrices and enable bits come back
// and the face, depth and blend functions take the renderer's usual values.
class SceneDrawScope {
public:
    SceneDrawScope()
    {
        glPushAttrib(GL_ENABLE_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();

        glEnable(GL_DEPTH_TEST);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_NORMALIZE);
        setUsualFunctions();
    }
    ~SceneDrawScope()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        setUsualFunctions();
        glPopAttrib();
    }
    SceneDrawScope(const SceneDrawScope&) = delete;
    SceneDrawScope& operator=(const SceneDrawScope&) = delete;

private:
    static void setUsualFunctions()
    {
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDepthFunc(GL_LEQUAL);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
};

} // namespace

SceneEffect::SceneEffect()
{
    addParameter<Core::StringVariable>("Scene", "3d scene", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Time Offset", "offset time in seconds", 0.0f);
}

SceneEffect::~SceneEffect() = default;

void SceneEffect::init()
{
    Core::StringValue name;
    evaluate("Scene", 0.0f, &name);
    scene_ = SG::SceneLibrary::instance().find(name.getValue());
}

void SceneEffect::release()
{
    scene_.reset();
}

void SceneEffect::render(Rend::Renderer*, float timeSec)
{
    Rend::Renderer* renderer = Rend::currentRenderer;
    if (!scene_ || !renderer)
        return;
    Core::FloatValue offset;
    evaluate("Time Offset", timeSec, &offset);
    const float sceneSec = timeSec + offset.getValue();

    const SceneDrawScope drawScope;
    renderer->applyDefaultStates();
    {
        const Core::FrameActivity::Scope updating(Core::FrameActivity::kScene, Core::FrameActivity::Verb::Updating,
                                                  "scene", scene_->getName());
        scene_->update(sceneSec);
    }
    Math::Vector3 eye;
    if (const Core::Ref<SG::Node> camera = scene_->getCameraAt(sceneSec))
        eye = camera->getWorldPosition();
    SG::CameraCollector collector(eye);
    const Core::FrameActivity::Scope drawing(Core::FrameActivity::kScene, Core::FrameActivity::Verb::Drawing, "scene",
                                             scene_->getName());
    scene_->render(&collector, renderer, false);
    renderer->finishDrawing(); // while the scene is named, in frames set to; see Renderer::finishDrawing
    renderer->applyDefaultStates();
}

Core::FrameCost SceneEffect::frameCost(SharedCosts& shared) const
{
    if (!scene_)
        return {};
    const auto [entry, added] = shared.try_emplace(scene_.get());
    if (added)
        entry->second = scene_->frameCost(); // a walk of the whole scene: once per track
    Core::FrameCost cost = entry->second;
    cost.bytes = 0; // held once by the scene: see heldResource
    cost.draws += 1; // the effect's own set-up: states saved and restored, defaults, collection
    return cost;
}

void SceneEffect::write(std::ostream& out)
{
    // Setting the name releases and initialises the effect again (the parameter notifies),
    // which may drop the library's last reference to the scene: copy the name first.
    if (scene_) {
        const std::string sceneName = scene_->getName();
        if (auto name = Core::refCast<Core::StringVariable>(findVariable("Scene")))
            name->setValue(sceneName);
    }
    Node::write(out);
}

} // namespace EFX
