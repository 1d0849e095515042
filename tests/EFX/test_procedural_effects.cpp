// The procedural effects without a window: the diffusion fields against values computed outside the code, the creation plans, the
// knife's shards against the faces its replayed cuts make, the tunnel's mesh and its
// update, and a repeated init leaving exactly what one init leaves.
#include "EFX/ProceduralFixture.h"

#include "Core/variables/EnumVariable.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/procedural/CreationQuadsEffect.h"
#include "EFX/procedural/CreationRaysEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/procedural/KnifeExplosionEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/procedural/TunnelEffect.h"
#include "Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace ProceduralTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class ProceduralEffects : public testing::Test {
protected:
    void SetUp() override { addCoordinateTexture("picture", 4, 4); }
    void TearDown() override { Rend::TextureLibrary::destroyInstance(); }
};

// --- diffusion --------------------------------------------------------------------------

struct FieldCase {
    const char* name;
    const char* type;
    Math::Vector2 at4x11, at13x2; // grid points (i, j) = (4, 11) and (13, 2)
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

// Resolution 16, Scale (1.3, 0.7), computed in double precision by:
//   from math import cos, sin, sqrt, pi
//   R, sx, sy = 16, 1.3, 0.7; h, c = R // 2, R / 2
//   def field(k, i, j):
//       u, v = i / R, j / R
//       if k == 0: return u, v
//       if k == 1: return u + 0.01 * sx, v + 0.01 * sy
//       if k == 2: return u + 0.001 * (i - c) * sx, v + 0.001 * (j - c) * sy
//       if k == 3: return u * sx * cos(pi * (i + j - R) / (R / 0.32)), v * sy * cos(pi * (i - j) / (R / 0.16))
//       if k == 4:
//           u += 0.003 * (i - c); v += 0.003 * (j - c); u -= 0.5; v -= 0.5
//           a = pi / 32 + pi * (i - h) / (4 * h); b = pi / 32 + pi * (j - h) / (4 * h)
//           return sx * (cos(a) * u - sin(b) * v) + 0.5, sy * (sin(b) * u + cos(a) * v) + 0.5
//       if k == 5:
//           u -= 0.5; v -= 0.5; d = sqrt((i - h) ** 2 + (j - h) ** 2)
//           g, e = sx * d * pi / 64, sy * d * pi / 64
//           return cos(g) * u - sin(e) * v + 0.5, sin(e) * u + cos(g) * v + 0.5
//       E = R * pi / 1.1170107
//       if k == 6:
//           a = cos((i + j - R) * pi / E); b = cos((j - h) * pi / E)
//           return (u - 0.5) * sx * a + 0.5, (v - 0.5) * sy * b ** 3 + 0.5
//       if k == 7: return (u - 0.5) * cos(sx * (i - h) * pi / E) + 0.5, (v - 0.5) * cos(sy * (j - h) * pi / E) + 0.5
//       if k == 8:
//           G = 2 * R * R; K = (16 / R) * 0.03225; u -= 0.5; v -= 0.5
//           d = sqrt((i - h) ** 2 + (j - h) ** 2); p, q = cos(d * pi / G), sin(d * pi / G)
//           return p * u + q * v + sx * K * cos(j - h) + 0.5, q * u + p * v + sy * K * cos(i - h) + 0.5
//       a, b = (cos(j - h), sin(i - h)) if k == 9 else (cos(i - h), sin(j - h))
//       u -= 0.5; v -= 0.5
//       return u + sx * (a * u + b * v) + 0.5, v + sy * (b * u + a * v) + 0.5
const FieldCase kFieldCases[] = {
    {"none", "(none)", {0.2500000f, 0.6875000f}, {0.8125000f, 0.1250000f}},
    {"topLeft", "top left", {0.2630000f, 0.6945000f}, {0.8255000f, 0.1320000f}},
    {"towardsCenter", "towards center", {0.2448000f, 0.6896000f}, {0.8190000f, 0.1208000f}},
    {"roundBottomRight", "round bottom right", {0.3243587f, 0.4696599f}, {1.0541657f, 0.0823271f}},
    {"circleCenter", "circle center", {0.0763096f, 0.5614430f}, {0.6131616f, 0.1631950f}},
    {"spiralCenter", "spiral center", {0.2305626f, 0.6352961f}, {0.8739187f, 0.2534817f}},
    {"trumpetCenter", "trumpet center", {0.1757917f, 0.6228323f}, {0.9052604f, 0.2998665f}},
    {"outFromCenter", "out from center", {0.2662936f, 0.6854886f}, {0.7808731f, 0.1410052f}},
    {"wobblySinus", "wobbly sinus", {0.2143637f, 0.6649871f}, {0.8344321f, 0.1468044f}},
    {"wildZ1", "wild z 1", {0.7562182f, 0.4251230f}, {1.6700448f, -0.3368094f}},
    {"wildZ2", "wild z 2", {0.4968322f, 0.5770133f}, {0.7915227f, 0.1116608f}},
};

class DiffusionFields : public testing::TestWithParam<FieldCase> {};

TEST_P(DiffusionFields, MoveTheGridsTextureCoordinates)
{
    EFX::DiffusionEffect effect;
    Core::refCast<Core::EnumVariable>(effect.findVariable("Type"))->setValueByName(GetParam().type);
    setVec2(effect, "Scale", 1.3f, 0.7f);
    effect.init();
    ASSERT_EQ(effect.getResolution(), 16);
    effect.updateTexCoords(1.0f);
    effect.updateTexCoords(2.0f); // every frame starts from the undisplaced grid again
    const Math::Vector2 a = effect.getTexCoord(4, 11), b = effect.getTexCoord(13, 2);
    EXPECT_NEAR(a.x, GetParam().at4x11.x, 1e-5f);
    EXPECT_NEAR(a.y, GetParam().at4x11.y, 1e-5f);
    EXPECT_NEAR(b.x, GetParam().at13x2.x, 1e-5f);
    EXPECT_NEAR(b.y, GetParam().at13x2.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Types, DiffusionFields, testing::ValuesIn(kFieldCases), caseName<FieldCase>);

TEST(Diffusion, OneQuadCircleCenterStaysFinite)
{
    EFX::DiffusionEffect effect;
    Core::refCast<Core::EnumVariable>(effect.findVariable("Type"))->setValueByName("circle center");
    setInt(effect, "Resolution", 1);
    effect.init();
    effect.updateTexCoords(0);
    ASSERT_EQ(effect.getGrid().size(), 4u);
    for (const Math::Vector2& p : effect.getGrid())
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Diffusion, ResolutionIsClampedAndInitRebuilds)
{
    struct Case {
        int32_t asked, resolution;
    };
    for (const Case& c :
         {Case{-3, 0}, Case{0, 0}, Case{1, 1}, Case{16, 16}, Case{256, 256}, Case{257, 256}, Case{5000, 256}}) {
        EFX::DiffusionEffect effect;
        setInt(effect, "Resolution", c.asked);
        effect.init();
        effect.init();
        EXPECT_EQ(effect.getResolution(), c.resolution) << c.asked;
        EXPECT_EQ(effect.getGrid().size(), c.resolution ? size_t(c.resolution + 1) * size_t(c.resolution + 1) : 0u);
        effect.updateTexCoords(1); // nothing to do without a grid
        effect.release();
        EXPECT_TRUE(effect.getGrid().empty());
    }
}

// --- creation rays and quads ------------------------------------------------------------

// Start, end and time of every element, whichever class planned them.
struct Path {
    Math::Vector2 start, end;
    float size, time, duration;
};

std::vector<Path> paths(const EFX::CreationRaysEffect& e)
{
    std::vector<Path> out;
    for (const auto& r : e.getRays())
        out.push_back({r.start, r.end, r.size, r.time, r.duration});
    return out;
}
std::vector<Path> paths(const EFX::CreationQuadsEffect& e)
{
    std::vector<Path> out;
    for (const auto& q : e.getQuads())
        out.push_back({q.start, q.end, q.size, q.time, q.duration});
    return out;
}

template <class E>
class CreationPlan : public ProceduralEffects {
protected:
    Core::Ref<E> effect = Core::Ref<E>(new E);
    void plan(float start, float end)
    {
        effect->setTimeInterval(EFX::TimeInterval(start, end));
        setString(*effect, "Texture", "picture");
        effect->init();
    }
};

using CreationClasses = testing::Types<EFX::CreationRaysEffect, EFX::CreationQuadsEffect>;
struct CreationName {
    template <class Effect>
    static std::string GetName(int) { return std::is_same_v<Effect, EFX::CreationRaysEffect> ? "Rays" : "Quads"; }
};
TYPED_TEST_SUITE(CreationPlan, CreationClasses, CreationName);

TYPED_TEST(CreationPlan, DefaultsPlanFiveASecondInEmissionOrder)
{
    this->plan(3, 13);
    const std::vector<Path> p = paths(*this->effect);
    ASSERT_EQ(p.size(), 50u);
    for (size_t k = 0; k < p.size(); ++k)
        EXPECT_NEAR(p[k].time, 3 + 0.2f * float(k), 1e-5f) << k;
    EXPECT_TRUE(this->effect->getTexture());
}

TYPED_TEST(CreationPlan, WithoutRandomnessEveryPathIsCentredOnThePosition)
{
    setFloat(*this->effect, "Randomness", 0);
    setVec2(*this->effect, "Position", 0.3f, 0.6f);
    setFloat(*this->effect, "Radius", 0.25f);
    setFloat(*this->effect, "Duration", 0.001f); // raised to the floor
    this->plan(0, 2);
    const std::vector<Path> p = paths(*this->effect);
    ASSERT_EQ(p.size(), 10u);
    for (const Path& e : p) {
        EXPECT_NEAR((e.start.x + e.end.x) / 2, 0.3f, 1e-6f);
        EXPECT_NEAR((e.start.y + e.end.y) / 2, 0.6f, 1e-6f);
        EXPECT_NEAR(e.start.distance(e.end), 0.25f, 1e-6f);
        EXPECT_FLOAT_EQ(e.size, 0.2f);
        EXPECT_FLOAT_EQ(e.duration, 0.01f);
    }
}

TYPED_TEST(CreationPlan, RandomnessOffsetsLieInTheLopsidedRange)
{
    const float r = 0.2f;
    setFloat(*this->effect, "Randomness", r);
    setVec2(*this->effect, "Position", 0.5f, 0.5f);
    this->plan(0, 200); // 1000 elements
    float low = 1, high = -1;
    for (const Path& e : paths(*this->effect))
        for (float offset : {(e.start.x + e.end.x) / 2 - 0.5f, (e.start.y + e.end.y) / 2 - 0.5f}) {
            EXPECT_GE(offset, -1.5f * r - 1e-6f);
            EXPECT_LT(offset, 0.5f * r + 1e-6f);
            low = std::min(low, offset);
            high = std::max(high, offset);
        }
    EXPECT_LT(low, -1.3f * r) << "the range reaches down to -1.5 r";
    EXPECT_GT(high, 0.3f * r);
}

TYPED_TEST(CreationPlan, CountsOutsideTheLimitsPlanNothingOrTheMost)
{
    struct Case {
        float start, end, frequency;
        size_t count;
    };
    for (const Case& c : {Case{0, 10, 0, 0}, Case{0, 10, -5, 0}, Case{5, 5, 5, 0}, Case{10, 0, 5, 0},
                          Case{0, 10, kNaN, 0}, Case{kNaN, 10, 5, 0}, Case{0, kInf, 5, 0}, Case{0, 10, 1e9f, 256}}) {
        setFloat(*this->effect, "Frequency", c.frequency);
        this->plan(c.start, c.end);
        EXPECT_EQ(paths(*this->effect).size(), c.count) << c.start << ".." << c.end << " at " << c.frequency;
    }
}

// --- knife explosion --------------------------------------------------------------------

struct CutLine {
    Math::Vector2 a, b;
};

// The cut lines init makes from the generator's state, drawn as init draws them.
std::vector<CutLine> replayCuts(uint32_t state, int knives)
{
    Math::setRandomState(state);
    std::vector<CutLine> lines;
    for (int i = 0; i < knives; ++i) {
        const float r1 = Math::random() - 0.5f, r2 = Math::random() - 0.5f;
        lines.push_back(i % 2 ? CutLine{{-0.6f, r1}, {0.6f, r2}} : CutLine{{r1, -0.6f}, {r2, 0.6f}});
    }
    return lines;
}

bool insideSquare(const Math::Vector2& p) { return std::fabs(p.x) < 0.5f && std::fabs(p.y) < 0.5f; }

// Where two lines meet, when they do.
bool meet(const CutLine& l, const CutLine& m, Math::Vector2& at)
{
    const Math::Vector2 d = l.b - l.a, e = m.b - m.a;
    const float det = d.x * e.y - d.y * e.x;
    if (det == 0)
        return false;
    const float s = ((m.a.x - l.a.x) * e.y - (m.a.y - l.a.y) * e.x) / det;
    at = l.a + d * s;
    return true;
}

bool crossesSquare(const CutLine& l)
{
    // Sample the line densely inside its span (it spans the square in its own direction).
    for (int k = 0; k <= 1000; ++k)
        if (insideSquare(l.a + (l.b - l.a) * (float(k) / 1000)))
            return true;
    return false;
}

// Faces of the square: 1, plus for each line through it 1 + the earlier such lines it meets inside.
size_t countFaces(const std::vector<CutLine>& lines)
{
    size_t faces = 1;
    std::vector<CutLine> through;
    for (const CutLine& l : lines) {
        if (!crossesSquare(l))
            continue;
        ++faces;
        for (const CutLine& m : through) {
            Math::Vector2 at;
            if (meet(l, m, at) && insideSquare(at))
                ++faces;
        }
        through.push_back(l);
    }
    return faces;
}

double signedArea(const std::vector<EFX::KnifeExplosionEffect::Vertex>& v)
{
    double area = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Math::Vector3 &p = v[i].position, &q = v[(i + 1) % v.size()].position;
        area += double(p.x) * q.y - double(q.x) * p.y;
    }
    return area / 2;
}

bool convex(const std::vector<EFX::KnifeExplosionEffect::Vertex>& v)
{
    int sign = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Math::Vector3 &a = v[i].position, &b = v[(i + 1) % v.size()].position, &c = v[(i + 2) % v.size()].position;
        const double turn = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        if (std::fabs(turn) < 1e-9)
            continue;
        const int s = turn > 0 ? 1 : -1;
        if (sign && s != sign)
            return false;
        sign = s;
    }
    return true;
}

class KnifeCuts : public ProceduralEffects, public testing::WithParamInterface<uint32_t> {};

TEST_P(KnifeCuts, MakeTheFacesOfTheCutLinesAndTileTheSquare)
{
    for (int knives : {1, 2, 8, 20, 64}) {
        EFX::KnifeExplosionEffect effect;
        setString(effect, "Texture", "picture");
        setInt(effect, "Knives", knives);
        Math::setRandomState(GetParam());
        effect.init();
        const auto& shards = effect.getShards();
        EXPECT_EQ(shards.size(), countFaces(replayCuts(GetParam(), knives))) << knives << " knives";
        double area = 0;
        for (const auto& shard : shards) {
            ASSERT_GE(shard.vertices.size(), 3u);
            EXPECT_TRUE(convex(shard.vertices));
            area += std::fabs(signedArea(shard.vertices));
            for (const auto& v : shard.vertices) {
                EXPECT_FLOAT_EQ(v.position.z, -5.0f);
                EXPECT_NEAR(v.texCoord.x, v.position.x + 0.5f, 1e-5f);
                EXPECT_NEAR(v.texCoord.y, v.position.y + 0.5f, 1e-5f);
            }
            EXPECT_NEAR(shard.direction.length(), 1.0f, 1e-5f);
        }
        EXPECT_NEAR(area, 1.0, 1e-5) << knives << " knives";
    }
}

INSTANTIATE_TEST_SUITE_P(States, KnifeCuts, testing::Values(1u, 12345u, 0xdeadbeefu, 777777u),
                         [](const testing::TestParamInfo<uint32_t>& c) { return "Seed" + std::to_string(c.param); });

TEST_F(ProceduralEffects, KnivesOutsideTheLimitsCutNothingOrTheMost)
{
    struct Case {
        int32_t asked, replayed;
    };
    for (const Case& c : {Case{-4, 0}, Case{0, 0}, Case{65, 64}, Case{500, 64}}) {
        EFX::KnifeExplosionEffect effect;
        setString(effect, "Texture", "picture");
        setInt(effect, "Knives", c.asked);
        Math::setRandomState(99);
        effect.init();
        EXPECT_EQ(effect.getShards().size(), countFaces(replayCuts(99, c.replayed))) << c.asked;
    }
}

TEST_F(ProceduralEffects, SixtyFourKnivesMakeEveryCut)
{
    // From state 1 the lines cut the square into 117 faces after 32 cuts and 460 after 64.
    for (const auto& [knives, faces] : {std::pair{32, size_t(117)}, {64, size_t(460)}}) {
        EFX::KnifeExplosionEffect effect;
        setString(effect, "Texture", "picture");
        setInt(effect, "Knives", knives);
        Math::setRandomState(1);
        effect.init();
        EXPECT_EQ(effect.getShards().size(), faces) << knives << " knives";
    }
}

TEST_F(ProceduralEffects, ACutThroughAVertexPutsItInBothPartsAndAddsNone)
{
    EFX::KnifeExplosionEffect effect;
    setString(effect, "Texture", "picture");
    setInt(effect, "Knives", 0);
    effect.init();
    ASSERT_EQ(effect.getShards().size(), 1u);
    // The diagonal through (0.5, 0.5) and (-0.5, -0.5), standing on the square.
    effect.cutShards(Math::Plane(Math::Vector3(-0.5f, -0.5f, -5), Math::Vector3(0.5f, 0.5f, -5),
                                 Math::Vector3(0, 0, -10)));
    ASSERT_EQ(effect.getShards().size(), 2u);
    for (const auto& shard : effect.getShards()) {
        ASSERT_EQ(shard.vertices.size(), 3u);
        int corners = 0;
        for (const auto& v : shard.vertices)
            corners += std::fabs(v.position.x) == 0.5f && v.position.x == v.position.y;
        EXPECT_EQ(corners, 2) << "both ends of the diagonal, once each";
        EXPECT_NEAR(std::fabs(signedArea(shard.vertices)), 0.5, 1e-6);
    }
    // A plane that misses the square replaces the shards by copies.
    effect.cutShards(Math::Plane(Math::Vector3(2, 0, -5), Math::Vector3(2, 1, -5), Math::Vector3(2, 0, -10)));
    EXPECT_EQ(effect.getShards().size(), 2u);
}

TEST_F(ProceduralEffects, KnifeWithoutATextureHasNoShards)
{
    EFX::KnifeExplosionEffect effect;
    effect.init();
    EXPECT_TRUE(effect.getShards().empty());
    setString(effect, "Texture", "unknown");
    effect.init();
    EXPECT_TRUE(effect.getShards().empty());
}

// --- tunnel -----------------------------------------------------------------------------

TEST_F(ProceduralEffects, TunnelMeshIsClosedRingsOfColumns)
{
    EFX::TunnelEffect tunnel;
    setString(tunnel, "Texture", "picture");
    setInt(tunnel, "Rows", 3);
    setInt(tunnel, "Cols", 5);
    setFloat(tunnel, "Length", 30);
    tunnel.init();
    const auto& v = tunnel.getVertices();
    const auto& idx = tunnel.getIndices();
    ASSERT_EQ(v.size(), 15u);
    ASSERT_EQ(idx.size(), 2u * 5 * 4);
    EXPECT_FLOAT_EQ(v[7].position.z, 10.0f); // ring 1 of 3 over 30
    EXPECT_FLOAT_EQ(v[7].color.w, 1 - 1.0f / 3);
    EXPECT_FLOAT_EQ(v[7].texCoord.x, 2.0f / 5);
    EXPECT_FLOAT_EQ(v[7].texCoord.y, 1.0f / 3 + 0.5f);
    // The band's last quad closes it on column 0.
    const std::vector<uint32_t> lastQuad(idx.begin() + 16, idx.begin() + 20);
    EXPECT_EQ(lastQuad, (std::vector<uint32_t>{4, 9, 5, 0}));
}

TEST_F(ProceduralEffects, TunnelSizesOutsideTheLimits)
{
    struct Case {
        int32_t rows, cols;
        float length;
        size_t vertices, indices;
    };
    for (const Case& c : {Case{0, 8, 100, 0, 0}, Case{8, -2, 100, 0, 0}, Case{1, 8, 100, 8, 0},
                          Case{2, 5000, 100, 512, 1024}, Case{3, 3, 0, 0, 0}, Case{3, 3, -5, 0, 0},
                          Case{3, 3, kNaN, 0, 0}, Case{3, 3, kInf, 0, 0}}) {
        EFX::TunnelEffect tunnel;
        setString(tunnel, "Texture", "picture");
        setInt(tunnel, "Rows", c.rows);
        setInt(tunnel, "Cols", c.cols);
        setFloat(tunnel, "Length", c.length);
        tunnel.init();
        EXPECT_EQ(tunnel.getVertices().size(), c.vertices) << c.rows << " x " << c.cols << ", " << c.length;
        EXPECT_EQ(tunnel.getIndices().size(), c.indices) << c.rows << " x " << c.cols << ", " << c.length;
        tunnel.update(1);
    }
}

TEST_F(ProceduralEffects, TunnelUpdateWalksTheMeshInitBuilt)
{
    EFX::TunnelEffect tunnel;
    setString(tunnel, "Texture", "picture");
    setInt(tunnel, "Rows", 4);
    setInt(tunnel, "Cols", 4);
    tunnel.init();
    // Rows and Cols that grow with time would make a later walk run past the vertices.
    for (const char* key : {"Rows", "Cols"})
        Core::refCast<Core::IntegerVariable>(tunnel.findVariable(key))->setFunction(Core::Ref<Core::Function>(new GrowingFunction(100)));
    tunnel.update(5);
    EXPECT_EQ(tunnel.getVertices().size(), 16u);
    EXPECT_EQ(tunnel.getRows(), 4);
}

TEST_F(ProceduralEffects, TunnelWithoutAmplitudesKeepsEveryRingOnItsCircle)
{
    EFX::TunnelEffect tunnel;
    setString(tunnel, "Texture", "picture");
    setInt(tunnel, "Rows", 6);
    setInt(tunnel, "Cols", 8);
    setFloat(tunnel, "Linear Amplitude", 0);
    setFloat(tunnel, "Circular Amplitude", 0);
    setFloat(tunnel, "Param 3", 0);
    tunnel.init();
    tunnel.update(0);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 8; ++i) {
            const auto& v = tunnel.getVertices()[size_t(j * 8 + i)];
            // At time 0 ring j is turned by 2 pi + 4 pi j / rows on top of its column's angle.
            const double angle = 2 * M_PI * i / 8 + 2 * M_PI + 4 * M_PI * j / 6;
            EXPECT_NEAR(v.position.x, 10 * std::cos(angle), 1e-4) << i << ", " << j;
            EXPECT_NEAR(v.position.y, 10 * std::sin(angle), 1e-4) << i << ", " << j;
            EXPECT_NEAR(v.normal.length(), 1.0f, 1e-5f);
        }
    EXPECT_FLOAT_EQ(tunnel.getVertices()[0].texCoord.y, 0.5f);
}

// --- every class: a repeated init ---------------------------------------------------------

// Everything an init builds, as text.
std::string built(EFX::Effect& effect)
{
    std::ostringstream out;
    if (auto* d = dynamic_cast<EFX::DiffusionEffect*>(&effect))
        out << d->getResolution() << ' ' << d->getGrid().size();
    if (auto* r = dynamic_cast<EFX::CreationRaysEffect*>(&effect))
        for (const Path& p : paths(*r))
            out << p.start.x << ',' << p.start.y << ',' << p.end.x << ',' << p.end.y << ',' << p.time << ';';
    if (auto* q = dynamic_cast<EFX::CreationQuadsEffect*>(&effect))
        for (const Path& p : paths(*q))
            out << p.start.x << ',' << p.start.y << ',' << p.end.x << ',' << p.end.y << ',' << p.time << ';';
    if (auto* k = dynamic_cast<EFX::KnifeExplosionEffect*>(&effect))
        for (const auto& shard : k->getShards()) {
            out << shard.centre.x << ',' << shard.direction.y << ',' << shard.spin.z << ':';
            for (const auto& v : shard.vertices)
                out << v.position.x << ',' << v.position.y << ' ';
        }
    if (auto* t = dynamic_cast<EFX::TunnelEffect*>(&effect))
        out << t->getVertices().size() << ' ' << t->getIndices().size();
    if (auto* b = dynamic_cast<EFX::BlocksEffect*>(&effect))
        for (const auto& block : b->getBlocks())
            out << block.centre.x << ',' << block.centre.y << ',' << block.distance << ',' << block.angle << ';';
    if (auto* d = dynamic_cast<EFX::DistortEffect*>(&effect))
        out << d->getRows() << ' ' << d->getCols() << ' ' << d->getTexCoords().size();
    if (auto* x = dynamic_cast<EFX::BitmapExplosionEffect*>(&effect))
        for (const auto& particle : x->getParticles())
            out << particle.base.x << ',' << particle.velocity.x << ',' << particle.velocity.y << ';';
    if (auto* d = dynamic_cast<EFX::DeformerEffect*>(&effect)) {
        out << d->getGrid().size() << ' ';
        for (const auto& deformation : d->getDeformations())
            out << deformation.start << ',' << deformation.duration << ',' << deformation.offsetCount() << ';';
    }
    if (auto* t = dynamic_cast<EFX::TentacleEffect*>(&effect))
        for (auto* joint = t->getFirstJoint(); joint; joint = joint->next)
            out << joint->position.x << ',' << joint->position.y << ',' << joint->width << ';';
    return out.str();
}

struct ClassCase {
    const char* name;
    Core::Ref<EFX::Effect> (*make)();
    friend void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }
};

const ClassCase kClasses[] = {
    {"diffusion", makeEffect<EFX::DiffusionEffect>},
    {"creationRays", makeEffect<EFX::CreationRaysEffect>},
    {"creationQuads", makeEffect<EFX::CreationQuadsEffect>},
    {"knifeExplosion", makeEffect<EFX::KnifeExplosionEffect>},
    {"tunnel", makeEffect<EFX::TunnelEffect>},
    {"blocks", makeEffect<EFX::BlocksEffect>},
    {"distort", makeEffect<EFX::DistortEffect>},
    {"bitmapExplosion", makeEffect<EFX::BitmapExplosionEffect>},
    {"deformer", makeEffect<EFX::DeformerEffect>},
    {"tentacle", makeEffect<EFX::TentacleEffect>},
};

class RepeatedInit : public ProceduralEffects, public testing::WithParamInterface<ClassCase> {};

TEST_P(RepeatedInit, LeavesWhatOneInitLeaves)
{
    Core::Ref<EFX::Effect> twice = GetParam().make(), once = GetParam().make();
    for (EFX::Effect* e : {twice.get(), once.get()}) {
        e->setTimeInterval(EFX::TimeInterval(0, 4));
        setString(*e, "Texture", "picture");
        e->init(); // the setter's notify already ran release and init once; start afresh
    }
    Math::setRandomState(4242);
    twice->init();
    const uint32_t afterOne = Math::getRandomState();
    twice->init();
    Math::setRandomState(afterOne);
    once->init();
    EXPECT_FALSE(built(*once).empty());
    EXPECT_EQ(built(*twice), built(*once));
    // Without a renderer (and here without a GL context) a frame does nothing.
    twice->update(1);
    twice->render(nullptr, 1);
}

INSTANTIATE_TEST_SUITE_P(Classes, RepeatedInit, testing::ValuesIn(kClasses), caseName<ClassCase>);

} // namespace
