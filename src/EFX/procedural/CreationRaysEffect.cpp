/*
 * Plans straight flight paths once and then, for a given time, draws a short line somewhere along
 * each path that is within its lifetime. init copies the planned elements into rays_, which render
 * and frameCost only read, so a frame depends on its own time and not on the frames before it.
 * Changes to the parameters that shape the paths show after the next init, while line width and
 * colour are evaluated at each render.
 */
#include "EFX/procedural/CreationRaysEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/CreationPlan.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/draw/ScreenPlacement.h"
#include "EFX/draw/ScreenSpace.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

CreationRaysEffect::CreationRaysEffect()
{
    setDrawModeNotify();
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f), kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f), kNotify);
    addParameter<Core::FloatVariable>("LineSize", "line size", 1.0f, kFlag1);
    addParameter<Core::FloatVariable>("Size", "ray size", 0.2f, kNotify);
    addParameter<Core::FloatVariable>("Frequency", "ray frequency", 5.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Duration", "ray duration", 0.4f, kNotify);
    addParameter<Core::FloatVariable>("Radius", "ray radius", 0.6f, kNotify);
    addParameter<Core::FloatVariable>("Randomness", "randomness", 0.4f, kNotify);
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
}

void CreationRaysEffect::init()
{
    storeDrawMode();
    texture_ = findTextureNamedBy(*this, "Texture");
    rays_.clear();
    const TimeInterval& interval = getTimeInterval();
    const std::vector<CreationElement> plan = planCreation(*this, interval.getStart(), interval.getEnd());
    rays_.reserve(plan.size());
    for (const CreationElement& e : plan) {
        Ray ray;
        // The path is centred on the element's position: at (0.5, 0.5) with direction (1, 0) and
        // radius 0.6 it runs from x = 0.2 to x = 0.8.
        const Math::Vector2 path = e.along * e.radius;
        ray.start = e.position - path * 0.5f;
        ray.end = ray.start + path;
        // The texture coordinates span the whole path and stay fixed, so the short moving line
        // shows the path's full stretch of texture squeezed into its own length.
        ray.texCoords[0] = ray.start;
        ray.texCoords[1] = ray.end;
        ray.size = e.size;
        ray.time = e.timeSec;
        ray.duration = e.durationSec;
        rays_.push_back(ray);
    }
    std::sort(rays_.begin(), rays_.end(), compareRays);
}

void CreationRaysEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || rays_.empty())
        return;
    Core::FloatValue lineSize;
    Core::Vector4Value color;
    evaluate("LineSize", timeSec, &lineSize);
    evaluate("Color", timeSec, &color);
    const float width = lineSize.getValue();
    if (!(width > 0)) // also NaN: no line has such a width
        return;
    Math::Vector4 c = color.getValue();
    // The loop below overwrites c.w for each ray, so the evaluated alpha is kept apart; scaling
    // c.w in place would compound the fading from ray to ray.
    const float alpha = c.w;

    const EffectDrawScope drawScope(FaceCulling::Unchanged);
    const OrthoScope view(0, 1, 1, 0);
    renderer->bindTexture(0, texture_);
    setTextureWrap(GL_TEXTURE_2D, GL_CLAMP); // stays on the texture
    setPlainTextureEnvironment();
    drawOnceWithMode(getDrawMode(), [&] {
        // Returning here leaves only the lambda: the unbinding and the line width reset after it
        // still run.
        if (!admitEffectDraw(renderer, 0, Rend::Renderer::viewportViews(), double(rays_.size()))) // lines, anywhere
            return;
        glEnable(GL_LINE_SMOOTH);
        // OpenGL accepts no width change between glBegin and glEnd, so one width serves the whole
        // batch.
        glLineWidth(width);
        glBegin(GL_LINES);
        for (const Ray& ray : rays_) {
            float f = 0;
            if (!creationPhase(timeSec, ray.time, ray.duration, f))
                continue;
            // With f = 0.25 on a path from x = 0.2 to 0.8 the middle lies at 0.35; a size of 0.2
            // then gives a line from 0.25 to 0.45, at three quarters of the alpha.
            const Math::Vector2 centre = ray.start + (ray.end - ray.start) * f;
            const Math::Vector2 half = Math::Vector2(ray.end - ray.start).normalize() * (0.5f * ray.size);
            c.w = (1 - f) * alpha;
            glColor4fv(&c.x);
            glTexCoord2fv(&ray.texCoords[0].x);
            glVertex2f(centre.x - half.x, centre.y - half.y);
            glTexCoord2fv(&ray.texCoords[1].x);
            glVertex2f(centre.x + half.x, centre.y + half.y);
        }
        glEnd();
    });
    renderer->unbindTexture(0);
    glLineWidth(1);
}

Core::FrameCost CreationRaysEffect::frameCost(SharedCosts&) const
{
    if (rays_.empty())
        return {};
    const double width = EffectCost::lineWidth(EffectCost::reach(*this, "LineSize", EffectCost::kMaxLineWidth));
    // A negative size only swaps the ends of a line and covers as much as a positive one, hence
    // the absolute value.
    double fill = 0;
    for (const Ray& ray : rays_)
        fill += EffectCost::views(std::fabs(double(ray.size)) * kScreenWidth * width);
    const double rays = double(rays_.size());
    Core::FrameCost cost; // every ray alive, a line each, drawn once in every mode
    cost.triangles = rays * EffectCost::kLineSegment;
    cost.draws = 1;
    cost.vertices = 2 * rays;
    cost.updates = rays;
    cost.bytes = rays * sizeof(Ray);
    cost.fill = std::max(fill, 1.0); // the draw tallies a whole view: its lines can land anywhere
    return texture_ ? cost : EffectCost::heldOnly(cost); // without a texture: the memory alone
}

} // namespace EFX
