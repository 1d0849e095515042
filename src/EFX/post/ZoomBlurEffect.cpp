/*
 * Blurs a source into an internal texture by drawing ever larger copies over one another. Render
 * derives the passes from the radius; for each it binds a texture, lets the derived class's
 * drawPass place the quad, and copies the frame buffer back for the next pass to read. Derived
 * classes must declare "Radius", "Center", "Origin", "Source" and "Destination", which are looked
 * up here by name.
 */
#include "EFX/post/ZoomBlurEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "EFX/post/FeedbackPasses.h"
#include "EFX/post/LargestPowerOfTwo.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/ScreenSpace.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace EFX {

ZoomBlurEffect::ZoomBlurEffect(bool towardOrigin, int wrap)
    : towardOrigin_(towardOrigin), wrap_(wrap)
{
}

void ZoomBlurEffect::init()
{
    source_ = findTextureNamedBy(*this, "Source");
    destination_ = findTextureNamedBy(*this, "Destination");
}

void ZoomBlurEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !source_ || !destination_)
        return;
    Core::IntegerValue radius;
    Core::Vector2Value center, origin;
    evaluate("Radius", timeSec, &radius);
    // A radius of 20 gives 16 and so the passes 1, 2, 4, 8 and 16; a radius below 1 gives 0 and no
    // pass runs.
    const int32_t passCount = largestPowerOfTwo(static_cast<float>(radius.getValue()));
    evaluate("Center", timeSec, &center);
    evaluate("Origin", timeSec, &origin);
    auto* target = dynamic_cast<Rend::InternalTexture*>(destination_.get());
    if (!target || !FeedbackPasses::canUse(*target))
        return;

    FeedbackPasses frame(*target);
    const float w = frame.width();
    const float h = frame.height();
    const Math::Vector2 m = center.getValue();
    Math::Vector2 drift = towardOrigin_ ? origin.getValue() - m : m - origin.getValue();
    // By the last pass the centre has moved in x by the direction times 2 * passCount pixels:
    // -0.01 with passCount 8 gives -0.16. Both axes divide by w, so the same direction moves y by
    // h / w times as much.
    drift *= 2.0f * static_cast<float>(passCount) / w;
    // The counter needs 64 bits: with passCount at 2^30 the last doubling reaches 2^31, beyond
    // int32_t.
    for (int64_t i = 1; i <= passCount; i *= 2) {
        const Core::Ref<Rend::Texture>& texture = i == 1 ? source_ : destination_;
        renderer->bindTexture(0, texture);
        setTextureWrap(GL_TEXTURE_2D, wrap_);
        setPlainTextureEnvironment();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const float f = static_cast<float>(i) / static_cast<float>(passCount);
        // The quad grows by i pixels on each side, and passes after the first blend at half alpha
        // over the frame buffer, which still holds the earlier ones.
        drawPass((m.x + drift.x * f) * w, (m.y + drift.y * f) * h, static_cast<float>(i), i == 1 ? 1.0f : 0.5f, f, w,
                 h);
        renderer->unbindTexture(0, texture);
        frame.copy();
    }
}

void ZoomBlurEffect::drawQuad(float cx, float cy, float v, float alpha, float w, float h)
{
    const float x0 = cx - w / 2 - v, x1 = cx + w / 2 + v;
    const float y0 = cy - h / 2 - v, y1 = cy + h / 2 + v;
    // Insets the corners by half a texel so they fall on texel centres: for a width of 256, u is
    // 1/512.
    const float u = (1 / w) * 0.5f, q = (1 / h) * 0.5f;
    // Texture row t = 0 at the top (y0, the projection's y grows downward): image textures
    // and, through their flipped texture matrix, frame-buffer copies both show upright, so
    // no pass mirrors the picture it blends over.
    if (!admitRectDraw(nullptr, 2, x0, y0, x1, y1))
        return;
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, alpha);
    glTexCoord2f(u, q);
    glVertex2f(x0, y0);
    glTexCoord2f(u, 1 - q);
    glVertex2f(x0, y1);
    glTexCoord2f(1 - u, 1 - q);
    glVertex2f(x1, y1);
    glTexCoord2f(1 - u, q);
    glVertex2f(x1, y0);
    glEnd();
}

Core::FrameCost ZoomBlurEffect::frameCost(SharedCosts&) const
{
    if (!source_)
        return {};
    // Passes 1, 2, 4, ... up to the radius, each a grown copy blended over the destination
    // and copied back.
    return EffectCost::feedback(EffectCost::doublings(EffectCost::reach(*this, "Radius", INFINITY)),
                                destination_.get());
}

} // namespace EFX
