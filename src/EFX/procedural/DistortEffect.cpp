/*
 * Builds a rectangular grid once, then shakes its texture coordinates in steps as time moves. init
 * fixes the size and fills both point arrays in the same row-by-row order, which update and
 * drawGrid rely on to find a point by its index. update rewrites only the texture coordinates, and
 * render passes drawGrid on to be run within the drawing mode's passes.
 */
#include "EFX/procedural/DistortEffect.h"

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
constexpr float kNoFrequencyPeriodSec = 9999.0f; // "Frequency" 0: practically never again
} // namespace

DistortEffect::DistortEffect()
{
    setDrawModeNotify();
    addParameter<Core::IntegerVariable>("Rows", "mesh resolution", 32, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resolution", 24, kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Distort", "distortion", 0.0f, kNotify);
    addParameter<Core::FloatVariable>("Frequency", "frequency", 10.0f, kNotify);
}

void DistortEffect::init()
{
    storeDrawMode();
    Core::IntegerValue rows, cols;
    evaluate("Rows", 0.0f, &rows);
    evaluate("Cols", 0.0f, &cols);
    texture_ = findTextureNamedBy(*this, "Texture");

    rows_ = clampGridSize(rows.getValue(), kMaxDistortGridSize);
    cols_ = clampGridSize(cols.getValue(), kMaxDistortGridSize);
    positions_.clear();
    texCoords_.clear();
    // One missing dimension drops the whole grid. The arrays are already cleared, so no earlier
    // grid lingers, and update returns on the empty array before it could divide by 0.
    if (rows_ == 0 || cols_ == 0) {
        rows_ = cols_ = 0;
        return;
    }
    const size_t points = size_t(rows_ + 1) * size_t(cols_ + 1);
    positions_.reserve(points);
    texCoords_.reserve(points);
    for (int r = 0; r <= rows_; ++r)
        for (int c = 0; c <= cols_; ++c) {
            const Math::Vector2 rest(float(c) / float(cols_), float(r) / float(rows_));
            positions_.push_back(rest);
            texCoords_.push_back(rest);
        }
}

void DistortEffect::update(float timeSec)
{
    if (!texture_ || positions_.empty())
        return;
    Core::FloatValue frequency, distort;
    evaluate("Frequency", timeSec, &frequency);
    evaluate("Distort", timeSec, &distort);
    const float f = frequency.getValue();
    // "Frequency" 10 gives 0.1 s. A negative one gives a negative period, which any finite time
    // difference exceeds, so each update jitters.
    const float periodSec = f == 0.0f ? kNoFrequencyPeriodSec : 1.0f / f;
    // The absolute difference lets a jump back in time trigger a jitter too. As the test is
    // negated, a NaN time or period returns here.
    if (!(std::fabs(timeSec - lastJitterSec_) > periodSec))
        return;
    // One draw scales the whole step, two more displace each point. With random() in [-1, 1),
    // "Distort" 0.2 gives an h between -0.1 and 0.1; at h = 0.1 an offset is -0.1 + 0.2 ·
    // random(), so from -0.3 up to 0.1.
    const float h = Math::random() * distort.getValue() * 0.5f;
    lastJitterSec_ = timeSec;
    size_t i = 0;
    for (int r = 0; r <= rows_; ++r)
        for (int c = 0; c <= cols_; ++c, ++i) {
            // Offsets start from the rest coordinate, not the previous one, so jitters do not pile
            // up.
            const float s = float(c) / float(cols_) + Math::lerp(-h, h, Math::random());
            const float t = float(r) / float(rows_) + Math::lerp(-h, h, Math::random());
            texCoords_[i] = Math::Vector2(s, t);
        }
}

void DistortEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || positions_.empty())
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);
    drawRepeatingTexture(*renderer, texture_, getDrawMode(), color.getValue(), FaceCulling::Unchanged,
                         2.0 * double(rows_) * double(cols_), [this] { drawGrid(); });
}

void DistortEffect::drawGrid() const
{
    glBegin(GL_QUADS);
    const int stride = cols_ + 1;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            const int i = r * stride + c;
            // Goes round the quad's border: with 2 columns the stride is 3, and the first quad
            // takes points 0, 3, 4 and 1.
            for (const int point : {i, i + stride, i + stride + 1, i + 1}) {
                glTexCoord2fv(&texCoords_[size_t(point)].x);
                glVertex2fv(&positions_[size_t(point)].x);
            }
        }
    glEnd();
}

Core::FrameCost DistortEffect::frameCost(SharedCosts&) const
{
    if (rows_ < 1 || cols_ < 1)
        return {};
    const double points = double(rows_ + 1) * double(cols_ + 1);
    Core::FrameCost cost = EffectCost::quads(double(rows_) * cols_, 1, 1, EffectCost::passes(getDrawMode()));
    // Set after the pass count is applied, as neither jittering nor memory grows with the passes.
    cost.updates = points; // re-jittered
    cost.bytes = 2 * points * sizeof(Math::Vector2);
    return texture_ ? cost : EffectCost::heldOnly(cost); // without a texture: the memory alone
}

} // namespace EFX
