// TextureProgramEffect: the shared body of the post effects that draw one texture over the
// 640 x 480 virtual screen (origin bottom left) through a GLSL program of a fixed file
// name, passing "Color" and at most one float of their own as uniforms. What the picture
// looks like is the program's business; the effect passes geometry, sampler and uniforms.
// Names are resolved by init; a missing texture or program makes render draw nothing.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

#include <string>

namespace EFX {

class TextureProgramEffect : public Effect {
public:
    void init() override;
    void release() override; // drops the program; the texture stays until the next init
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

protected:
    // Declares "Texture" and "Color". With a uniform name, also the float parameter of
    // that key (the uniform's name), its description and default.
    TextureProgramEffect(const char* programFile, const char* floatKey = nullptr,
                         const char* floatDescription = nullptr, float floatDefault = 0.0f);

private:
    std::string programFile_;
    std::string floatKey_; // empty: no float uniform
    Core::Ref<Rend::Texture> texture_;
    Core::Ref<Rend::GLSLProgram> program_;
};

// Tone mapping: "tonemapping.glsl" with the uniform "Color".
class TonemappingEffect : public TextureProgramEffect {
public:
    TonemappingEffect() : TextureProgramEffect("tonemapping.glsl") {}
};

// Pixelation: "pixelate.glsl" with "Color" and "PixelateSize" (passed as evaluated).
class PixelateEffect : public TextureProgramEffect {
public:
    PixelateEffect() : TextureProgramEffect("pixelate.glsl", "PixelateSize", "pixelate size (1..256)", 32.0f) {}
};

// Posterisation: "posterize.glsl" with "Color" and "PosterizeLevel" (passed as evaluated).
class PosterizeEffect : public TextureProgramEffect {
public:
    PosterizeEffect() : TextureProgramEffect("posterize.glsl", "PosterizeLevel", "posterize leve", 16.0f) {}
};

using TonemappingEffectCreator = Core::CreatorOf<TonemappingEffect>;
using PixelateEffectCreator = Core::CreatorOf<PixelateEffect>;
using PosterizeEffectCreator = Core::CreatorOf<PosterizeEffect>;

} // namespace EFX
