// RenderTargetEffect: selects where the effects after it draw, a named off-screen render
// target or the window ("screen"), and clears the chosen buffers of it. Draws nothing and
// restores nothing: the selection holds until another render-target effect changes it.
// A name the renderer does not hold selects the window.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "EFX/track/Effect.h"

#include <string>

namespace EFX {

class RenderTargetEffect : public Effect {
public:
    RenderTargetEffect();

    void init() override; // reads the target's name (looked up by the renderer on each frame)
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override; // nothing without a renderer
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    const std::string& getTargetName() const { return targetName_; }

private:
    std::string targetName_ = "screen";
};

using RenderTargetEffectCreator = Core::CreatorOf<RenderTargetEffect>;

} // namespace EFX
