/*
 * Redraws a textured grid with texture coordinates computed afresh for the requested time. init
 * fixes the resolution and allocates grid_; render calls updateTexCoords, which overwrites each
 * point with the result of a DiffusionField, and then drawGrid, which pairs those coordinates with
 * regular vertex positions. As nothing accumulates in grid_, times may come in any order. After
 * release the grid is empty, and drawing stops until init runs again.
 */
#include "EFX/procedural/DiffusionEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/DiffusionField.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/draw/ScreenSpace.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

DiffusionEffect::DiffusionEffect()
{
    setDrawModeNotify();
    addParameter<Core::IntegerVariable>("Resolution", "mesh resolution", 16, kFlag1 | kNotify);
    // The choice reaches DiffusionField as a plain number that is cast to DiffusionType, so labels
    // and enumerators have to keep the same order.
    addEnumParameter("Type", "diffusion type",
                     {"(none)", "top left", "towards center", "round bottom right", "circle center",
                      "spiral center", "trumpet center", "out from center", "wobbly sinus", "wild z 1",
                      "wild z 2"},
                     "(none)");
    addParameter<Core::Vector4Variable>("Color", "rgba color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::Vector2Variable>("Scale", "scaling factors", Math::Vector2(1.0f, 1.0f));
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
}

void DiffusionEffect::init()
{
    storeDrawMode();
    texture_ = findTextureNamedBy(*this, "Texture");
    Core::IntegerValue resolution;
    // Read once at time 0 because it sizes the grid; type and scale are evaluated again at each
    // update.
    evaluate("Resolution", 0.0f, &resolution);
    resolution_ = clampGridSize(resolution.getValue(), kMaxDiffusionResolution);
    grid_.clear();
    // A resolution of 16 gives 17 * 17 = 289 points. They hold (0, 0) until updateTexCoords runs,
    // so drawing before that would sample a single spot of the texture.
    if (resolution_ >= 1)
        grid_.assign(size_t(resolution_ + 1) * size_t(resolution_ + 1), Math::Vector2(0, 0));
}

void DiffusionEffect::release()
{
    grid_.clear();
    // clear alone keeps the vector's capacity; this asks for the memory back.
    grid_.shrink_to_fit();
}

void DiffusionEffect::updateTexCoords(float timeSec)
{
    if (grid_.empty() || resolution_ < 1)
        return;
    Core::IntegerValue type;
    Core::Vector2Value scale;
    evaluate("Type", timeSec, &type);
    evaluate("Scale", timeSec, &scale);
    // One field serves the whole grid, so the constants derived from resolution and scale are
    // computed once per update and not per point.
    const DiffusionField field(type.getValue(), resolution_, scale.getValue());
    for (int32_t i = 0; i <= resolution_; ++i)
        for (int32_t j = 0; j <= resolution_; ++j)
            grid_[index(i, j)] = field.at(i, j);
}

void DiffusionEffect::drawGrid() const
{
    if (grid_.empty() || resolution_ < 1)
        return;
    const float step = 1.0f / float(resolution_);
    glBegin(GL_QUADS);
    for (int32_t i = 0; i < resolution_; ++i) {
        // x1 is computed by the same expression as the next column's x0, so neighbouring quads
        // share exactly equal edges and no gaps open between them.
        const float x0 = float(i) * step, x1 = float(i + 1) * step;
        for (int32_t j = 0; j < resolution_; ++j) {
            const float y0 = float(j) * step, y1 = float(j + 1) * step;
            glTexCoord2fv(&grid_[index(i, j)].x);
            glVertex2f(x0, y0);
            glTexCoord2fv(&grid_[index(i + 1, j)].x);
            glVertex2f(x1, y0);
            glTexCoord2fv(&grid_[index(i + 1, j + 1)].x);
            glVertex2f(x1, y1);
            glTexCoord2fv(&grid_[index(i, j + 1)].x);
            glVertex2f(x0, y1);
        }
    }
    glEnd();
}

// Shows the coordinates left by the last updateTexCoords and does not compute them itself. It
// opens its own draw and view scopes, so it does not rely on render's.
void DiffusionEffect::drawDebugGrid() const
{
    if (grid_.empty() || resolution_ < 1)
        return;
    const EffectDrawScope drawScope;
    const OrthoScope view(0, 1, 1, 0);
    const float step = 1.0f / float(resolution_);
    glLineWidth(1);
    glColor3f(0, 1, 0);
    glBegin(GL_LINES);
    for (int32_t i = 0; i < resolution_; ++i)
        for (int32_t j = 0; j < resolution_; ++j) {
            glVertex2f(float(i) * step, float(j) * step);
            // The texture coordinate is used as a position here, which works because both live in
            // the same unit square.
            glVertex2fv(&grid_[index(i, j)].x);
        }
    glEnd();
    glColor3f(1, 1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawGrid();
    // The polygon mode is GL state that would otherwise turn later filled drawing into outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void DiffusionEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || resolution_ < 1 || grid_.empty())
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);
    // Done once, outside the lambda, so that a mode drawing several passes uses the same
    // coordinates in each.
    updateTexCoords(timeSec);

    const EffectDrawScope drawScope;
    const OrthoScope view(0, 1, 1, 0);
    renderer->bindTexture(0, texture_);
    // Displaced coordinates can leave 0..1, and repeating fills those places with the texture's
    // opposite side.
    setTextureWrap(GL_TEXTURE_2D, GL_REPEAT); // stays on the texture
    setPlainTextureEnvironment();
    drawWithMode(getDrawMode(), [&] {
        // Two triangles per quad: a resolution of 16 asks for 512. A refusal leaves only the
        // lambda, and the texture is still unbound.
        if (!admitEffectDraw(renderer, 2.0 * double(resolution_) * double(resolution_), Rend::Renderer::viewportViews()))
            return;
        glColor4fv(&color.getValue().x);
        drawGrid();
    });
    renderer->unbindTexture(0);
}

Core::FrameCost DiffusionEffect::frameCost(SharedCosts&) const
{
    if (resolution_ < 1)
        return {};
    // The resolution stays after a release, so the cost still covers the grid that the next init
    // would allocate.
    const double r = resolution_, points = (r + 1) * (r + 1);
    Core::FrameCost cost = EffectCost::quads(r * r, 1, 1, EffectCost::passes(getDrawMode()));
    cost.updates = points; // one field evaluation per grid point
    cost.bytes = points * sizeof(Math::Vector2);
    return texture_ ? cost : EffectCost::heldOnly(cost); // without a texture: the memory alone
}

} // namespace EFX
