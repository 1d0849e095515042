// Stages: the show's 3D part, a row of short scene-graph scenes played one after another,
// each by a scene effect from its own time 0. Each stage is one file, <Name>Stage.cpp,
// holding its maker; the maker adds the meshes, images and shaders it draws with through
// the kit's writer (under names of its own) and returns its scene, named as in the table.
#pragma once

#include "show/ShowWriter.h"

#include "Core/Ref.h"
#include "SG/scene/Scene.h"

#include <cstddef>

namespace Show {

constexpr float kStageSeconds = 4.0f; // each stage's length in the show: two bars of the music
constexpr size_t kStageCount = 11;

struct StageKit {
    ShowWriter& writer;
};

using StageMaker = Core::Ref<SG::Scene> (*)(StageKit& kit);

struct Stage {
    const char* name; // the scene's name
    StageMaker make;
};

// The kStageCount stages in the order they play.
const Stage* stages();

// Makes every stage's scene and adds it to the scene library; the show's shared meshes
// (SampleScenes) must be in the mesh library already.
void addStages(ShowWriter& writer);

Core::Ref<SG::Scene> makeShadowsStage(StageKit& kit);
Core::Ref<SG::Scene> makeDeformersStage(StageKit& kit);
Core::Ref<SG::Scene> makeParticlesStage(StageKit& kit);
Core::Ref<SG::Scene> makeChainStage(StageKit& kit);
Core::Ref<SG::Scene> makeGridStage(StageKit& kit);
Core::Ref<SG::Scene> makeLightsStage(StageKit& kit);
Core::Ref<SG::Scene> makeWavesStage(StageKit& kit);
Core::Ref<SG::Scene> makeMorphStage(StageKit& kit);
Core::Ref<SG::Scene> makeOutlineStage(StageKit& kit);
Core::Ref<SG::Scene> makeSoftStage(StageKit& kit);
Core::Ref<SG::Scene> makeTerrainStage(StageKit& kit);

} // namespace Show
