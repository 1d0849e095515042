/*
 * Keeps the stages' playing order in one table and runs their makers in that order, putting each
 * scene into the shared scene library.
 */
#include "show/stages/Stages.h"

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

// The pointer from stages() carries no length, so kStageCount has to match the table.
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
        // Checked before adding, so a misnamed scene never enters the library.
        if (scene->getName() != stage.name)
            throw std::logic_error(std::string("the stage \"") + stage.name + "\" made a scene of another name");
        SG::SceneLibrary::instance().add(scene);
    }
}

} // namespace Show
