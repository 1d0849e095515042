/*
 * Runs the same feedback loop as the radial blur with a rotation added to each pass. init resolves
 * the two textures, render evaluates the values and hands renderZoomBlur a callback, and the
 * callback calls this class's drawQuad, which turns the matrix and leaves the quad itself to
 * RadialBlurEffect. A change to that shared quad therefore changes both blurs.
 */
#include "EFX/SpiralBlurEffect.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/Value.h"
#include "Core/VectorValue.h"
#include "Core/VectorVariable.h"
#include "EFX/FeedbackPasses.h"
#include "EFX/LargestPowerOfTwo.h"
#include "EFX/NameLookup.h"
#include "EFX/RadialBlurEffect.h"
#include "EFX/ZoomBlur.h"

#include <GL/glew.h>

namespace EFX {

SpiralBlurEffect::SpiralBlurEffect()
{
    addParameter<Core::IntegerVariable>("Radius", "blur radius (in pixels)", 8);
    addParameter<Core::FloatVariable>("Twist", "rotation angle", 0.0f);
    addParameter<Core::Vector2Variable>("Center", "position", Math::Vector2(0.5f, 0.5f));
    addParameter<Core::Vector2Variable>("Origin", "position", Math::Vector2(0.49f, 0.49f));
    addParameter<Core::StringVariable>("Source", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
}

void SpiralBlurEffect::init()
{
    source_ = findTextureNamedBy(*this, "Source");
    destination_ = findTextureNamedBy(*this, "Destination");
}

void SpiralBlurEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !source_ || !destination_)
        return;
    Core::IntegerValue radius;
    Core::FloatValue twist;
    Core::Vector2Value center, origin;
    evaluate("Radius", timeSec, &radius);
    const int32_t passCount = largestPowerOfTwo(static_cast<float>(radius.getValue()));
    evaluate("Twist", timeSec, &twist);
    evaluate("Center", timeSec, &center);
    evaluate("Origin", timeSec, &origin);
    auto* target = dynamic_cast<Rend::InternalTexture*>(destination_.get());
    // Has to come before the drift is computed, since that divides by the frame's width.
    if (!target || !FeedbackPasses::canUse(*target))
        return;

    FeedbackPasses frame(*target);
    const float w = frame.width();
    const float h = frame.height();
    const Math::Vector2 m = center.getValue();
    // With Center 0.5 and Origin 0.49 this is +0.01, where the radial blur gets -0.01 from the
    // same settings.
    Math::Vector2 drift = m - origin.getValue(); // away from Origin, where the radial blur goes toward it
    drift *= 2.0f * static_cast<float>(passCount) / w;
    const float twistDeg = twist.getValue();
    // The angle grows with f just as the drift does: a Twist of 90 gives 45 degrees at f = 0.5.
    // The edge mode is GL_CLAMP here, GL_REPEAT in the radial blur.
    renderZoomBlur(*renderer, frame, source_, destination_, passCount, GL_CLAMP, [&](float i, float alpha, float f) {
        drawQuad((m.x + drift.x * f) * w, (m.y + drift.y * f) * h, i, alpha, twistDeg * f, w, h);
    });
}

void SpiralBlurEffect::drawQuad(float cx, float cy, float v, float alpha, float angleDeg, float w, float h)
{
    // OpenGL applies the last matrix call to the vertices first: they move so that (cx, cy) is the
    // origin, turn, and move back. Without the two translations the quad would swing around the
    // coordinate origin. The push and pop keep one pass's turn from carrying over into the next.
    glPushMatrix();
    glTranslatef(cx, cy, 0);
    glRotatef(angleDeg, 0, 0, 1);
    glTranslatef(-cx, -cy, 0);
    RadialBlurEffect::drawQuad(cx, cy, v, alpha, w, h);
    glPopMatrix();
}

} // namespace EFX
