// ZoomBlur: the feedback passes the radial and spiral blurs share. Pass i = 1, 2, 4, ...
// up to the pass count draws the source (first pass) or the destination (later passes)
// grown by i pixels on every side, at alpha 1 (first) or 0.5, and copies the frame buffer
// into the destination. Where each pass lands and how it turns is the caller's drawPass.
#pragma once

#include "Core/Ref.h"
#include "EFX/FeedbackPasses.h"
#include "EFX/ScreenSpace.h"
#include "Rend/Renderer.h"
#include "Rend/Texture.h"

#include <GL/glew.h>

#include <cstdint>

namespace EFX {

// drawPass(i, alpha, f) draws pass i (f = i / passCount) with the texture bound on unit 0.
template <class DrawPass>
void renderZoomBlur(Rend::Renderer& renderer, FeedbackPasses& frame, const Core::Ref<Rend::Texture>& source,
                    const Core::Ref<Rend::Texture>& destination, int32_t passCount, int wrap, DrawPass&& drawPass)
{
    for (int64_t i = 1; i <= passCount; i *= 2) {
        const Core::Ref<Rend::Texture>& texture = i == 1 ? source : destination;
        renderer.bindTexture(0, texture);
        setTextureWrap(GL_TEXTURE_2D, wrap);
        setPlainTextureEnvironment();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawPass(static_cast<float>(i), i == 1 ? 1.0f : 0.5f, static_cast<float>(i) / static_cast<float>(passCount));
        renderer.unbindTexture(0, texture);
        frame.copy();
    }
}

} // namespace EFX
