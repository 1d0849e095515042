/*
 * Warps a texture by adding precomputed offsets to the texture coordinates of a grid whose
 * vertices stay in place. init sizes the grid and has planDeformations fill two linked lists: the
 * deformations, and one block of offsets that each of them indexes through firstOffset. update
 * rebuilds grid_ from its rest state for the given time, and render draws whatever grid_ then
 * holds, so update has to run first in a frame. release empties the lists and sets initPending_,
 * which makes the next update plan again.
 */
#include "EFX/procedural/DeformerEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/DrawRepeatingTexture.h"
#include "EFX/track/NameLookup.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "Math/Random.h"
#include "Math/Scalar.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

constexpr float kTwoPi = 6.2831855f;
// The radius is a divisor in the falloff and in the center out operator, so it is kept above zero.
constexpr float kMinRadius = 0.001f;
constexpr float kMinDuration = 0.001f; // below it a deformation lasts t0 - L (stored shows are timed so)

// The displacement direction I' of the operator for I = centre - p (length d), before the
// falloff; mx and my are the point's column and row from the rectangle's middle.
Math::Vector2 shape(int op, Math::Vector2 i, float d, float radius, Math::Vector2 centre, int mx, int my)
{
    const float x = i.x, y = i.y;
    switch (op) {
    case DeformerEffect::kTwirl: {
        const float a = kTwoPi * d;
        return {x * std::cos(a) + y * std::sin(a), -x * std::sin(a) + y * std::cos(a)};
    }
    case DeformerEffect::kExpand: return i;
    case DeformerEffect::kTrumpet: {
        // The cube narrows the cosine's peaks and, unlike a square, keeps its sign.
        const float c = std::cos(kTwoPi * float(my) * y * d);
        return {x * std::sin(kTwoPi * float(mx) * x * d), y * c * c * c};
    }
    case DeformerEffect::kReflect: return {y, x};
    case DeformerEffect::kCenterOut:
        return {x * std::cos(kTwoPi * float(mx) * x * d / radius), y * std::sin(kTwoPi * float(my) * y * d / radius)};
    case DeformerEffect::kWave: {
        // The angles come from the centre and not from the point, so one deformation applies the
        // same linear map to all its points. For a centre of (0.5, 0.5) both angles are half a
        // turn and the result is (-x, -y).
        const float alpha = kTwoPi * centre.x, beta = kTwoPi * centre.y;
        return {x * std::cos(alpha) + y * std::sin(beta), x * std::sin(beta) + y * std::cos(alpha)};
    }
    // Serves kNothing and any number outside the enum: the deformation is still planned, but its
    // offsets are zero.
    default: return {0, 0};
    }
}

} // namespace

DeformerEffect::DeformerEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f), kNotify);
    addParameter<Core::FloatVariable>("Pressure", "pressure (per second)", 1.0f, kNotify);
    addParameter<Core::FloatVariable>("Duration", "duration (in seconds)", -1.0f, kNotify);
    addParameter<Core::FloatVariable>("Randomness", "Randomness", 0.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Radius", "radius", 1.0f, kNotify);
    addParameter<Core::FloatVariable>("Segments", "segments (per second)", 16.0f, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Rows", "mesh resolution", 24, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resolution", 32, kFlag1 | kNotify);
    // The labels stand in the order of the Operator enum, whose numbers shape switches on; a new
    // operator needs the same place in both.
    addEnumParameter("Operator", "deformer operation",
                     {"nothing", "twirl", "expand", "trumpet", "reflect", "center out", "wave"}, "nothing");
}

void DeformerEffect::init()
{
    grid_.clear();
    deformations_.clear();
    offsets_.clear();
    // Cleared before the early return below, so that an effect without geometry is not initialised
    // again at each update.
    initPending_ = false;
    texture_ = findTextureNamedBy(*this, "Texture");
    storeDrawMode();
    Core::IntegerValue rows, cols;
    Core::FloatValue segments, randomness;
    // These four are sampled once, at time 0, since they fix the sizes and the layout of the plan;
    // the values that vary from one deformation to the next are read at its own start.
    evaluate("Rows", 0.0f, &rows);
    evaluate("Cols", 0.0f, &cols);
    evaluate("Segments", 0.0f, &segments);
    evaluate("Randomness", 0.0f, &randomness);
    rows_ = clampGridSize(rows.getValue(), kMaxDeformerGridSize);
    cols_ = clampGridSize(cols.getValue(), kMaxDeformerGridSize);
    if (rows_ == 0 || cols_ == 0) {
        rows_ = cols_ = 0; // no geometry, and nothing to deform
        return;
    }
    // Points outnumber cells by one each way: 24 rows and 32 columns take 25 * 33 = 825 points.
    grid_.resize(size_t(rows_ + 1) * size_t(cols_ + 1));
    resetGrid();
    planDeformations(randomness.getValue(), segments.getValue());
}

void DeformerEffect::planDeformations(float randomness, float segmentsPerSec)
{
    // First the deformations and their rectangles (which fix how many offsets there are),
    // then all offsets in one block.
    struct Shaping {
        int op;
        Math::Vector2 centre;
        float radius, pressure;
    };
    const float start = getTimeInterval().getStart();
    const float length = getTimeInterval().getEnd() - start;
    // An interval of 2 seconds at 16 segments a second gives 32 deformations, starting 1/16 second
    // apart.
    const int count = clampCount(length * segmentsPerSec, kMaxDeformations);
    deformations_.reserve(size_t(count));
    std::vector<Shaping> shapings;
    shapings.reserve(size_t(count));
    size_t offsetsPlanned = 0;
    for (int k = 0; k < count; ++k) {
        Deformation deformation;
        deformation.start = start + length * (float(k) / float(count));
        const float t0 = deformation.start;
        Core::FloatValue radiusValue, pressureValue, durationValue;
        Core::EnumValue op;
        Core::Vector2Value position;
        evaluate("Radius", t0, &radiusValue);
        evaluate("Pressure", t0, &pressureValue);
        evaluate("Duration", t0, &durationValue);
        const float radius = Math::max(radiusValue.getValue(), kMinRadius);
        float duration = durationValue.getValue();
        // The default of -1 takes this branch. With an interval from 10 to 14, a deformation
        // starting at 11 lasts 11 - 4 = 7 seconds, so it can stay active beyond the interval's
        // end.
        if (duration < kMinDuration)
            duration = t0 - length;
        // The jitter is added in seconds, not as a factor, so it can push a short duration below
        // zero, and that deformation then gets no rectangle. A random number is drawn even when
        // randomness is 0.
        duration += Math::lerp(-1.0f, 1.0f, Math::random()) * randomness;
        deformation.duration = duration;
        evaluate("Operator", t0, &op);
        evaluate("Position", t0, &position);
        const Math::Vector2 centre = position.getValue();

        if (duration >= 0.0f) { // a negative (or NaN) duration is never active: no rectangle
            // With 32 columns, a centre at 0.5 and a radius of 0.25 the rectangle runs from column
            // 8 to 24, a span of 16 holding 17 points. Clamping both ends to the grid is what
            // keeps update's writes inside grid_; a centre far outside leaves a strip one point
            // wide at the edge.
            deformation.x0 = clampToInt((centre.x - radius) * float(cols_), 0, cols_);
            deformation.y0 = clampToInt((centre.y - radius) * float(rows_), 0, rows_);
            const int x1 = clampToInt((centre.x + radius) * float(cols_), 0, cols_);
            const int y1 = clampToInt((centre.y + radius) * float(rows_), 0, rows_);
            deformation.h = y1 - deformation.y0;
            deformation.w = x1 - deformation.x0;
            // Checked before the push, so the deformation that does not fit enters neither list;
            // it and all later ones are dropped.
            if (offsetsPlanned + deformation.offsetCount() > size_t(kMaxDeformationOffsets))
                break; // the plan is full
            // An index rather than a pointer: the block is not allocated yet, and an index stays
            // valid when the deformations are sorted.
            deformation.firstOffset = offsetsPlanned;
            offsetsPlanned += deformation.offsetCount();
        }
        // Deformations without a rectangle are kept too, and both lists grow together because the
        // second pass pairs them by position.
        deformations_.push_back(deformation);
        shapings.push_back({op.getValue(), centre, radius, pressureValue.getValue()});
    }

    // The plan's memory goes on the show's account before its largest part is taken: a track
    // of many effects planned at their limits is refused as it is read, whether or not they
    // ever run.
    planBytes_.reserve(double(grid_.capacity()) * sizeof(Math::Vector2) +
                           double(deformations_.capacity()) * sizeof(Deformation) +
                           double(offsetsPlanned) * sizeof(Math::Vector2),
                       "deformer effect '" + getName() + "': a plan of " + std::to_string(offsetsPlanned) + " offsets");
    offsets_.resize(offsetsPlanned);
    for (size_t k = 0; k < deformations_.size(); ++k) {
        const Deformation& deformation = deformations_[k];
        const Shaping& shaping = shapings[k];
        const float radius = shaping.radius;
        Math::Vector2* offset = offsets_.data() + deformation.firstOffset;
        // Without a rectangle h is -1 and the loop does not run, so the offset pointer is not
        // used.
        for (int row = 0; row <= deformation.h; ++row)
            for (int col = 0; col <= deformation.w; ++col, ++offset) {
                // The point's rest position, computed as resetGrid does, so the offsets fit the
                // state that update adds them to.
                const Math::Vector2 rest(float(deformation.x0 + col) / float(cols_),
                                         float(deformation.y0 + row) / float(rows_));
                const Math::Vector2 i = shaping.centre - rest;
                const float d2 = i.dot(i);
                if (!(d2 <= radius * radius)) { // outside, or a NaN centre
                    *offset = Math::Vector2(0.0f, 0.0f);
                    continue;
                }
                const float d = std::sqrt(d2);
                // Columns and rows count from the middle of the clipped rectangle, which differs
                // from the centre when the grid's edge cuts it. The falloff is sin(1) = 0.84 at
                // the centre and 0 at the rim, where it meets the zero offsets outside. For expand
                // with I = (0.25, 0), radius 0.5 and pressure 1 the offset is 0.25 * sin(0.5) =
                // 0.12 in x.
                const Math::Vector2 direction = shape(shaping.op, i, d, radius, shaping.centre,
                                                      col - deformation.w / 2, row - deformation.h / 2);
                *offset = direction * (std::sin(1.0f - d / radius) * shaping.pressure);
            }
    }
    // Must come after the offsets are filled: shapings is not sorted along, so its pairing by
    // position ends here. The offsets stay where they are and are still found through firstOffset.
    std::stable_sort(deformations_.begin(), deformations_.end(), compareDeformations);
}

// The texture, rows_ and cols_ survive; the next plan draws new random numbers and so differs
// wherever randomness is not 0.
void DeformerEffect::release()
{
    deformations_.clear();
    offsets_.clear();
    grid_.clear();
    initPending_ = true;
}

void DeformerEffect::resetGrid()
{
    size_t i = 0;
    for (int row = 0; row <= rows_; ++row)
        for (int col = 0; col <= cols_; ++col)
            grid_[i++] = Math::Vector2(float(col) / float(cols_), float(row) / float(rows_));
}

void DeformerEffect::update(float timeSec)
{
    // Only init looks up the texture, so the very first init has to come from the caller; the
    // pending one below serves an effect that was released after finding its texture.
    if (!texture_)
        return;
    if (initPending_)
        init();
    if (grid_.empty())
        return;
    // Offsets are added in place, so without this reset those of earlier updates would pile up.
    resetGrid();
    const size_t stride = size_t(cols_) + 1;
    for (const Deformation& deformation : deformations_) {
        // Written so that a NaN duration fails. Should rounding let a tiny negative duration pass,
        // its h of -1 leaves nothing to add.
        if (!(deformation.start <= timeSec && timeSec <= deformation.start + deformation.duration))
            continue;
        const Math::Vector2* offset = offsetsOf(deformation);
        for (int row = 0; row <= deformation.h; ++row) {
            // The offsets lie densely, w + 1 to a row, while the grid's rows are stride points
            // apart; with 32 columns, row 2 from column 8 starts at 2 * 33 + 8 = 74.
            Math::Vector2* point = &grid_[size_t(deformation.y0 + row) * stride + size_t(deformation.x0)];
            for (int col = 0; col <= deformation.w; ++col)
                point[col] += *offset++;
        }
    }
}

void DeformerEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || grid_.empty())
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);
    drawRepeatingTexture(*renderer, texture_, getDrawMode(), color.getValue(), FaceCulling::Off, 2.0 * double(rows_) * double(cols_),
                         [this] { drawGrid(); });
}

void DeformerEffect::drawGrid() const
{
    // render's test for an empty grid guards these divisions: a grid with points has at least one
    // row and one column.
    const float dx = 1.0f / float(cols_), dy = 1.0f / float(rows_);
    const size_t stride = size_t(cols_) + 1;
    glBegin(GL_QUADS);
    for (int row = 0; row < rows_; ++row) {
        const float y = float(row) / float(rows_);
        // The last pass reads points of row rows_, which exist because the grid holds one more row
        // of points than of quads.
        const Math::Vector2* top = &grid_[size_t(row) * stride];
        const Math::Vector2* bottom = top + stride;
        for (int col = 0; col < cols_; ++col) {
            const float x = float(col) / float(cols_);
            glTexCoord2fv(&top[col].x);
            glVertex2f(x, y);
            glTexCoord2fv(&top[col + 1].x);
            glVertex2f(x + dx, y);
            glTexCoord2fv(&bottom[col + 1].x);
            glVertex2f(x + dx, y + dy);
            glTexCoord2fv(&bottom[col].x);
            glVertex2f(x, y + dy);
        }
    }
    glEnd();
}

Core::FrameCost DeformerEffect::frameCost(SharedCosts&) const
{
    if (rows_ < 1 || cols_ < 1)
        return {};
    // rows_ and cols_ outlive a release, so the grid is still counted then, while the deformations
    // and offsets count as none.
    const double points = double(rows_ + 1) * double(cols_ + 1);
    Core::FrameCost cost = EffectCost::quads(double(rows_) * cols_, 1, 1, EffectCost::passes(getDrawMode()));
    cost.updates = points + double(offsets_.size()); // the grid reset, then every deformation active
    cost.bytes = (points + double(offsets_.size())) * sizeof(Math::Vector2) +
                 double(deformations_.size()) * sizeof(Deformation);
    return texture_ ? cost : EffectCost::heldOnly(cost); // without a texture: the memory alone
}

} // namespace EFX
