/*
 * Uses a fixed-function combiner to join the colour of one texture with the alpha of another, then
 * lets the alpha test drop pixels above the threshold. Init resolves both names, and render needs
 * both textures. Each frame sets up the scopes, asks for admission, configures units 0 and 1,
 * draws one quad and unbinds in reverse order.
 */
#include "EFX/image/DissolveEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/draw/ScreenSpace.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/ScreenPlacement.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace EFX {

DissolveEffect::DissolveEffect()
{
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Pattern", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Dissolve", "dissolve", 0.5f);
}

void DissolveEffect::init()
{
    pattern_ = findTextureNamedBy(*this, "Pattern");
    texture_ = findTextureNamedBy(*this, "Texture");
}

void DissolveEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || !pattern_)
        return;
    if (!GLEW_ARB_multitexture || !GLEW_ARB_texture_env_combine)
        return; // two units and the combiner make the picture; without them, nothing is drawn
    Core::FloatValue dissolve;
    evaluate("Dissolve", timeSec, &dissolve);

    const EffectDrawScope drawScope;
    glColor4f(1, 1, 1, 1);
    const ScreenScope screen;
    // Asked before any texture is bound, so a refusal has nothing to unbind; the scopes restore
    // the matrices and enable bits on return.
    if (!admitRectDraw(renderer, 2, 0, 0, kScreenWidth, kScreenHeight))
        return;
    // Unit 0 gives the picture's colour, unit 1 keeps that colour and takes the pattern's alpha.
    renderer->bindTexture(0, texture_);
    // Only colour is configured here. Unit 1 replaces the alpha with the pattern's, so the alpha
    // leaving this unit does not matter.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    renderer->bindTexture(1, pattern_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    // GL_PREVIOUS is the result of unit 0, which carries the picture's colour through unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // With "Dissolve" at 0.25, an 8-bit alpha of 63 (0.247) passes and 64 (0.251) is dropped. At
    // 0, pixels whose alpha is exactly 0 still show. The enable bit is restored by the scope, but
    // the alpha function stays set.
    glAlphaFunc(GL_LEQUAL, dissolve.getValue());

    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 1);
    const int w = int(kScreenWidth), h = int(kScreenHeight);
    const int corners[4][4] = {{1, 1, w, h}, {0, 1, 0, h}, {0, 0, 0, 0}, {1, 0, w, 0}}; // s, t, x, y
    for (const auto& corner : corners) {
        // Both units get the same coordinates, so the pattern is stretched over the picture corner
        // to corner. They must precede the vertex, which takes the current values.
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, float(corner[0]), float(corner[1]));
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, float(corner[0]), float(corner[1]));
        glVertex2i(corner[2], corner[3]);
    }
    glEnd();
    renderer->unbindTexture(1, pattern_);
    renderer->unbindTexture(0, texture_);
}

Core::FrameCost DissolveEffect::frameCost(SharedCosts&) const
{
    if (!texture_ || !pattern_)
        return {};
    return EffectCost::rect(2, 1); // the whole screen once, sampling two textures
}

} // namespace EFX
