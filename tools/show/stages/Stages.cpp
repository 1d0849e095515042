#include "show/stages/Stages.h"

#include "show/stages/StageParts.h"

#include "SG/light/DirectionalLight.h"
#include "SG/scene/SceneLibrary.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace Show {

namespace {

const Stage kStages[] = {
    {"shadows", makeShadowsStage},   {"deformers", makeDeformersStage}, {"particles", makeParticlesStage},
    {"chain", makeChainStage},       {"grid", makeGridStage},           {"lights", makeLightsStage},
    {"waves", makeWavesStage},       {"morph", makeMorphStage},         {"outline", makeOutlineStage},
    {"soft", makeSoftStage},         {"terrain", makeTerrainStage},
};

static_assert(std::size(kStages) == kStageCount);

} // namespace

const Stage* stages()
{
    return kStages;
}

void addStages(ShowWriter& writer)
{
    StageKit kit{writer};
    for (const Stage& stage : kStages) {
        Core::Ref<SG::Scene> scene = stage.make(kit);
        if (scene->getName() != stage.name)
            throw std::logic_error(std::string("the stage \"") + stage.name + "\" made a scene of another name");
        SG::SceneLibrary::instance().add(scene);
    }
}

Core::Ref<SG::Scene> placeholderStage(const char* name)
{
    Core::Ref<SG::Scene> scene = emptyScene(name);
    SG::Node& root = *scene->getRoot();
    auto sun = named<SG::DirectionalLight>(std::string(name) + " sun");
    sun->setRotation(lookAtRotation({3, 4, 5}, {0, 0, 0}));
    sun->setPosition({3, 4, 5});
    sun->setDiffuse({1.0f, 0.85f, 0.7f, 1});
    root.addChild(sun);
    auto turning = turningGroup(std::string(name) + " turn", "time * 0.8", "time * 0.5", "");
    turning->addChild(model(std::string(name) + " torus", "torus.msh"));
    root.addChild(turning);
    auto camera = lookAtCamera(std::string(name) + " camera", {0, 1.5f, 5}, {0, 0, 0});
    root.addChild(camera);
    scene->addCameraKey(0, camera);
    return scene;
}

} // namespace Show
