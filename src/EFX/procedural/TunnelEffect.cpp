/*
 * Draws a rippling, twisting tube seen from inside. Init computes the grid once, including the
 * depth, colour and quad indices that later stay fixed. Update overwrites the x and y, normal and
 * texture coordinates of the same vertices, using per-column and per-ring terms so that few
 * trigonometric calls remain in the inner loop. Render hands that array directly to GL. Init has
 * to succeed before the others do anything: they return early while the mesh is empty.
 */
#include "EFX/draw/ScreenSpace.h"
#include "EFX/procedural/TunnelEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/track/NameLookup.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kRadius = 10.0f;
constexpr int32_t kAdditive = 9; // the drawing mode that neither depth-tests nor writes depth

float floatAt(const Core::VariableMap& parameters, const char* key, float timeSec)
{
    Core::FloatValue value;
    parameters.evaluate(key, timeSec, &value);
    return value.getValue();
}

int32_t integerAtZero(const Core::VariableMap& parameters, const char* key)
{
    Core::IntegerValue value;
    parameters.evaluate(key, 0.0f, &value);
    return value.getValue();
}

} // namespace

// "Texture", "Rows", "Cols" and "Length" are read by init at time zero and fix the mesh. The
// others are evaluated at the current time by update or render, so they can be animated without
// rebuilding it.
TunnelEffect::TunnelEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Rows", "mesh resoltion", 64, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resoltion", 64, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Length", "z-axis length", 100.0f, kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.0f, 0.0f));
    addParameter<Core::FloatVariable>("Z Position", "z-axis position", 0.0f);
    addParameter<Core::FloatVariable>("Rotation", "y-axis rotation", 0.0f);
    addParameter<Core::FloatVariable>("Speed", "speed", 1.0f);
    addParameter<Core::FloatVariable>("Frequency X", "frequency", 4.0f);
    addParameter<Core::FloatVariable>("Frequency Y", "frequency", 27.0f);
    addParameter<Core::FloatVariable>("Linear Amplitude", "amplitude", 0.5f);
    addParameter<Core::FloatVariable>("Linear Speed", "speed", 60.0f);
    addParameter<Core::FloatVariable>("Circular Amplitude", "amplitude", 0.5f);
    addParameter<Core::FloatVariable>("Circular Frequency", "frequency", 11.0f);
    addParameter<Core::FloatVariable>("Circular Speed", "speed", 35.0f);
    addParameter<Core::FloatVariable>("Param 1", "paramater", 0.1f, kNotify);
    addParameter<Core::FloatVariable>("Param 2", "paramater", 0.4f, kNotify);
    addParameter<Core::FloatVariable>("Param 3", "paramater", 0.5f, kNotify);
    addParameter<Core::FloatVariable>("Param 4", "paramater", 0.6f, kNotify);
    addParameter<Core::FloatVariable>("Param 5", "paramater", 0.0f, kNotify);
    addParameter<Core::FloatVariable>("Param 6", "paramater", 0.0f, kNotify);
}

TunnelEffect::~TunnelEffect() = default;

// Releasing first means that an early return below leaves an empty mesh with zero rows and
// columns, not the one from an earlier call.
void TunnelEffect::init()
{
    release();
    storeDrawMode();
    texture_ = findTextureNamedBy(*this, "Texture");
    if (!texture_)
        return;
    const int32_t rows = clampGridSize(integerAtZero(*this, "Rows"), kMaxTunnelGridSize);
    const int32_t cols = clampGridSize(integerAtZero(*this, "Cols"), kMaxTunnelGridSize);
    length_ = floatAt(*this, "Length", 0.0f);
    // The negated comparison also rejects a length that is not a number. The last test is on the
    // far plane distance that render derives from the length. A single row passes: it gives
    // vertices but no quads, and render then draws nothing.
    if (rows < 1 || cols < 1 || !(length_ > 0) || !std::isfinite(1.1f * length_))
        return; // no tube, or none the view could hold
    rows_ = rows;
    cols_ = cols;
    columns_.resize(size_t(cols));
    rings_.resize(size_t(rows));

    // Every ring has the same circle: its points' cosines and sines, once.
    for (int32_t j = 0; j < cols; ++j) {
        const float a = kTwoPi * (float(j) / float(cols));
        // Scaled by the radius here, so they serve directly as x and y; update later overwrites
        // these fields with plain sines and cosines.
        columns_[size_t(j)].cosTheta = kRadius * std::cos(a);
        columns_[size_t(j)].sinTheta = kRadius * std::sin(a);
    }
    vertices_.resize(size_t(rows) * size_t(cols));
    Vertex* vertex = vertices_.data();
    for (int32_t i = 0; i < rows; ++i) {
        // Stays below 1: with 64 rows and length 100 the last ring lies at z = 98.4375, not 100.
        const float v = float(i) / float(rows);
        for (int32_t j = 0; j < cols; ++j, ++vertex) {
            vertex->position = Math::Vector3(columns_[size_t(j)].cosTheta, columns_[size_t(j)].sinTheta, v * length_);
            vertex->normal = Math::Vector3(0, 1, 0);
            vertex->texCoord = Math::Vector2(float(j) / float(cols), v + 0.5f);
            // Alpha falls with depth, from 1 at the first ring to 1/64 at the last of 64. Update
            // leaves colour and z alone, so both keep the values set here.
            vertex->color = Math::Vector4(1, 1, 1, 1 - v);
        }
    }
    // Each band closes on itself: the last column's quads use column 0.
    indices_.resize(size_t(rows - 1) * size_t(cols) * 4);
    uint32_t* index = indices_.data();
    // Compares k + 1 instead of subtracting from an unsigned count. A tube of 64 rows has 63
    // bands.
    for (uint32_t k = 0; k + 1 < uint32_t(rows); ++k)
        for (uint32_t l = 0; l < uint32_t(cols); ++l) {
            const uint32_t next = l + 1 < uint32_t(cols) ? l + 1 : 0;
            // With 64 columns, the last quad of the first band is 63, 127, 64, 0: along the ring
            // edge, then back to column 0.
            const uint32_t ring = k * uint32_t(cols), nextRing = ring + uint32_t(cols);
            *index++ = ring + l;
            *index++ = nextRing + l;
            *index++ = nextRing + next;
            *index++ = ring + next;
        }
}

// Gives back the memory of the two large arrays; the small per-column and per-ring ones are just
// emptied. The row and column counts go to zero with them, so they always describe the mesh held.
void TunnelEffect::release()
{
    texture_ = nullptr;
    vertices_.clear();
    vertices_.shrink_to_fit();
    indices_.clear();
    indices_.shrink_to_fit();
    columns_.clear();
    rings_.clear();
    rows_ = cols_ = 0;
}

void TunnelEffect::update(float timeSec)
{
    // A mesh with vertices has at least one row and one column, so the divisions by the counts
    // below never meet zero.
    if (vertices_.empty())
        return;
    const float t = timeSec;
    const float speed = floatAt(*this, "Speed", t);
    // The first four are multiplied by the speed but not by time: they move only as far as the
    // parameters themselves are animated. The last two are plain texture offsets and ignore the
    // speed.
    phases_[0] = floatAt(*this, "Param 1", t) * speed;
    phases_[1] = floatAt(*this, "Param 2", t) * speed;
    phases_[2] = floatAt(*this, "Param 3", t) * speed;
    phases_[3] = floatAt(*this, "Param 4", t) * speed;
    phases_[4] = floatAt(*this, "Param 5", t);
    phases_[5] = floatAt(*this, "Param 6", t);
    const float fx = floatAt(*this, "Frequency X", t), fy = floatAt(*this, "Frequency Y", t);
    const float la = floatAt(*this, "Linear Amplitude", t), ls = floatAt(*this, "Linear Speed", t);
    const float cs = floatAt(*this, "Circular Speed", t), cf = floatAt(*this, "Circular Frequency", t);
    const float ca = floatAt(*this, "Circular Amplitude", t);

    const float omega = t * ls;
    // The squared cosine stays between 0 and 1, so the common twist swings between none and one
    // full turn: a full turn at time 0, none after about 12.6 seconds, and back after about 25.1.
    const float swing = std::cos(t * 0.125f);
    const float twist0 = swing * swing * kTwoPi;
    const float twistStep = kTwoPi * 2 / float(rows_); // two full turns over the tube
    for (int32_t i = 0; i < cols_; ++i) {
        ColumnTerms& c = columns_[size_t(i)];
        c.u = float(i) / float(cols_);
        // The phase counts in turns: 0.5 moves the column's angle by half a circle.
        const float theta = (phases_[2] + c.u) * kTwoPi;
        c.sinTheta = std::sin(theta);
        c.cosTheta = std::cos(theta);
        // A whole-number "Frequency X" makes the inner sine return to its starting value after the
        // last column, so the wave meets itself around the ring.
        const float p = std::sin(c.u * fx * kTwoPi) + omega + phases_[0]; // the sine of the column's term
        c.sinP = std::sin(p);
        c.cosP = std::cos(p);
    }
    for (int32_t j = 0; j < rows_; ++j) {
        RingTerms& r = rings_[size_t(j)];
        r.v = float(j) / float(rows_);
        r.w = phases_[3] + r.v;
        // "Frequency Y" is in radians over the tube's length: 27 gives about 4.3 waves.
        const float q = r.v * fy + omega + phases_[1];
        r.sinQ = std::sin(q);
        r.cosQ = std::cos(q);
        const float twist = twist0 + float(j) * twistStep;
        r.sinTwist = std::sin(twist);
        r.cosTwist = std::cos(twist);
    }

    Vertex* vertex = vertices_.data();
    // Rings outside and columns inside, the order in which init laid out the vertices; the running
    // pointer depends on it.
    for (const RingTerms& r : rings_)
        for (const ColumnTerms& c : columns_) {
            // Distance used for the circular ripple, measured in the plane of the column's sine
            // and the ring's shifted depth.
            const float l = std::hypot(c.sinTheta, r.w);
            const float m = l * cf + t * cs;
            const float sinM = std::sin(m), cosM = std::cos(m);
            // With amplitudes of 0.5 this stays within 1.5 either way, so the radius of 10 - 2 *
            // radial stays between 7 and 13.
            const float radial = (c.sinP + r.sinQ) * la + ca * sinM;
            // The factor shared by both slopes of the ripple: differentiating ca * sin(l * cf +
            // ...) by either coordinate gives cosM * cf * ca * coordinate / l.
            const float k = l > 0 ? cf * ca / l : 0.0f; // on the axis the ripple has no slope
            const float dx = c.cosP * (fx * la) + cosM * c.sinTheta * k;
            const float dy = r.cosQ * (la * fy) + cosM * r.w * k;
            // The column's angle turned by the ring's twist.
            const float cosA = c.cosTheta * r.cosTwist - c.sinTheta * r.sinTwist;
            // The sum formulas for sine and cosine replace two trigonometric calls per vertex,
            // using values computed once per column and per ring.
            const float sinA = c.sinTheta * r.cosTwist + c.cosTheta * r.sinTwist;
            vertex->position.x = (kRadius - 2 * radial) * cosA;
            vertex->position.y = (kRadius - 2 * radial) * sinA;
            // The z part is 1 before normalising, so the vector has a length even where both
            // slopes are zero.
            const Math::Vector3 n = Math::Vector3(-0.2f * dx, -0.2f * dy, 1).normalize();
            vertex->normal = Math::Vector3(n.x * cosA + n.y * sinA, -n.x * sinA + n.y * cosA, n.z);
            vertex->texCoord = Math::Vector2(c.u + phases_[4], r.v + 0.5f + phases_[5]);
            ++vertex;
        }
}

void TunnelEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || vertices_.empty() || indices_.empty())
        return;
    Core::Vector2Value position;
    evaluate("Position", timeSec, &position);
    const float z = floatAt(*this, "Z Position", timeSec);
    const float rotation = floatAt(*this, "Rotation", timeSec);
    const Math::Vector2& p = position.getValue();
    const int32_t mode = getDrawMode();

    // Saves the enable switches, lighting and depth test among them, for the pop at the end.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    if (mode != kAdditive) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
    glDepthFunc(GL_LEQUAL); // left so, like the depth mask
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // For length 100 the far plane is at 110, a little behind the last ring when the eye is at z =
    // 0.
    gluPerspective(45, 1.3333334f, 0.1f, 1.1f * length_);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Looks along +z at a point one unit ahead. The sum is done in double because a large float z,
    // beyond about 16.8 million, would swallow the 1 and leave the eye and its target at the same
    // point.
    gluLookAt(p.x, p.y, z, p.x, p.y, double(z) + 1, 0, 1, 0);
    // Comes after the view transform, so it turns the tube about the y axis through the origin, in
    // degrees, and not the eye about itself.
    glRotatef(rotation, 0, 1, 0);

    const GLsizei stride = sizeof(Vertex);
    // GL keeps these addresses and reads the memory when the draw call runs, so the vertices must
    // not be resized between here and there.
    glVertexPointer(3, GL_FLOAT, stride, &vertices_[0].position);
    glNormalPointer(GL_FLOAT, stride, &vertices_[0].normal);
    glTexCoordPointer(2, GL_FLOAT, stride, &vertices_[0].texCoord);
    glColorPointer(4, GL_FLOAT, stride, &vertices_[0].color);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    drawOnceWithMode(mode, [&] {
        // Seen from inside: the tube covers the view.
        if (!admitEffectDraw(renderer, double(indices_.size() / 2), Rend::Renderer::viewportViews()))
            return;
        renderer->bindTexture(0, texture_);
        glDrawElements(GL_QUADS, GLsizei(indices_.size()), GL_UNSIGNED_INT, indices_.data());
        renderer->unbindTexture(0);
    });
    // Client array switches are not part of what glPushAttrib saves, so they are turned off by
    // hand.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);

    // Each pop acts on the stack of the selected matrix mode, so the mode is chosen before it;
    // model-view is left selected.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

Core::FrameCost TunnelEffect::frameCost(SharedCosts&) const
{
    if (vertices_.empty() || indices_.empty())
        return {};
    Core::FrameCost cost;
    cost.triangles = 2 * double(indices_.size() / 4) * EffectCost::kEffectTriangle; // once in every mode
    cost.draws = 1;
    cost.vertices = double(vertices_.size()); // moved by every update
    cost.updates = double(vertices_.size());
    // A grid of 64 by 64 holds 4096 vertices of 48 bytes and 16128 indices of 4, which is 261120
    // bytes.
    cost.bytes = double(vertices_.size()) * sizeof(Vertex) + double(indices_.size()) * sizeof(uint32_t);
    cost.fill = 1; // the tube seen from inside
    return texture_ ? cost : EffectCost::heldOnly(cost); // without a texture: the memory alone
}

} // namespace EFX
