#include "EFX/procedural/SplineBrushEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/NameLookup.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/draw/ScreenPlacement.h"
#include "EFX/draw/ScreenSpace.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

// Walks the stamp times from the start up to timeSec: one stamp for a step that is not a
// positive number, at most kMaxBrushStamps, and no more once the step is lost under the
// time's precision (the time would stop growing).
template <class Stamp>
int forEachStampTime(float startSec, float timeSec, float segmentsPerSec, Stamp&& stamp)
{
    const float stepSec = 1.0f / segmentsPerSec;
    const bool steps = segmentsPerSec > 0.0f; // also false for NaN
    int count = 0;
    for (float tau = startSec; timeSec >= tau && count < kMaxBrushStamps;) {
        stamp(tau);
        ++count;
        const float next = tau + stepSec;
        if (!steps || !(next > tau))
            break;
        tau = next;
    }
    return count;
}

void setBrushTexture(Rend::Renderer& renderer, const Core::Ref<Rend::Texture>& texture)
{
    renderer.bindTexture(0, texture);
    setTextureWrap(GL_TEXTURE_2D, GL_REPEAT);
    setPlainTextureEnvironment();
}

} // namespace

SplineBrushEffect::SplineBrushEffect()
{
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Brush", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("BrushSize", "brush size", 32.0f);
    addParameter<Core::FloatVariable>("Dissolve", "dissolve", 0.5f);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320.0f, 240.0f));
    addParameter<Core::FloatVariable>("Segments", "path segments per second", 16.0f);
}

void SplineBrushEffect::init()
{
    storeDrawMode();
    brush_ = findTextureNamedBy(*this, "Brush");
    texture_ = findTextureNamedBy(*this, "Texture");
}

int SplineBrushEffect::countStamps(float timeSec, float segmentsPerSec) const
{
    return forEachStampTime(getTimeInterval().getStart(), timeSec, segmentsPerSec, [](float) {});
}

void SplineBrushEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !brush_ || !texture_)
        return;
    Core::FloatValue segments, brushSize, dissolve;
    Core::Vector4Value color;
    evaluate("Segments", timeSec, &segments);
    evaluate("BrushSize", timeSec, &brushSize);
    evaluate("Dissolve", timeSec, &dissolve);
    evaluate("Color", timeSec, &color);
    const Core::Ref<Core::Variable> path = findVariable("Position");

    // The enable bits too: lighting, depth test and culling come back for what follows.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    {
        const ScreenScope screen;
        const float w = kScreenWidth, h = kScreenHeight;

        // Destination alpha to 0, colours untouched.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        // The three draws are admitted together: a part alone would show a wrong picture.
        // The stamps overlap: each counts its own square, clipped to the view.
        const int stamps = countStamps(timeSec, segments.getValue());
        const float half = brushSize.getValue();
        const double stampViews = EffectCost::views(4.0 * double(half) * double(half));
        const bool admitted =
            admitRectDraw(renderer, 2, 0, 0, w, h) &&
            admitEffectDraw(renderer, 2.0 * stamps, stamps * stampViews * Rend::Renderer::viewportViews()) &&
            admitRectDraw(renderer, 2, 0, 0, w, h);
        if (admitted) {
            glBegin(GL_QUADS);
            glColor4f(0, 0, 0, 0);
            glVertex2f(w, h);
            glVertex2f(0, h);
            glVertex2f(0, 0);
            glVertex2f(w, 0);
            glEnd();

            // Each stamp adds its alpha, squared by the source factor.
            setBrushTexture(*renderer, brush_);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glBegin(GL_QUADS);
            glColor4f(0, 0, 0, dissolve.getValue());
            Core::Vector2Value position;
            forEachStampTime(getTimeInterval().getStart(), timeSec, segments.getValue(), [&](float tau) {
                if (path)
                    path->evaluate(tau, &position);
                const Math::Vector2& p = position.getValue();
                glTexCoord2f(1, 1);
                glVertex2f(p.x + half, p.y + half);
                glTexCoord2f(0, 1);
                glVertex2f(p.x - half, p.y + half);
                glTexCoord2f(0, 0);
                glVertex2f(p.x - half, p.y - half);
                glTexCoord2f(1, 0);
                glVertex2f(p.x + half, p.y - half);
            });
            glEnd();
            renderer->unbindTexture(0);

            // The texture covers the frame where no stroke is.
            setBrushTexture(*renderer, texture_);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
            glBegin(GL_QUADS);
            glColor4fv(&color.getValue().x);
            glTexCoord2f(1, 1);
            glVertex2f(w, h);
            glTexCoord2f(0, 1);
            glVertex2f(0, h);
            glTexCoord2f(0, 0);
            glVertex2f(0, 0);
            glTexCoord2f(1, 0);
            glVertex2f(w, 0);
            glEnd();
            renderer->unbindTexture(0);
        }
    }
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

Core::FrameCost SplineBrushEffect::frameCost(SharedCosts&) const
{
    if (!brush_ || !texture_)
        return {};
    // Stamps from the start up to the time, one a segment: the most at the interval's end.
    const TimeInterval& interval = getTimeInterval();
    const double segments = EffectCost::reach(*this, "Segments", double(kMaxBrushStamps));
    const double span = double(interval.getEnd()) - double(interval.getStart());
    double stamps = kMaxBrushStamps;
    if (segments >= 0 && std::isfinite(span) && span >= 0)
        stamps = std::min(stamps, std::floor(span * segments) + 1);
    const double half = std::fabs(EffectCost::reach(*this, "BrushSize", INFINITY));
    Core::FrameCost cost = EffectCost::quads(stamps + 2, 3, 2 + stamps * EffectCost::views(4 * half * half), 1);
    cost.updates = stamps; // the path evaluated once a stamp
    return cost;
}

} // namespace EFX
