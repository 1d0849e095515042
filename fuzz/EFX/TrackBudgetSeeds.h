// TrackBudgetSeeds: the scenes a track's frame budget is counted with, and the seeds of
// tracks just over it. The scenes stand in the library for every input (a quarter of the
// triangle budget and a single triangle, each one node reporting that cost), so a track
// that shows them enough at once fails to load with the budget's error. The effect seeds
// hold one effect more than the budget in force lets through of full-resolution diffusions
// and of deep radial blurs into a texture of the whole virtual screen. Also the seed of
// effects that never run holding one spectrum history more than the memory budget takes.
#pragma once

#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/CostScene.h" // from tests/
#include "EFX/TrackFixture.h"
#include "EFX/post/RadialBlurEffect.h"
#include "FuzzSeeds.h"
#include "Img/PixelFormat.h"
#include "Math/FFTFunction.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace TrackBudgetSeeds {

// One more than the most effects of that cost the budget in force lets through at once.
inline int justOver(const Core::FrameCost& one)
{
    double most = 1e9;
    const double parts[][2] = {{one.triangles, Core::FrameBudget::triangles()}, {one.draws, Core::FrameBudget::draws()},
                               {one.vertices, Core::FrameBudget::vertices()},   {one.updates, Core::FrameBudget::updates()},
                               {one.bytes, Core::FrameBudget::bytes()},         {one.fill, Core::FrameBudget::fill()}};
    for (const auto& part : parts)
        if (part[0] > 0)
            most = std::min(most, std::floor(part[1] / part[0]));
    return int(most) + 1;
}

// A track of as many effects of one kind, all at once, as is just over the budget.
template <class E>
Core::Ref<EFX::Track> overBudget(const char* name, const std::function<void(E&)>& setup)
{
    auto make = [&] {
        auto effect = TrackFixture::node<E>(name, 0, 10);
        setup(*effect);
        return effect;
    };
    auto one = make();
    one->init();
    EFX::Node::SharedCosts shared;
    const int count = justOver(one->frameCost(shared));
    Core::Ref<EFX::Track> track = TrackFixture::node<EFX::Track>(name, 0, 10);
    for (int i = 0; i < count; ++i)
        track->addChild(make());
    return track;
}

// Adds the scenes and the target; with a seed folder, writes "container-track-over-budget":
// four effects of a quarter each and one of a triangle, all at once, one triangle over the
// budget; and the effect seeds.
inline void prepare(const char* seedFolder)
{
    CostScene::add("budget quarter", CostScene::triangles(Core::FrameBudget::triangles() / 4));
    CostScene::add("budget triangle", CostScene::triangles(1));
    // The effect seeds name the fuzzer's "stone" picture and this target of the virtual
    // screen's size.
    Core::Ref<Rend::InternalTexture> target(new Rend::InternalTexture);
    target->setName("budget target");
    target->setSize(640, 480, Img::RGBA);
    Rend::TextureLibrary::instance().addTexture(target);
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
    const int effects = int(Core::MemoryBudget::bytes() / historyBytes) + 1;
    Core::Ref<EFX::Track> idle = TrackFixture::node<EFX::Track>("histories", 0, 10);
    for (int i = 0; i < effects; ++i) {
        auto effect = TrackFixture::node<EFX::SceneEffect>("never", 20, 30);
        TrackFixture::parameter<Core::FloatVariable>(*effect, "Time Offset")->setFunction(longest);
        idle->addChild(effect);
    }
    FuzzSeeds::writeSeed(seedFolder, "container-histories-over-budget", '\0', TrackFixture::containerBytes(idle));

    const auto diffusions = overBudget<EFX::DiffusionEffect>("diffusions", [](EFX::DiffusionEffect& e) {
        TrackFixture::parameter<Core::StringVariable>(e, "Texture")->setValue("stone");
        TrackFixture::parameter<Core::IntegerVariable>(e, "Resolution")->setValue(256);
    });
    FuzzSeeds::writeSeed(seedFolder, "container-diffusions-over-budget", '\0', TrackFixture::containerBytes(diffusions));
    const auto blurs = overBudget<EFX::RadialBlurEffect>("radial blurs", [](EFX::RadialBlurEffect& e) {
        TrackFixture::parameter<Core::StringVariable>(e, "Source")->setValue("stone");
        TrackFixture::parameter<Core::StringVariable>(e, "Destination")->setValue("budget target");
        TrackFixture::parameter<Core::IntegerVariable>(e, "Radius")->setValue(256);
    });
    FuzzSeeds::writeSeed(seedFolder, "container-radial-blurs-over-budget", '\0', TrackFixture::containerBytes(blurs));
}

} // namespace TrackBudgetSeeds
