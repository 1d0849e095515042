/*
 * Turns the shared creation plan into flying squares at init and draws those alive at the given
 * time. All randomness is spent in init, so drawQuad derives position and alpha from the time
 * alone and frames can be drawn in any order. The plan outlives release, so frameCost still counts
 * its memory when there is no texture.
 */
#include "EFX/procedural/CreationQuadsEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/CreationPlan.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/draw/ScreenSpace.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

// planCreation reads "Position", "Size", "Frequency", "Duration", "Radius" and "Randomness" from
// this object by name, so those keys must match the ones it uses.
CreationQuadsEffect::CreationQuadsEffect()
{
    setDrawModeNotify();
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f), kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f), kNotify);
    addParameter<Core::FloatVariable>("Size", "ray size", 0.2f, kNotify);
    addParameter<Core::FloatVariable>("Frequency", "ray frequency", 5.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Duration", "ray duration", 0.4f, kNotify);
    addParameter<Core::FloatVariable>("Radius", "ray radius", 0.6f, kNotify);
    addParameter<Core::FloatVariable>("Randomness", "randomness", 0.4f, kNotify);
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
}

void CreationQuadsEffect::init()
{
    storeDrawMode();
    texture_ = findTextureNamedBy(*this, "Texture");
    quads_.clear();
    const TimeInterval& interval = getTimeInterval();
    const std::vector<CreationElement> plan = planCreation(*this, interval.getStart(), interval.getEnd());
    quads_.reserve(plan.size());
    for (const CreationElement& e : plan) {
        Quad quad;
        // The path is centred on the planned position: at (0.5, 0.5) with radius 0.6 and direction
        // (1, 0) it runs from (0.2, 0.5) to (0.8, 0.5).
        quad.start = e.position - e.along * (e.radius * 0.5f);
        quad.end = quad.start + e.along * e.radius;
        const float h = e.size * 0.5f;
        // The corners go round the square in order, with its sides parallel and perpendicular to
        // the flight. For direction (1, 0) and size 0.2 they are (-0.1, 0.1), (0.1, 0.1), (0.1,
        // -0.1) and (-0.1, -0.1).
        quad.corners[0] = (e.across - e.along) * h;
        quad.corners[1] = (e.along + e.across) * h;
        quad.corners[2] = (e.along - e.across) * h;
        quad.corners[3] = (-e.along - e.across) * h;
        for (int i = 0; i < 4; ++i)
            quad.texCoords[i] = quad.start + quad.corners[i];
        quad.size = e.size;
        quad.time = e.timeSec;
        quad.duration = e.durationSec;
        quads_.push_back(quad);
    }
    // drawQuad follows this order, so where squares overlap the one emitted later is drawn later.
    std::sort(quads_.begin(), quads_.end(), compareQuads);
}

void CreationQuadsEffect::drawQuad(float timeSec, float baseAlpha, Math::Vector4 color) const
{
    glBegin(GL_QUADS);
    for (const Quad& quad : quads_) {
        float f = 0;
        if (!creationPhase(timeSec, quad.time, quad.duration, f))
            continue;
        const Math::Vector2 centre = quad.start + (quad.end - quad.start) * f;
        // Overwrites the alpha of the local copy for each square, which is why the starting alpha
        // comes in as a separate argument. Halfway through its life a square has half of it.
        color.w = (1 - f) * baseAlpha;
        glColor4fv(&color.x);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2fv(&quad.texCoords[i].x);
            glVertex2f(centre.x + quad.corners[i].x, centre.y + quad.corners[i].y);
        }
    }
    glEnd();
}

void CreationQuadsEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || quads_.empty())
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);

    const EffectDrawScope drawScope(FaceCulling::Unchanged); // the quads are culled as the frame says
    const OrthoScope view(0, 1, 1, 0);
    renderer->bindTexture(0, texture_);
    setTextureWrap(GL_TEXTURE_2D, GL_CLAMP); // stays on the texture
    setPlainTextureEnvironment();
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(2);
    drawWithMode(getDrawMode(), [&] {
        // Counts every planned square, live or not, so the figure is an upper bound for what
        // drawQuad emits.
        if (admitEffectDraw(renderer, 2.0 * double(quads_.size()), Rend::Renderer::viewportViews()))
            drawQuad(timeSec, color.getValue().w, color.getValue());
    });
    renderer->unbindTexture(0);
    glLineWidth(1);
}

Core::FrameCost CreationQuadsEffect::frameCost(SharedCosts&) const
{
    if (quads_.empty())
        return {};
    double fill = 0; // a square of side `size` in the unit view
    for (const Quad& quad : quads_)
        fill += std::min(double(quad.size) * double(quad.size), 1.0);
    const double quads = double(quads_.size());
    // std::min returns a NaN first argument unchanged, so one NaN size makes the whole sum NaN;
    // each square is then counted as a full view, the cap used above. A negative size needs no
    // such care, since it is squared.
    Core::FrameCost cost = EffectCost::quads(quads, 1, std::isnan(fill) ? quads : fill, EffectCost::passes(getDrawMode()));
    cost.updates = quads;
    cost.bytes = quads * sizeof(Quad);
    return texture_ ? cost : EffectCost::heldOnly(cost); // without a texture: the memory alone
}

} // namespace EFX
