// SeparableBlur: the passes the GLSL blur and glow share. Each iteration draws a
// horizontal and then a vertical pass of the destination's size through the program and
// copies each into the destination; only the very first pass reads the source. The
// program receives "factor", "scale" (one texel along the pass) and, for the glow, "color".
#pragma once

#include "Core/Ref.h"
#include "Math/Vector3.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/Renderer.h"
#include "Rend/textures/Texture.h"

#include <cstdint>

namespace EFX {

struct SeparableBlurSettings {
    int32_t iterations = 1; // horizontal-plus-vertical pairs; below 1: none
    float factor = 1;       // "factor" of every pass (the glow's: of the first pass)
    // The glow: "color" is glowColor for the first pass; after it "factor" becomes
    // laterFactor and "color" black.
    bool glow = false;
    float laterFactor = 1;
    Math::Vector3 glowColor;
};

// Most pass pairs one frame runs: a larger count would stall the show for nothing, as the
// picture has long converged.
constexpr int32_t kMaxBlurIterations = 64;

// Draws the passes (the program is bound even when there are none). Nothing is drawn when
// the program has no sampler "Texture0". The destination must satisfy FeedbackPasses::canUse.
void renderSeparableBlur(Rend::Renderer& renderer, const Core::Ref<Rend::GLSLProgram>& program,
                         const Core::Ref<Rend::Texture>& source, const Core::Ref<Rend::Texture>& destination,
                         Rend::InternalTexture& target, const SeparableBlurSettings& settings);

} // namespace EFX
