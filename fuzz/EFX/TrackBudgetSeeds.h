// TrackBudgetSeeds: the scenes a track's frame budget is counted with, and the seed of a
// track just over it. The scenes stand in the library for every input (a quarter of the
// triangle budget and a single triangle, each one node reporting that cost), so a track
// that shows them enough at once fails to load with the budget's error. Also the seed of
// effects that never run holding one spectrum history more than the memory budget takes.
#pragma once

#include "Core/budget/FrameBudget.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/CostScene.h" // from tests/
#include "EFX/TrackFixture.h"
#include "FuzzSeeds.h"
#include "Math/FFTFunction.h"

#include <string>

namespace TrackBudgetSeeds {

// Adds the scenes; with a seed folder, writes "container-track-over-budget": four effects
// of a quarter each and one of a triangle, all at once, one triangle over the budget.
inline void prepare(const char* seedFolder)
{
    CostScene::add("budget quarter", CostScene::triangles(Core::FrameBudget::triangles() / 4));
    CostScene::add("budget triangle", CostScene::triangles(1));
    if (!seedFolder)
        return;
    Core::Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("over budget", 0, 10);
    for (const char* scene : {"budget quarter", "budget quarter", "budget quarter", "budget quarter", "budget triangle"}) {
        auto effect = TrackFixture::node<EFX::SceneEffect>(scene, 0, 10);
        TrackFixture::parameter<Core::StringVariable>(*effect, "Scene")->setValue(scene);
        track->addChild(effect);
    }
    FuzzSeeds::writeSeed(seedFolder, "container-track-over-budget", '\0', TrackFixture::containerBytes(track));

    // "container-histories-over-budget": effects after the track's end, so never counted by
    // the frame, each with a spectrum function of the longest history, one more than fits.
    Core::Ref<Math::FFTFunction> longest(new Math::FFTFunction); // written once per effect
    longest->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    const double historyBytes = Math::FFTFunction::maxHistoryLength * sizeof(float);
    const int effects = int(Core::FrameBudget::bytes() / historyBytes) + 1;
    Core::Ref<EFX::Track> idle = TrackFixture::node<EFX::Track>("histories", 0, 10);
    for (int i = 0; i < effects; ++i) {
        auto effect = TrackFixture::node<EFX::SceneEffect>("never", 20, 30);
        TrackFixture::parameter<Core::FloatVariable>(*effect, "Time Offset")->setFunction(longest);
        idle->addChild(effect);
    }
    FuzzSeeds::writeSeed(seedFolder, "container-histories-over-budget", '\0', TrackFixture::containerBytes(idle));
}

} // namespace TrackBudgetSeeds
