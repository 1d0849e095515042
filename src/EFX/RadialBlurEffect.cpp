/*
 * Looks up two textures by name in init, then in each render evaluates the animated values and
 * feeds the zoom-blur passes. renderZoomBlur drives the loop and calls back once per pass; the
 * callback places that pass's quad through drawQuad. init has to run before render, which
 * otherwise finds null textures and returns.
 */
#include "EFX/RadialBlurEffect.h"

#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/Value.h"
#include "Core/VectorValue.h"
#include "Core/VectorVariable.h"
#include "EFX/FeedbackPasses.h"
#include "EFX/LargestPowerOfTwo.h"
#include "EFX/NameLookup.h"
#include "EFX/ZoomBlur.h"

#include <GL/glew.h>

namespace EFX {

RadialBlurEffect::RadialBlurEffect()
{
    // These names are the keys that evaluate and findTextureNamedBy use below, so both sides must
    // be renamed together.
    addParameter<Core::IntegerVariable>("Radius", "blur radius (in pixels)", 8);
    addParameter<Core::Vector2Variable>("Center", "position", Math::Vector2(0.5f, 0.5f));
    addParameter<Core::Vector2Variable>("Origin", "position", Math::Vector2(0.49f, 0.49f));
    addParameter<Core::StringVariable>("Source", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
}

void RadialBlurEffect::init()
{
    // The names are resolved only here, so a changed name has no effect on render until init runs
    // again.
    source_ = findTextureNamedBy(*this, "Source");
    destination_ = findTextureNamedBy(*this, "Destination");
}

void RadialBlurEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !source_ || !destination_)
        return;
    Core::IntegerValue radius;
    Core::Vector2Value center, origin;
    evaluate("Radius", timeSec, &radius);
    const int32_t passCount = largestPowerOfTwo(static_cast<float>(radius.getValue()));
    evaluate("Center", timeSec, &center);
    evaluate("Origin", timeSec, &origin);
    // The name may lead to a texture of another kind; the cast then gives null and the frame is
    // skipped. canUse must also pass before the division by w below.
    auto* target = dynamic_cast<Rend::InternalTexture*>(destination_.get());
    if (!target || !FeedbackPasses::canUse(*target))
        return;

    FeedbackPasses frame(*target);
    const float w = frame.width();
    const float h = frame.height();
    const Math::Vector2 m = center.getValue();
    Math::Vector2 drift = origin.getValue() - m;
    // The callback multiplies by w again, so the horizontal shift in pixels does not depend on the
    // width. With Center 0.5, Origin 0.49 and 8 passes it is -0.01 * 16 = -0.16 pixels at f = 1;
    // the vertical shift is scaled by h / w.
    drift *= 2.0f * static_cast<float>(passCount) / w;
    renderZoomBlur(*renderer, frame, source_, destination_, passCount, GL_REPEAT, [&](float i, float alpha, float f) {
        drawQuad((m.x + drift.x * f) * w, (m.y + drift.y * f) * h, i, alpha, w, h);
    });
}

void RadialBlurEffect::drawQuad(float cx, float cy, float v, float alpha, float w, float h)
{
    // Only the corners move with v, not the texture coordinates, so the picture is magnified: for
    // w = 640, cx = 320 and v = 8 the quad runs from -8 to 648.
    const float x0 = cx - w / 2 - v, x1 = cx + w / 2 + v;
    const float y0 = cy - h / 2 - v, y1 = cy + h / 2 + v;
    const float u = (1 / w) * 0.5f, q = (1 / h) * 0.5f;
    // Texture row t = 0 at the top (y0, the projection's y grows downward): image textures
    // and, through their flipped texture matrix, frame-buffer copies both show upright, so
    // no pass mirrors the picture it blends over.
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

} // namespace EFX
