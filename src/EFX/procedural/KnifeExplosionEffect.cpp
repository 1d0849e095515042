/*
 * Cuts a textured unit square into convex polygons and draws them flying apart. init starts from
 * one square shard, runs each random cut over the whole list, and only then gives the surviving
 * pieces their pivot, direction, spin and normal. From there on the shards stay fixed: render
 * evaluates the parameters for the given time and drawShards derives each shard's transform from
 * "Explode" alone, so any moment can be drawn without the ones before it. An empty shard list, as
 * init leaves it without a texture, makes both render and frameCost return early.
 */
#include "EFX/procedural/KnifeExplosionEffect.h"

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
#include "Math/Scalar.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

// Depth of the uncut square, inside the 1 to 10 range that render's projection shows. The
// projection is orthographic, so depth does not change a shard's size, but a pivot that moves more
// than 4 nearer or 5 farther leaves the visible range.
constexpr float kSquareZ = -5.0f;
// A vertex closer to a cut than this counts as lying in it and goes to both parts, instead of
// producing a second, almost identical crossing point beside it.
constexpr float kOnPlaneEpsilon = 0.000001f;

// lerp(-0.5, 0.5, random()) = random() - 0.5, in [-1.5, 0.5): the cuts gather towards the
// square's low x and low y side, and some miss it.
float cutCoordinate() { return Math::lerp(-0.5f, 0.5f, Math::random()); }

// lerp(-1, 1, random()), in [-3, 1).
float spread() { return Math::lerp(-1.0f, 1.0f, Math::random()); }

// Three draws, the first to z, the second to y, the third to x.
Math::Vector3 spreadVector()
{
    // Separate statements fix the order of the draws; as constructor arguments their order of
    // evaluation would be unspecified.
    Math::Vector3 v;
    v.z = spread();
    v.y = spread();
    v.x = spread();
    return v;
}

// The i-th cut: a plane perpendicular to the square through a line across it, from left
// to right for odd i, from bottom to top for even i.
Math::Plane cutPlane(int32_t i)
{
    const float r1 = cutCoordinate();
    const float r2 = cutCoordinate();
    // The ends lie at 0.6, beyond the square's edge at 0.5, so the line spans the full width or
    // height. With r1 = -0.7 and r2 = -0.9 it passes wholly outside the square and cuts nothing.
    const Math::Vector3 a = i % 2 ? Math::Vector3(-0.6f, r1, kSquareZ) : Math::Vector3(r1, -0.6f, kSquareZ);
    const Math::Vector3 b = i % 2 ? Math::Vector3(0.6f, r2, kSquareZ) : Math::Vector3(r2, 0.6f, kSquareZ);
    const Math::Vector3 middle = a + (b - a) * 0.5f;
    // The third point differs from the middle in z alone, which makes the plane contain the z
    // direction and so stand upright on the square.
    return Math::Plane(a, b, middle + Math::Vector3(0, 0, kSquareZ));
}

} // namespace

KnifeExplosionEffect::KnifeExplosionEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f));
    addParameter<Core::Vector4Variable>("Color", "RGBA color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::FloatVariable>("Explode", "explode state", 0.0f);
    addParameter<Core::FloatVariable>("Angle", "rotation angle", 0.0f);
    addParameter<Core::FloatVariable>("Gravity", "gravity factor", 1.0f, kFlag1);
    addParameter<Core::IntegerVariable>("Knives", "number of slices", 8, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Randomness", "randomness", 0.1f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Outline", "polygon outline", 2.0f);
}

KnifeExplosionEffect::~KnifeExplosionEffect() = default;

void KnifeExplosionEffect::init()
{
    release();
    texture_ = findTextureNamedBy(*this, "Texture");
    storeDrawMode();
    if (!texture_)
        return;
    Core::FloatValue randomness;
    Core::IntegerValue knives;
    evaluate("Randomness", 0.0f, &randomness);
    evaluate("Knives", 0.0f, &knives);

    Shard square;
    square.vertices = {{{0.5f, 0.5f, kSquareZ}, {1, 1}},
                       {{-0.5f, 0.5f, kSquareZ}, {0, 1}},
                       {{-0.5f, -0.5f, kSquareZ}, {0, 0}},
                       {{0.5f, -0.5f, kSquareZ}, {1, 0}}};
    shards_.push_back(std::move(square));
    // Straight cuts divide a convex area into at most 1 + n + n(n - 1)/2 pieces: 37 for the
    // default 8 knives, 2081 for 64. With 0 the square stays whole as a single shard.
    const int32_t cuts = clampKnives(knives.getValue());
    for (int32_t i = 0; i < cuts; ++i)
        cutShards(cutPlane(i));
    // Must follow the last cut: splitShard fills in only the vertices of the parts it stores, so
    // anything set earlier would be lost.
    finishShards(randomness.getValue());
}

void KnifeExplosionEffect::release()
{
    texture_ = nullptr;
    shards_.clear();
}

void KnifeExplosionEffect::finishShards(float randomness)
{
    for (Shard& shard : shards_) {
        Math::Vector3 sum;
        for (const Vertex& v : shard.vertices)
            sum += v.position;
        shard.centre = sum * (1.0f / float(shard.vertices.size()));
        // Moves only the pivot, not the polygon, so the shard turns off balance. "Randomness" 0.1
        // shifts it by -0.3 up to 0.1 on each axis.
        shard.centre.x += spread() * randomness;
        shard.centre.y += spread() * randomness;
        shard.direction = spreadVector().normalize();
        shard.spin = spreadVector() * 360.0f;
        shard.plane = Math::Plane(shard.vertices.front().position, shard.vertices[1].position,
                                  shard.vertices.back().position);
    }
}

int KnifeExplosionEffect::classifyDistance(float distance, float epsilon)
{
    // A distance of exactly epsilon already counts as off the plane. NaN fails both comparisons
    // and ends up as kPositive.
    if (std::fabs(distance) < epsilon)
        return kOnPlane;
    return distance < 0 ? kNegative : kPositive;
}

void KnifeExplosionEffect::cutShards(const Math::Plane& plane)
{
    // New parts go in at the front, behind the iterator, so this walk never cuts them again. It
    // depends on std::list: inserting leaves the iterator and the shard reference held by
    // splitShard valid, and erase returns the next old shard.
    for (auto it = shards_.begin(); it != shards_.end();) {
        if (splitShard(*it, plane))
            it = shards_.erase(it);
        else
            ++it;
    }
}

bool KnifeExplosionEffect::splitShard(const Shard& shard, const Math::Plane& plane)
{
    const std::vector<Vertex>& v = shard.vertices;
    if (v.empty())
        return false;
    Shard negative, positive;
    // Starts with the closing edge, from the last vertex to the first, so that every edge is
    // tested once.
    size_t j = v.size() - 1;
    int previous = classifyDistance(Math::dot(plane, v[j].position), kOnPlaneEpsilon);
    for (size_t i = 0; i < v.size(); ++i) {
        const int side = classifyDistance(Math::dot(plane, v[i].position), kOnPlaneEpsilon);
        if (side != previous && side != kOnPlane && previous != kOnPlane) {
            // The edge from j to i crosses the plane: both parts get the crossing point.
            const Math::Vector3 edge = v[i].position - v[j].position;
            // For a cut at x = 0.1 and the square's top edge from x = 0.5 to -0.5, t is 0.4: the
            // crossing lies at x = 0.5 - 0.4 = 0.1 with texture coordinate 1 - 0.4 = 0.6. The
            // divisor is not 0, because the two ends lie on strictly opposite sides.
            const float t = -Math::dot(plane, v[j].position) / plane.getNormal().dot(edge);
            const Vertex crossing{v[j].position + edge * t, v[j].texCoord + (v[i].texCoord - v[j].texCoord) * t};
            negative.vertices.push_back(crossing);
            positive.vertices.push_back(crossing);
        }
        if (side != kPositive)
            negative.vertices.push_back(v[i]);
        if (side != kNegative)
            positive.vertices.push_back(v[i]);
        previous = side;
        j = i;
    }
    // Two vertices or fewer are just a corner or an edge touched by the plane, not a polygon. When
    // the plane misses the shard, one side holds all the vertices and is stored as the copy.
    const bool keepNegative = negative.vertices.size() > 2, keepPositive = positive.vertices.size() > 2;
    if (keepNegative)
        shards_.push_front(std::move(negative));
    if (keepPositive)
        shards_.push_front(std::move(positive));
    return keepNegative || keepPositive;
}

void KnifeExplosionEffect::drawShards(const Math::Vector4& color, float explode, float gravity, float outline) const
{
    const bool outlined = outline > 0.5f;
    // Unexploded, every shard's transform is the identity: no matrix change splits the
    // polygons into separate draws.
    const bool moved = explode != 0;
    for (const Shard& shard : shards_) {
        if (moved) {
            glPushMatrix();
            Math::Vector3 q = shard.centre + shard.direction * explode;
            // The view has y pointing down, so a positive "Gravity" lowers the shard, in
            // proportion to "Explode" and not to its square.
            q.y += gravity * explode;
            glTranslatef(q.x, q.y, q.z);
            glRotatef(shard.spin.x * explode, 1, 0, 0);
            glRotatef(shard.spin.y * explode, 0, 1, 0);
            glRotatef(shard.spin.z * explode, 0, 0, 1);
            // OpenGL applies the last call first: the pivot goes to the origin, the shard turns
            // about z, y and x, and then moves to q.
            glTranslatef(-shard.centre.x, -shard.centre.y, -shard.centre.z);
        }
        // Set again for each shard, since the outline below leaves white as the current colour.
        glColor4fv(&color.x);
        glNormal3f(shard.plane.a, shard.plane.b, shard.plane.c);
        glBegin(GL_POLYGON);
        for (const Vertex& v : shard.vertices) {
            glTexCoord2fv(&v.texCoord.x);
            glVertex3fv(&v.position.x);
        }
        glEnd();
        if (outlined) {
            glColor4f(1, 1, 1, color.w);
            glBegin(GL_LINE_LOOP);
            for (const Vertex& v : shard.vertices) {
                glTexCoord2fv(&v.texCoord.x);
                glVertex3fv(&v.position.x);
            }
            glEnd();
        }
        if (moved)
            glPopMatrix();
    }
}

void KnifeExplosionEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || shards_.empty())
        return;
    Core::Vector4Value color;
    Core::Vector2Value position;
    Core::FloatValue explode, angle, gravity, outline;
    evaluate("Color", timeSec, &color);
    evaluate("Position", timeSec, &position);
    evaluate("Explode", timeSec, &explode);
    evaluate("Angle", timeSec, &angle);
    evaluate("Gravity", timeSec, &gravity);
    evaluate("Outline", timeSec, &outline);
    // The outline's width, and its switch: none at 0.5 or below (nor for NaN), so no width
    // that is not positive ever reaches glLineWidth.
    const float width = outline.getValue();
    const bool outlined = width > 0.5f;

    const EffectDrawScope drawScope;
    const OrthoScope view(0, 1, 1, 0, 1, 10); // eye-space z from -1 to -10 visible
    const Math::Vector2& p = position.getValue();
    // The square is centred on the origin, so "Position" places its centre; at (0.5, 0.5),
    // unturned and unexploded, it fills the view exactly.
    glTranslatef(p.x, p.y, 0);
    glTranslatef(0, 0, kSquareZ);
    glRotatef(angle.getValue(), 0, 1, 0); // about the vertical axis through the square's centre
    glTranslatef(0, 0, -kSquareZ);
    if (texture_) {
        renderer->bindTexture(0, texture_);
        setTextureWrap(GL_TEXTURE_2D, GL_REPEAT); // stays on the texture
        setPlainTextureEnvironment();
    }
    if (outlined)
        glLineWidth(width);
    glEnable(GL_LINE_SMOOTH);
    double triangles = 0, corners = 0;
    for (const Shard& shard : shards_) {
        // A convex polygon of n corners makes n - 2 triangles: a square cut into two quads counts
        // 4 triangles and 8 corners.
        triangles += double(shard.vertices.size()) - 2;
        corners += double(shard.vertices.size());
    }
    drawWithMode(getDrawMode(), [&] {
        // The shards fly anywhere on the screen; an outline is a segment per corner.
        if (!admitEffectDraw(renderer, triangles, fillViews(EffectCost::lineWidth(width)) * Rend::Renderer::viewportViews(),
                             outlined ? corners : 0))
            return;
        drawShards(color.getValue(), explode.getValue(), gravity.getValue(), outlined ? width : 0.0f);
    });
    glLineWidth(1);
    glDisable(GL_LINE_SMOOTH);
    if (texture_)
        renderer->unbindTexture(0);
}

double KnifeExplosionEffect::fillViews(double outline) const
{
    // The shards cut the unit square: together they cover one view, and turning one about
    // any axis only narrows it on the screen. Outlines add their lines' bands: the width,
    // and a pixel each side where smoothing shades the edge.
    if (!(outline > 0.5))
        return 1;
    // An edge shared by two shards counts twice, because each shard draws its own loop. Positions
    // are fractions of the view, hence the scaling to pixels; z is left out, as all vertices lie
    // at the same depth.
    double perimeterPixels = 0;
    for (const Shard& shard : shards_)
        for (size_t i = 0; i < shard.vertices.size(); ++i) {
            const Math::Vector3& a = shard.vertices[i].position;
            const Math::Vector3& b = shard.vertices[(i + 1) % shard.vertices.size()].position;
            perimeterPixels += std::hypot(double(b.x - a.x) * kScreenWidth, double(b.y - a.y) * kScreenHeight);
        }
    return 1 + EffectCost::views(perimeterPixels * (outline + 2));
}

Core::FrameCost KnifeExplosionEffect::frameCost(SharedCosts&) const
{
    if (shards_.empty())
        return {};
    double corners = 0;
    for (const Shard& shard : shards_)
        corners += double(shard.vertices.size());
    const double shards = double(shards_.size());
    Core::FrameCost cost;
    cost.triangles = (corners - 2 * shards) * EffectCost::kEffectTriangle;
    cost.draws = shards;
    cost.vertices = corners;
    const double outline = EffectCost::lineWidth(EffectCost::reach(*this, "Outline", EffectCost::kMaxLineWidth));
    cost.fill = fillViews(outline);
    if (outline > 0.5) { // each shard's outline: a loop of lines
        cost.triangles += corners * EffectCost::kLineSegment;
        cost.draws += shards;
        cost.vertices += corners;
    }
    // Only the drawing repeats with each pass, so the updates and bytes are set after this
    // multiplication.
    cost = cost * double(EffectCost::passes(getDrawMode()));
    cost.updates = shards; // each placed and turned
    cost.bytes = corners * sizeof(Vertex) + shards * sizeof(Shard);
    return cost;
}

} // namespace EFX
