/*
 * Plans a grid of textured tiles at init and, on each frame, moves and turns them by amounts
 * proportional to one closure value. init stores for each tile its cell, its full flight and its
 * full turn; drawBlocks multiplies the last two by the closure, so a frame depends on no earlier
 * frame. The half tile sizes are shared by all blocks and belong to the current plan, so they must
 * change together with blocks_. The outline threshold of 0.5 appears in render, drawBlocks and
 * frameCost and has to stay equal in all three.
 */
#include "EFX/procedural/BlocksEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/draw/ScreenPlacement.h"
#include "EFX/draw/ScreenSpace.h"
#include "Math/Random.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

BlocksEffect::BlocksEffect()
{
    setDrawModeNotify();
    addParameter<Core::IntegerVariable>("Rows", "mesh resolution", 16, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resolution", 16, kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f), kNotify);
    addParameter<Core::FloatVariable>("Distance", "distance", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Closure", "closure", 0.1f);
    addParameter<Core::FloatVariable>("Randomness", "closure", 0.1f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Angle", "angle", 360.0f, kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Outline", "polygon outline", 2.0f);
}

void BlocksEffect::init()
{
    storeDrawMode();
    Core::IntegerValue rows, cols;
    Core::FloatValue distance, angle, randomness;
    evaluate("Rows", 0.0f, &rows);
    evaluate("Cols", 0.0f, &cols);
    evaluate("Distance", 0.0f, &distance);
    evaluate("Angle", 0.0f, &angle);
    evaluate("Randomness", 0.0f, &randomness);
    texture_ = findTextureNamedBy(*this, "Texture");

    blocks_.clear();
    const int rowCount = clampGridSize(rows.getValue(), kMaxBlocksGridSize);
    const int colCount = clampGridSize(cols.getValue(), kMaxBlocksGridSize);
    // A grid without rows or columns leaves blocks_ empty, and returning here also avoids the
    // divisions by zero below.
    if (rowCount == 0 || colCount == 0)
        return;
    blocks_.reserve(size_t(rowCount) * size_t(colCount));
    const float w = 1.0f / float(colCount), h = 1.0f / float(rowCount);
    // Kept for drawBlocks, which draws each tile around its own centre. The default 16 x 16 grid
    // gives 0.03125 for both halves.
    halfTileWidth_ = w * 0.5f;
    halfTileHeight_ = h * 0.5f;
    const float q = randomness.getValue();
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            const float x0 = float(c) / float(colCount), y0 = float(r) / float(rowCount);
            Block block;
            block.centre = Math::Vector2(x0 + halfTileWidth_, y0 + halfTileHeight_);
            // Math::random() lies in [-1, 1), so a "Distance" of 1 with a "Randomness" of 0.1
            // gives flights in [0.9, 1.1).
            block.distance = distance.getValue() * (1.0f + q * Math::random());
            // The corner order must match the offsets in drawBlocks, which pairs the two arrays by
            // index; a different order would turn or mirror the texture inside each tile.
            block.corners[0] = Math::Vector2(x0 + w, y0);
            block.corners[1] = Math::Vector2(x0, y0);
            block.corners[2] = Math::Vector2(x0, y0 + h);
            block.corners[3] = Math::Vector2(x0 + w, y0 + h);
            // More randomness means less turn: 360 degrees at 0.1 gives [-324, 324), and at 1 no
            // tile turns. This is the second random draw of the tile, after the distance, so
            // swapping the two changes the plan.
            block.angle = Math::random() * angle.getValue() * (1.0f - q);
            blocks_.push_back(block);
        }
}

// The tiles stay planned; the next init replaces them.
void BlocksEffect::release()
{
    texture_ = nullptr;
}

void BlocksEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer)
        return;
    Core::FloatValue closure, outline;
    Core::Vector4Value color;
    Core::Vector2Value position;
    evaluate("Closure", timeSec, &closure);
    evaluate("Outline", timeSec, &outline);
    evaluate("Color", timeSec, &color);
    evaluate("Position", timeSec, &position);
    const float width = outline.getValue() > 0.0f ? outline.getValue() : 0.0f; // also NaN

    const EffectDrawScope drawScope;
    const OrthoScope view(0, 1, 1, 0);
    renderer->bindTexture(0, texture_);
    if (texture_)
        setTextureWrap(GL_TEXTURE_2D, GL_REPEAT);
    setPlainTextureEnvironment();
    if (width > 0.0f) // glLineWidth refuses widths <= 0
        glLineWidth(width);
    glEnable(GL_LINE_SMOOTH);
    drawWithMode(getDrawMode(), [&] {
        const double blocks = double(blocks_.size());
        // Each run of the callback asks again before it draws. The count is two triangles per
        // tile, plus four lines when the outline is wide enough to be drawn.
        if (!admitEffectDraw(renderer, 2 * blocks, Rend::Renderer::viewportViews(), width > 0.5f ? 4 * blocks : 0))
            return;
        drawBlocks(timeSec, closure.getValue(), width, position.getValue(), color.getValue());
    });
    // Puts the line state back for whatever draws next.
    glLineWidth(1);
    glDisable(GL_LINE_SMOOTH);
    renderer->unbindTexture(0);
}

void BlocksEffect::drawBlocks(float, float closure, float outline, Math::Vector2 position, Math::Vector4 color) const
{
    const float hw = halfTileWidth_, hh = halfTileHeight_;
    const Math::Vector2 corners[4] = {{hw, -hh}, {-hw, -hh}, {-hw, hh}, {hw, hh}};
    for (const Block& block : blocks_) {
        // Only the direction from "Position" counts, so near and far tiles fly equally far for the
        // same distance. With 2 columns, 1 row and "Position" (0.5, 0.5), the right tile rests at
        // (0.75, 0.5); a distance of 1 at closure 0.1 puts it at (0.85, 0.5).
        Math::Vector2 away = block.centre - position;
        away.normalize();
        const Math::Vector2 placed = block.centre + away * (block.distance * closure);
        glPushMatrix();
        // The vertices are offsets from the tile's centre, so the turn applies first and the move
        // second. Matrix calls are not allowed inside glBegin, so each tile needs a batch of its
        // own.
        glTranslatef(placed.x, placed.y, 0);
        glRotatef(block.angle * closure, 0, 0, 1);
        glBegin(GL_QUADS);
        glColor4fv(&color.x);
        glNormal3f(0, 0, 1);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2fv(&block.corners[i].x);
            glVertex2fv(&corners[i].x);
        }
        glEnd();
        if (outline > 0.5f) {
            glBegin(GL_LINE_LOOP);
            // White whatever the tint; only the alpha of "Color" carries over, so the outline
            // fades with its tile.
            glColor4f(1, 1, 1, color.w);
            for (int i = 0; i < 4; ++i) {
                glTexCoord2fv(&block.corners[i].x);
                glVertex2fv(&corners[i].x);
            }
            glEnd();
        }
        glPopMatrix();
    }
}

Core::FrameCost BlocksEffect::frameCost(SharedCosts&) const
{
    if (blocks_.empty())
        return {};
    const double blocks = double(blocks_.size());
    const double tileViews = 4.0 * double(halfTileWidth_) * double(halfTileHeight_); // of the unit square
    // Twice the tile's width plus height, in pixels; multiplied by the line width below, it gives
    // the area the outline covers.
    const double perimeterPixels = 4.0 * (double(halfTileWidth_) * kScreenWidth + double(halfTileHeight_) * kScreenHeight);
    const double outline = EffectCost::lineWidth(EffectCost::reach(*this, "Outline", EffectCost::kMaxLineWidth));
    Core::FrameCost cost = EffectCost::quads(blocks, blocks, blocks * std::min(tileViews, 1.0), 1);
    if (outline > 0.5) { // each block's outline: a loop of four lines
        cost.triangles += blocks * 4 * EffectCost::kLineSegment;
        cost.draws += blocks;
        cost.vertices += blocks * 4;
        cost.fill += blocks * EffectCost::views(perimeterPixels * outline);
    }
    cost.updates = blocks; // placed and turned
    // The passes multiply the finished sum, outline included, which is why quads above is given a
    // single pass.
    return cost * double(EffectCost::passes(getDrawMode()));
}

} // namespace EFX
