// The procedural effects drawn for real, as the player draws them: a texture whose texel
// (s, t) holds red s and green t turns pixels back into texture coordinates, so each test
// reads where the effect put which part of its texture. Then the state every effect leaves
// and the inputs that must draw nothing.
#include "EFX/FrameState.h"
#include "EFX/ProceduralGLTest.h"

#include "Core/variables/EnumVariable.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/procedural/CreationQuadsEffect.h"
#include "EFX/procedural/CreationRaysEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/procedural/KnifeExplosionEffect.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/draw/ScreenSpace.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/procedural/TunnelEffect.h"
#include "Math/Random.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <tuple>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ProceduralTest;

// The mode is given by its display name, such as "src over" or "additive", not by index. Callers
// that need the mode in what init builds set it first and then call init.
void setMode(EFX::Effect& effect, const char* mode)
{
    Core::refCast<Core::EnumVariable>(effect.findVariable("DrawMode"))->setValueByName(mode);
}

// Red and green of a pixel equal (x, y) within one step, modulo `period` (a repeating texture).
::testing::AssertionResult showsTexel(const RGBA& pixel, int x, int y, int period = 256)
{
    // Distance is measured around the period, so values on both sides of the wrap count as
    // neighbours: 255 and 0 give d = 255, and min(255, 256 - 255) = 1 passes.
    const auto close = [period](int a, int b) {
        const int d = std::abs(a - b) % period;
        return std::min(d, period - d) <= 1;
    };
    // Blue and alpha are left out, because only red and green carry the texel's position.
    if (close(pixel[0], x) && close(pixel[1], y))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ") for texel (" << x
                                         << ", " << y << ")";
}

// --- diffusion --------------------------------------------------------------------------

using DiffusionPixels = ProceduralGLTest;

// With type "(none)" the grid must not displace anything, so the quad has to match the texture
// pixel for pixel, without tolerance.
TEST_F(DiffusionPixels, NoneReproducesTheTextureExactly)
{
    addCoordinateTexture("coordinates", 64, 48); // a texel is 10 x 10 pixels
    EFX::DiffusionEffect effect;
    setString(effect, "Texture", "coordinates");
    effect.init();
    effect.render(&renderer(), 1);
    const Frame frame = Frame::read();
    // Mismatches are counted and checked once, so a shifted picture gives one failure instead of
    // one for each of the 640 x 480 pixels.
    size_t wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += frame.at(x, y)[0] != x / 10 || frame.at(x, y)[1] != y / 10;
    EXPECT_EQ(wrong, 0u);
}

// Ties the drawn picture to the coordinates the effect reports. The formulas behind those
// coordinates are checked by the diffusion tests that run without a window.
TEST_F(DiffusionPixels, EachGridPointShowsTheTexelOfItsCoordinate)
{
    addCoordinateTexture("coordinates", 256, 256);
    for (const char* type : {"top left", "spiral center", "circle center"}) {
        // All types draw into the same frame, so the picture of the type before has to go first.
        clear();
        EFX::DiffusionEffect effect;
        setString(effect, "Texture", "coordinates");
        Core::refCast<Core::EnumVariable>(effect.findVariable("Type"))->setValueByName(type);
        setVec2(effect, "Scale", 1.3f, 0.7f);
        effect.init();
        effect.render(&renderer(), 1);
        const Frame frame = Frame::read();
        int checked = 0;
        // The 16 x 16 grid has its points 40 x 30 pixels apart. Points 0 and 16 are left out: they
        // lie on the border, and 16 * 40 = 640 is already past the last pixel.
        for (int i = 1; i < 16; ++i)
            for (int j = 1; j < 16; ++j) {
                // Read after render, so the comparison uses the grid as that frame left it.
                const Math::Vector2 uv = effect.getTexCoord(i, j);
                // Displaced coordinates may leave 0..1, where the texture repeats. Subtracting the
                // floor folds them back: -0.25 becomes 0.75, which is texel 192.
                const float s = (uv.x - std::floor(uv.x)) * 256, t = (uv.y - std::floor(uv.y)) * 256;
                if (s < 2 || s > 254 || t < 2 || t > 254)
                    continue; // on the texture's seam the neighbouring pixel wraps around
                // The pixel's centre lies half a pixel from the grid point. On an undisplaced grid
                // that is about 0.2 to 0.27 of a texel, which the one-step tolerance of showsTexel
                // absorbs.
                EXPECT_TRUE(showsTexel(frame.at(i * 40, j * 30), int(s), int(t))) << type << " at " << i << ", " << j;
                ++checked;
            }
        // Guards against a test that passes by skipping: of the 15 x 15 = 225 points, more than
        // 100 must survive the seam check.
        EXPECT_GT(checked, 100) << type;
    }
}

TEST_F(DiffusionPixels, DebugGridOutlinesTheGridAndLeavesPolygonsFilled)
{
    EFX::DiffusionEffect effect;
    setInt(effect, "Resolution", 4);
    effect.init();
    // The debug grid is drawn here without a render before it, so the coordinates are computed
    // explicitly.
    effect.updateTexCoords(0);
    effect.drawDebugGrid();
    // GL returns two values for this query, the front and the back mode, so the array needs both
    // elements.
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(mode[1], GL_FILL);
    const Frame frame = Frame::read();
    const auto white = [&](int x, int y) { return frame.at(x, y)[0] > 200 && frame.at(x, y)[2] > 200; };
    // Four columns over 640 pixels put the first inner line at x = 160, exactly between two
    // pixels, so rasterisation may light either 159 or 160. Row 100 stays clear of the horizontal
    // line at 120.
    EXPECT_TRUE(white(159, 100) || white(160, 100)) << "the outline between the first two columns";
    EXPECT_FALSE(white(80, 100)) << "inside a cell";
}

// --- creation rays and quads --------------------------------------------------------------

// One element (Randomness 0) emitted at 0 and living one second, in a one-colour texture.
template <class E>
Core::Ref<E> oneElement(const char* mode)
{
    addTexture("orange", 4, 4, [](int, int) { return RGBA{200, 120, 40, 255}; });
    Core::Ref<E> effect(new E);
    effect->setTimeInterval(EFX::TimeInterval(0, 2));
    setString(*effect, "Texture", "orange");
    // 0.5 per second over the two-second interval plans exactly one element, emitted at the
    // interval's start. Callers read element 0 without checking the count, so interval and
    // frequency must be changed together.
    setFloat(*effect, "Frequency", 0.5f);
    setFloat(*effect, "Randomness", 0);
    setFloat(*effect, "Duration", 1);
    setFloat(*effect, "Size", 0.1f);
    setMode(*effect, mode);
    // Planning happens in init, so it runs after all the parameters the plan depends on.
    effect->init();
    return effect;
}

template <class E>
class CreationPixels : public ProceduralGLTest {};

using CreationClasses = testing::Types<EFX::CreationRaysEffect, EFX::CreationQuadsEffect>;
// Gives the typed tests readable suffixes in place of the numeric index, which is why the argument
// is ignored.
struct CreationName {
    template <class Effect>
    static std::string GetName(int) { return std::is_same_v<Effect, EFX::CreationRaysEffect> ? "Rays" : "Quads"; }
};
TYPED_TEST_SUITE(CreationPixels, CreationClasses, CreationName);

// Halfway through its one-second life the element is halfway along its path. With Randomness 0
// that is the Position, here left at its default in the middle of the view. The texture's (200,
// 120, 40) must appear at half strength, (100, 60, 20).
TYPED_TEST(CreationPixels, MidLifeTheElementIsHalfFadedAtItsPosition)
{
    Core::Ref<TypeParam> effect = oneElement<TypeParam>("src");
    // The discarded branch is not instantiated, and the width matters for rays alone: a thicker
    // line makes sure the sampled pixel is covered.
    if constexpr (std::is_same_v<TypeParam, EFX::CreationRaysEffect>)
        setFloat(*effect, "LineSize", 3);
    effect->render(&this->renderer(), 0.5f);
    const RGBA p = Frame::read().at(320, 240);
    EXPECT_NEAR(p[0], 100, 3);
    EXPECT_NEAR(p[1], 60, 3);
    EXPECT_NEAR(p[2], 20, 3);
}

// The lifetime is closed at both ends: times 0 and 1 must draw, while a millisecond before or
// after must not. The sampled pixel is the path's start or end, where the element stands at that
// moment.
TYPED_TEST(CreationPixels, DrawnFromItsEmissionToItsEndAndNotOutside)
{
    Core::Ref<TypeParam> effect = oneElement<TypeParam>("src over"); // alpha 0 at the end still adds colour
    if constexpr (std::is_same_v<TypeParam, EFX::CreationRaysEffect>)
        setFloat(*effect, "LineSize", 3);
    Math::Vector2 start, end;
    // A compile-time choice, so neither class needs the other's accessor. The comma keeps both
    // assignments in one unbraced statement.
    if constexpr (std::is_same_v<TypeParam, EFX::CreationRaysEffect>)
        start = effect->getRays()[0].start, end = effect->getRays()[0].end;
    else
        start = effect->getQuads()[0].start, end = effect->getQuads()[0].end;
    const struct {
        float time;
        Math::Vector2 at;
        bool drawn;
    } cases[] = {{0, start, true}, {1, end, true}, {-1e-3f, start, false}, {1.001f, end, false}};
    for (const auto& c : cases) {
        this->clear();
        effect->render(&this->renderer(), c.time);
        // Path points are fractions of the view, so they are scaled to pixels: (0.5, 0.5) becomes
        // (320, 240).
        const RGBA p = Frame::read().at(int(c.at.x * kWidth), int(c.at.y * kHeight));
        // The texture's red is 200 and the cleared frame's is far below 150, so the threshold
        // separates drawn from not drawn without depending on exact blending.
        EXPECT_EQ(p[0] > 150, c.drawn) << "at " << c.time << " s: red " << int(p[0]);
    }
}

// glLineWidth raises GL_INVALID_VALUE for widths of zero or less, hence the error check beside the
// pixel count. Time 0.5 is mid-life, so a positive width would show. No clear is needed between
// passes, since each must leave the frame unlit.
TEST_F(ProceduralGLTest, RaysWithoutAPositiveLineSizeDrawNothing)
{
    for (float width : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Core::Ref<EFX::CreationRaysEffect> rays = oneElement<EFX::CreationRaysEffect>("src over");
        setFloat(*rays, "LineSize", width);
        rays->render(&renderer(), 0.5f);
        EXPECT_EQ(Frame::read().countLit(), 0u) << width;
        EXPECT_EQ(glError(), unsigned(GL_NO_ERROR)) << width;
    }
}

// --- knife explosion ----------------------------------------------------------------------

class KnifePixels : public ProceduralGLTest {
protected:
    void SetUp() override
    {
        ProceduralGLTest::SetUp();
        // 50 x 40 texels: 12.8 x 12 pixels each, so texel edges fall between pixel centres
        // in x; every texel differs from its neighbours. Kept below 128 so doubling shows.
        addTexture("picture", 50, 40, [](int x, int y) {
            // The largest values are red 49 * 2 + 10 = 108, green 39 * 3 + 5 = 122 and blue 99.
            // Twice 122 is 244, still below 255, so a pixel drawn twice additively shows as
            // doubled and is not hidden by clamping.
            return RGBA{uint8_t(x * 2 + 10), uint8_t(y * 3 + 5), uint8_t((x * 7 + y * 13) % 100), 255};
        });
    }

    // The bare textured quad over the view.
    Frame reference()
    {
        // Draws the expected picture without the knife effect, and clears again afterwards so that
        // the caller starts from an empty frame.
        clear();
        // The scope object needs a name: an unnamed temporary would be destroyed at the semicolon,
        // before the quad is drawn.
        const EFX::OrthoScope view(0, 1, 1, 0);
        renderer().bindTexture(0, Rend::TextureLibrary::instance().findTexture("picture"));
        EFX::setPlainTextureEnvironment();
        EFX::drawTexturedRect(0, 0, 1, 1);
        renderer().unbindTexture(0);
        const Frame frame = Frame::read();
        clear();
        return frame;
    }

    Core::Ref<EFX::KnifeExplosionEffect> knife(uint32_t state, float randomness)
    {
        Core::Ref<EFX::KnifeExplosionEffect> effect(new EFX::KnifeExplosionEffect);
        setString(*effect, "Texture", "picture");
        setFloat(*effect, "Randomness", randomness);
        setInt(*effect, "Knives", 12);
        // Seeding comes after the setters, because a parameter's notify can run init, which would
        // draw from the generator. Placed here, the cuts of the following init depend on the state
        // alone.
        Math::setRandomState(state);
        effect->init();
        return effect;
    }
};

// At time 0 the shards must fit together again whatever their randomness and gravity. A gap would
// leave black pixels, and in additive mode an overlap would show doubled values. Outlines are
// switched off because they would cover the texture.
TEST_F(KnifePixels, UnexplodedShardsFormTheTexturedSquare)
{
    const Frame expected = reference();
    for (const char* mode : {"src over", "additive"})
        for (const auto& [state, randomness, gravity] :
             {std::make_tuple(1u, 0.0f, 0.0f), std::make_tuple(777u, 0.3f, 2.0f), std::make_tuple(31337u, 1.0f, -1.0f)}) {
            Core::Ref<EFX::KnifeExplosionEffect> effect = knife(state, randomness);
            setFloat(*effect, "Gravity", gravity);
            setFloat(*effect, "Outline", 0);
            setMode(*effect, mode);
            // This init continues from where the generator now stands, so its cuts differ from
            // those knife() made, but they still follow from the state.
            effect->init();
            // With too few pieces the picture would match almost regardless of how shards are
            // placed.
            ASSERT_GT(effect->getShards().size(), 4u);
            clear();
            effect->render(&renderer(), 0);
            // 0.999 of 307200 pixels leaves room for about 307 that differ, as can happen along
            // the cut edges.
            EXPECT_GE(Frame::read().fractionEqual(expected), 0.999) << mode << ", state " << state;
        }
}

// The counterpart of the previous test: also at time 0, but a large Explode must carry all shards
// out of the view, leaving no lit pixel.
TEST_F(KnifePixels, ExplodedFarTheShardsLeaveTheView)
{
    Core::Ref<EFX::KnifeExplosionEffect> effect = knife(5, 0.1f);
    setFloat(*effect, "Explode", 20);
    effect->render(&renderer(), 0);
    EXPECT_EQ(Frame::read().countLit(), 0u);
}

// The limit itself, 0.5, belongs to the widths that are not drawn. NaN compares false with
// everything, so it counts as no outline under a guard such as outline > 0.5, but would slip past
// an early exit on outline <= 0.5.
TEST_F(KnifePixels, OutlinesNoWiderThanHalfAPixelAreNotDrawn)
{
    const Frame expected = reference();
    Core::Ref<EFX::KnifeExplosionEffect> effect = knife(5, 0.1f);
    for (float outline : {0.0f, -3.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        clear();
        setFloat(*effect, "Outline", outline);
        effect->render(&renderer(), 0);
        EXPECT_EQ(glError(), unsigned(GL_NO_ERROR)) << outline;
        EXPECT_GE(Frame::read().fractionEqual(expected), 0.999) << "no outline at " << outline;
    }
}

// --- tunnel -------------------------------------------------------------------------------

// Powers of two, so the texture is not resampled; enough rings that the twist between two
// of them stays below a column's width and no band hides the next.
constexpr int kCols = 16, kRows = 64;
constexpr float kLength = 100;

// Where the tunnel's view puts a point: gluPerspective(45, 4/3, 0.1, 1.1 L) after
// gluLookAt(eye (px, py, pz) towards +z, y up) and a turn by `degrees` about y.
bool project(const Math::Vector3& p, const Math::Vector3& eye, float degrees, float& windowX, float& rowFromTop)
{
    // Repeats the view transform in plain arithmetic, independent of the GL matrices. For the
    // point (10, 0, 50), eye at the origin and no turn: xe = -10, ndcX is about -0.36, and windowX
    // is about 204, left of the middle.
    const double a = degrees * M_PI / 180;
    const double x = p.x * std::cos(a) + p.z * std::sin(a), y = p.y, z = -p.x * std::sin(a) + p.z * std::cos(a);
    // Looking along +z with y up, the eye's x axis points to world -x.
    const double xe = -(x - eye.x), ye = y - eye.y, ze = -(z - eye.z);
    // Points behind the eye or closer than 1 are refused before the division, which would mirror
    // them or blow up. The two outputs are then left untouched.
    if (-ze < 1)
        return false;
    // Cotangent of half the 45 degree field of view, about 2.414.
    const double f = 1 / std::tan(22.5 * M_PI / 180);
    const double ndcX = f / (4.0 / 3.0) * xe / -ze, ndcY = f * ye / -ze;
    windowX = float((ndcX + 1) / 2 * kWidth);
    rowFromTop = float(kHeight - (ndcY + 1) / 2 * kHeight);
    // The three-pixel margin keeps samples away from the window's edge, so the truncated pixel
    // index is always valid.
    return windowX > 3 && windowX < kWidth - 3 && rowFromTop > 3 && rowFromTop < kHeight - 3;
}

// Builds a tunnel whose vertex (i, j) should show exactly texel (i, j). The tests can then compute
// position and colour from the two indices.
class TunnelPixels : public ProceduralGLTest {
protected:
    void SetUp() override
    {
        ProceduralGLTest::SetUp();
        // Texel (i, j) of the cols x rows texture: red and green name the column and ring.
        addTexture("grid", kCols, kRows, [](int i, int j) { return RGBA{uint8_t(8 + 16 * i), uint8_t(4 * j), 0, 255}; });
        tunnel = new EFX::TunnelEffect;
        setString(*tunnel, "Texture", "grid");
        setInt(*tunnel, "Rows", kRows);
        setInt(*tunnel, "Cols", kCols);
        setFloat(*tunnel, "Length", kLength);
        // Without the two amplitudes each ring stays a circle of radius 10 around the axis, which
        // the angle formula in the vertex test relies on.
        setFloat(*tunnel, "Linear Amplitude", 0);
        setFloat(*tunnel, "Circular Amplitude", 0);
        // Vertex coordinates fall on texel borders, where rounding could pick either neighbour.
        // Half a texel moves them to the centres, (i + 0.5) / 16 and (j + 0.5) / 64. The extra
        // -0.5 in "Param 6" cancels the half by which the ring coordinate is offset.
        setFloat(*tunnel, "Param 5", 0.5f / kCols);
        setFloat(*tunnel, "Param 6", 0.5f / kRows - 0.5f);
        tunnel->init();
    }

    Core::Ref<EFX::TunnelEffect> tunnel;
};

// First checks all vertex positions against the closed formula, then looks up the first six
// visible ones in the drawn frame. The second case adds a later time, a turned view and another
// phase, so that each of these takes part.
TEST_F(TunnelPixels, EachVertexShowsItsTexel)
{
    struct Case {
        float time, rotation, param3;
    };
    for (const Case& c : {Case{0, 0, 0.5f}, Case{3, 20, 0.25f}}) {
        clear();
        setFloat(*tunnel, "Rotation", c.rotation);
        setFloat(*tunnel, "Param 3", c.param3);
        tunnel->init(); // "Param 3" rebuilt it through its notify; init again is harmless
        tunnel->update(c.time);
        tunnel->render(&renderer(), c.time);
        const Frame frame = Frame::read();
        // The swing is a full turn scaled by the squared cosine of t / 8: 2 pi at time 0, and
        // about 0.866 of that, 5.44 radians, at time 3.
        const float twist0 = float(std::pow(std::cos(c.time * 0.125), 2) * 2 * M_PI);
        int checked = 0;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i) {
                const Math::Vector3& p = tunnel->getVertices()[size_t(j * kCols + i)].position;
                // On its ring's circle, turned by the column, the phase, the swing and two turns over the length.
                const double angle = (c.param3 + double(i) / kCols) * 2 * M_PI + twist0 + 4 * M_PI * j / kRows;
                EXPECT_NEAR(p.x, 10 * std::cos(angle), 1e-3);
                EXPECT_NEAR(p.y, 10 * std::sin(angle), 1e-3);
                float x = 0, y = 0;
                // Rings are walked from the near end. The nearest lie outside the window: with no
                // turn, a vertex straight above the axis needs 2.414 * 10 / z < 1, so z above 24.
                // After six hits the loop goes on for the position checks alone.
                if (checked == 6 || !project(p, {0, 0, 0}, c.rotation, x, y))
                    continue;
                const RGBA pixel = frame.at(int(x), int(y));
                // A tolerance of 1 still identifies the texel, since neighbouring columns differ
                // by 16 in red and neighbouring rings by 4 in green.
                EXPECT_NEAR(pixel[0], 8 + 16 * i, 1) << "vertex " << i << ", " << j << " at t " << c.time;
                EXPECT_NEAR(pixel[1], 4 * j, 1) << "vertex " << i << ", " << j << " at t " << c.time;
                ++checked;
            }
        // Demands that six vertices were really compared, so a projection that rejects everything
        // cannot pass.
        EXPECT_EQ(checked, 6) << "at t " << c.time;
    }
}

// Each quad takes four indices, and its last two belong to the next column. For ring 0 the last
// quad starts at index 60, so entries 62 and 63 must be 16 and 0, not 32 and 16 as plain counting
// on would give.
TEST_F(TunnelPixels, TheLastColumnsQuadsCloseOnColumnZero)
{
    const std::vector<uint32_t>& idx = tunnel->getIndices();
    for (int ring = 0; ring + 1 < kRows; ++ring) {
        const size_t quad = size_t(ring * kCols + kCols - 1) * 4;
        EXPECT_EQ(idx[quad + 2], uint32_t((ring + 1) * kCols));
        EXPECT_EQ(idx[quad + 3], uint32_t(ring * kCols));
    }
}

TEST_F(TunnelPixels, DepthTestedUnlessAdditive)
{
    // Clearing depth to 0, the near end, makes every later fragment fail the test, so a lit pixel
    // would prove that depth testing was off.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    tunnel->update(1);
    tunnel->render(&renderer(), 1);
    EXPECT_EQ(Frame::read().countLit(), 0u) << "every fragment lies behind the cleared depth";

    setMode(*tunnel, "additive");
    tunnel->init();
    tunnel->update(1);
    glDisable(GL_DEPTH_TEST);
    tunnel->render(&renderer(), 1);
    // The depth buffer still holds 0 and the first render lit nothing, so these pixels come from
    // the additive pass alone, drawn without depth testing.
    EXPECT_GT(Frame::read().countLit(), size_t(kWidth * kHeight / 4));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "additive leaves the depth test alone";
}

// --- every class: the state left behind, and inputs that draw nothing ---------------------

using Settings = std::vector<std::pair<const char*, float>>;

// The table fills this by position, so the order of the fields matters, and a row that sets a late
// field must spell out all those before it.
struct EffectCase {
    const char* name;
    Core::Ref<EFX::Effect> (*make)();
    Settings settings; // float parameters
    const char* texture = "picture";
    float timeSec = 1;
    // Whether at least one pixel must be lit. It also decides which state checks apply and whether
    // the culling test runs.
    bool draws = true;
    // Leaves face culling to the frame, so with culling on and clockwise front faces its
    // counter-clockwise faces are culled: nothing is drawn. The others turn culling off.
    bool culledWhenClockwise = false;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Found by the test framework through argument lookup, so a failing case is printed by its name
// and not as raw bytes.
void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.name;
}

class EveryEffect : public ProceduralGLTest, public testing::WithParamInterface<EffectCase> {
protected:
    void SetUp() override
    {
        ProceduralGLTest::SetUp();
        addTexture("picture", 16, 16, [](int x, int y) { return RGBA{uint8_t(x * 16), uint8_t(y * 16), 200, 255}; });
    }

    // Prepares an effect as the table row describes, up to the point where it can be rendered at
    // the row's time.
    Core::Ref<EFX::Effect> make()
    {
        Core::Ref<EFX::Effect> effect = GetParam().make();
        effect->setTimeInterval(EFX::TimeInterval(0, 4));
        for (const auto& [key, value] : GetParam().settings)
            setFloat(*effect, key, value);
        setString(*effect, "Texture", GetParam().texture);
        // These get a valid texture even in the rows with an unknown "Texture", so a blank frame
        // there is due to the main texture. The lookup is needed because not all effects have
        // these parameters.
        for (const char* key : {"Particle", "Brush"}) // the second texture some effects draw with
            if (effect->findVariable(key))
                setString(*effect, key, "picture");
        effect->init();
        // The second init is deliberate: what is drawn and what state is left must hold for a
        // rebuilt effect too.
        effect->init();
        effect->update(GetParam().timeSec);
        return effect;
    }
};

TEST_P(EveryEffect, LeavesTheFrameStateAsItFoundIt)
{
    Core::Ref<EFX::Effect> effect = make();
    // Culling and lighting are on and depth writes off, the opposite of GL's defaults. An effect
    // that merely resets to defaults, without restoring what it found, is thereby caught.
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    const FrameState before = FrameState::read();
    effect->render(&renderer(), GetParam().timeSec);
    const FrameState after = FrameState::read();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);

    EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    EXPECT_EQ(Frame::read().countLit() > 0, GetParam().draws);
    EXPECT_EQ(after.depthTest, before.depthTest);
    EXPECT_TRUE(after.cull && after.lighting) << "the enable bits come back";
    EXPECT_FALSE(after.blend || after.texture2D || after.lineSmooth);
    if (GetParam().draws) {
        // Depth writes are not restored but switched on: they were off before the render. Effects
        // that drew nothing are not held to this.
        EXPECT_TRUE(after.depthWrites) << "depth writes are on after every effect that drew";
    }
    const bool tunnel = dynamic_cast<EFX::TunnelEffect*>(effect.get()) != nullptr;
    // The tunnel is the exception: once it has drawn, its own depth comparison stays set. The
    // others must leave GL_LESS.
    EXPECT_EQ(after.depthFunc, tunnel && GetParam().draws ? GL_LEQUAL : GL_LESS);
    EXPECT_EQ(after.matrixMode, GL_MODELVIEW);
    // Equal stack depths mean that each matrix pushed during the render was popped again.
    EXPECT_EQ(after.projectionDepth, before.projectionDepth);
    EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after.viewport[i], before.viewport[i]);
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(renderer().getBoundTexture(unit), nullptr) << "unit " << unit;
}

// Draws the same effect twice at the same time, first with culling off, then with culling on and
// the front face reversed. Counter-clockwise faces are then back faces and vanish unless the
// effect disables culling itself.
TEST_P(EveryEffect, FaceCullingIsOffUnlessTheFrameDecides)
{
    if (!GetParam().draws)
        GTEST_SKIP() << "draws nothing either way";
    Core::Ref<EFX::Effect> effect = make();
    if (dynamic_cast<EFX::TunnelEffect*>(effect.get()))
        GTEST_SKIP() << "the tunnel draws a depth-tested tube in its own set-up";
    effect->render(&renderer(), GetParam().timeSec);
    const Frame unculled = Frame::read();
    clear();
    glEnable(GL_CULL_FACE); // as a node drawn earlier in the frame may leave it
    glFrontFace(GL_CW);
    effect->render(&renderer(), GetParam().timeSec);
    // The state is put back before the checks, because a failing ASSERT leaves the test at once.
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    const Frame frame = Frame::read();

    ASSERT_GT(unculled.countLit(), 0u);
    if (GetParam().culledWhenClockwise)
        EXPECT_EQ(frame.countLit(), 0u);
    else
        EXPECT_EQ(frame.fractionEqual(unculled), 1.0) << "the same picture as without culling";
}

template <class E>
Core::Ref<EFX::Effect> made()
{
    return makeEffect<E>();
}

// Both tests above run on these rows. Not every bad number means a blank frame: a negative outline
// or NaN segments must still draw, while NaN as time, frequency or duration must not. Names have
// to be unique, as they identify the cases.
const EffectCase kEffects[] = {
    {"diffusion", made<EFX::DiffusionEffect>, {}},
    {"rays", made<EFX::CreationRaysEffect>, {{"LineSize", 4}}},
    {"quads", made<EFX::CreationQuadsEffect>, {}, "picture", 1, true, true},
    {"knife", made<EFX::KnifeExplosionEffect>, {}},
    {"tunnel", made<EFX::TunnelEffect>, {}},
    {"blocks", made<EFX::BlocksEffect>, {}},
    {"distort", made<EFX::DistortEffect>, {{"Distort", 0.1f}}, "picture", 1, true, true},
    {"bitmapExplosion", made<EFX::BitmapExplosionEffect>, {}},
    {"deformer", made<EFX::DeformerEffect>, {{"Duration", 2}}},
    {"tentacle", made<EFX::TentacleEffect>, {}},
    {"splineBrush", made<EFX::SplineBrushEffect>, {}},
    // Inputs that draw nothing, without a GL error.
    {"diffusionUnknownTexture", made<EFX::DiffusionEffect>, {}, "unknown", 1, false},
    {"raysUnknownTexture", made<EFX::CreationRaysEffect>, {}, "unknown", 1, false},
    {"quadsUnknownTexture", made<EFX::CreationQuadsEffect>, {}, "unknown", 1, false},
    {"knifeUnknownTexture", made<EFX::KnifeExplosionEffect>, {}, "unknown", 1, false},
    {"tunnelUnknownTexture", made<EFX::TunnelEffect>, {}, "unknown", 1, false},
    {"tunnelZeroLength", made<EFX::TunnelEffect>, {{"Length", 0}}, "picture", 1, false},
    {"tunnelNegativeLength", made<EFX::TunnelEffect>, {{"Length", -10}}, "picture", 1, false},
    {"raysAtNaN", made<EFX::CreationRaysEffect>, {{"LineSize", 4}}, "picture", kNaN, false},
    {"quadsAtNaN", made<EFX::CreationQuadsEffect>, {}, "picture", kNaN, false},
    {"raysNaNFrequency", made<EFX::CreationRaysEffect>, {{"Frequency", kNaN}}, "picture", 1, false},
    {"quadsNaNDuration", made<EFX::CreationQuadsEffect>, {{"Duration", kNaN}}, "picture", 1, false},
    {"distortUnknownTexture", made<EFX::DistortEffect>, {}, "unknown", 1, false},
    {"bitmapExplosionUnknownTexture", made<EFX::BitmapExplosionEffect>, {}, "unknown", 1, false},
    {"deformerUnknownTexture", made<EFX::DeformerEffect>, {}, "unknown", 1, false},
    {"splineBrushUnknownTexture", made<EFX::SplineBrushEffect>, {}, "unknown", 1, false},
    {"blocksNegativeOutline", made<EFX::BlocksEffect>, {{"Outline", -2}}},
    {"blocksNaNSizes", made<EFX::BlocksEffect>, {{"Distance", kNaN}, {"Angle", kNaN}, {"Closure", kNaN}}, "picture", 1, false},
    {"bitmapExplosionNaNScale", made<EFX::BitmapExplosionEffect>, {{"Scale", kNaN}}, "picture", 1, false},
    {"deformerNaNSegments", made<EFX::DeformerEffect>, {{"Segments", kNaN}}},
    {"tentacleNaNLength", made<EFX::TentacleEffect>, {{"Length", kNaN}, {"Max. Change", kNaN}}, "picture", 1, false},
    {"splineBrushNaNSegments", made<EFX::SplineBrushEffect>, {{"Segments", kNaN}, {"BrushSize", kNaN}}},
};

INSTANTIATE_TEST_SUITE_P(Effects, EveryEffect, testing::ValuesIn(kEffects), caseName<EffectCase>);

} // namespace
