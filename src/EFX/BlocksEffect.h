// BlocksEffect: cuts a texture into tiles that fly apart and turn.
// For now it only declares its parameters: init, release and render do nothing, so it
// draws nothing yet.
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/Effect.h"

namespace EFX {

class BlocksEffect : public Effect {
public:
    BlocksEffect();

    void init() override {}
    void release() override {}
    void render(Rend::Renderer* renderer, float timeSec) override {}
};

using BlocksEffectCreator = Core::CreatorOf<BlocksEffect>;

} // namespace EFX
