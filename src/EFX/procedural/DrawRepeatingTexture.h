// drawRepeatingTexture: the frame of the effects that draw a texture over the screen as a
// grid of their own (the unit square, y down): the effect's GL set-up (face culling off or
// left to the frame, as the effect asks), the texture bound on unit 0 repeating in both
// directions under a plain environment, the colour, and the geometry drawn in the drawing
// mode's passes, each admitted as one draw of `triangles`. The geometry is the caller's.
#pragma once

#include "Core/Ref.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/draw/ScreenSpace.h"
#include "Math/Vector4.h"
#include "Rend/Renderer.h"
#include "Rend/textures/Texture.h"

#include <GL/glew.h>

namespace EFX {

template <class Draw>
void drawRepeatingTexture(Rend::Renderer& renderer, const Core::Ref<Rend::Texture>& texture, int drawMode,
                          const Math::Vector4& color, FaceCulling culling, double triangles, Draw&& draw)
{
    const EffectDrawScope drawScope(culling);
    const OrthoScope view(0, 1, 1, 0);
    renderer.bindTexture(0, texture);
    setTextureWrap(GL_TEXTURE_2D, GL_REPEAT);
    setPlainTextureEnvironment();
    drawWithMode(drawMode, [&] {
        // The grid may reach anywhere on the screen.
        if (!admitEffectDraw(&renderer, triangles, Rend::Renderer::viewportViews()))
            return;
        glColor4fv(&color.x);
        draw();
    });
    renderer.unbindTexture(0);
}

} // namespace EFX
