// What the blocks, distort, bitmap explosion, deformer, tentacle and spline brush effects
// plan and compute without drawing: their builds at init, the deformer's offsets and
// timing, the tentacle's solve, the brush's stamp count, and the bounds on bad values.
#include "Core/variables/EnumVariable.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/EffectTestHelpers.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Math/Random.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace EffectTesting;

// NaN compares unequal to everything, itself included, so the cases that feed it in check a count
// or isfinite rather than an expected value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The cast result is dereferenced without a test, so key must name an existing enum variable of
// the effect.
void setChoice(Core::VariableMap& e, const char* key, const char* name)
{
    Core::refCast<Core::EnumVariable>(e.findVariable(key))->setValueByName(name);
}

// A picture in the texture library; its pixels are raw bytes of the format.
void addPicture(const std::string& name, int width, int height, int32_t format, const std::vector<uint8_t>& bytes)
{
    // The caller has to pass as many bytes as the format needs for width x height, because nothing
    // here compares the two: 4 for one RGBA pixel, 8 for a 4 x 4 DXT1 block.
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    // At least one byte is allocated, so an empty vector still hands over a real buffer. The array
    // then moves into the image, which owns it from there on.
    auto data = std::make_unique<uint8_t[]>(std::max<size_t>(bytes.size(), 1));
    std::copy(bytes.begin(), bytes.end(), data.get());
    image->setData(width, height, format, std::move(data));
    image->setName(name);
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    Rend::TextureLibrary::instance().addTexture(texture);
}

// Each test starts with one opaque white 2 x 2 picture (4 pixels x 4 bytes = 16) and drops the
// whole library afterwards, so a picture added by one test cannot be found by name in the next.
class Plans : public testing::Test {
protected:
    void SetUp() override { addPicture("picture", 2, 2, Img::RGBA, std::vector<uint8_t>(16, 255)); }
    void TearDown() override { Rend::TextureLibrary::destroyInstance(); }
};

// ---- blocks

TEST_F(Plans, BlocksTileTheViewOnceWhateverTheInits)
{
    // The second init has to replace the plan rather than add to it: 3 x 5 gives 15 blocks, where
    // appending would leave 30.
    Core::Ref<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
    setInt(*blocks, "Rows", 3);
    setInt(*blocks, "Cols", 5);
    blocks->init();
    blocks->init();
    ASSERT_EQ(blocks->getBlocks().size(), 15u);
    // Blocks run row by row in a unit view. The last centre is ((4 + 0.5) / 5, (2 + 0.5) / 3) =
    // (0.9, 5/6); its x starts at 4/5 = 0.8 and its y ends at 3/3 = 1.
    const EFX::BlocksEffect::Block& last = blocks->getBlocks().back(); // row 2, column 4
    EXPECT_NEAR(last.centre.x, 0.9f, 1e-6f);
    EXPECT_NEAR(last.centre.y, 5.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(last.corners[1].x, 0.8f, 1e-6f);
    EXPECT_NEAR(last.corners[3].y, 1.0f, 1e-6f);
}

TEST_F(Plans, BlocksDrawTheirDistancesAndTurnsInOrder)
{
    // Randomness q spreads the distance and shrinks the angle. At q = 0 the distance is exactly
    // 0.25; at q = 1 the angle is 0. With q = 0.4 and both draws at 0.5, the distance is 0.25 *
    // 1.2 = 0.3 and the angle 45 * 0.6 = 27.
    for (const float q : {0.0f, 0.4f, 1.0f}) {
        Core::Ref<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
        setInt(*blocks, "Rows", 4);
        setInt(*blocks, "Cols", 4);
        setFloat(*blocks, "Distance", 0.25f);
        setFloat(*blocks, "Angle", 90.0f);
        setFloat(*blocks, "Randomness", q);
        // The state is saved after the setters, because setting a variable already replans and
        // uses up draws. Restoring it after init lets the loop below draw the same numbers again,
        // in the same order.
        const uint32_t state = Math::getRandomState();
        blocks->init();
        Math::setRandomState(state);
        for (const auto& block : blocks->getBlocks()) {
            // Declarators in one declaration are evaluated left to right, so r1 is certainly the
            // first draw. Two calls written as arguments of one function would have no fixed
            // order.
            const float r1 = Math::random(), r2 = Math::random();
            EXPECT_FLOAT_EQ(block.distance, 0.25f * (1 + q * r1)) << q;
            EXPECT_FLOAT_EQ(block.angle, r2 * 90.0f * (1 - q)) << q;
            EXPECT_GE(block.distance, 0.25f * (1 - q));
            EXPECT_LT(block.distance, 0.25f * (1 + q) + 1e-6f);
        }
    }
}

TEST_F(Plans, GridSizesAreBounded)
{
    // Blocks are held to 64 a side and the distort and deformer grids to 256, so 5000 x 1 gives 64
    // blocks but 256 rows. A zero or negative count on either side empties both: -3 x 4 reports 0
    // rows and 0 columns.
    const struct { int rows, cols; size_t blocks; int distortRows, distortCols; } cases[] = {
        {0, 4, 0, 0, 0}, {-3, 4, 0, 0, 0}, {4, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {64, 64, 4096, 64, 64},
        {65, 1, 64, 65, 1}, {5000, 1, 64, 256, 1}};
    for (const auto& c : cases) {
        Core::Ref<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
        setInt(*blocks, "Rows", c.rows);
        setInt(*blocks, "Cols", c.cols);
        // No init is called here: setting a variable is enough to rebuild the plan, and the other
        // two effects below rely on the same thing.
        EXPECT_EQ(blocks->getBlocks().size(), c.blocks) << c.rows << " x " << c.cols;
        Core::Ref<EFX::DistortEffect> distort(new EFX::DistortEffect);
        setString(*distort, "Texture", "picture");
        setInt(*distort, "Rows", c.rows);
        setInt(*distort, "Cols", c.cols);
        EXPECT_EQ(distort->getRows(), c.distortRows);
        EXPECT_EQ(distort->getCols(), c.distortCols);
        // A grid has one more point than cells each way: 65 x 1 cells make 66 * 2 = 132 points. An
        // empty grid has none, not the single point that (0 + 1) * (0 + 1) would give.
        EXPECT_EQ(distort->getTexCoords().size(),
                  c.distortRows ? size_t(c.distortRows + 1) * size_t(c.distortCols + 1) : 0u);
        distort->update(100.0f); // jitters whatever grid there is
        Core::Ref<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
        setString(*deformer, "Texture", "picture");
        setInt(*deformer, "Rows", c.rows);
        setInt(*deformer, "Cols", c.cols);
        // The deformer shares the distort effect's bounds, so the expected values come from the
        // distort columns and the grid size is compared with the distort grid directly.
        EXPECT_EQ(deformer->getRows(), c.distortRows);
        EXPECT_EQ(deformer->getGrid().size(), distort->getTexCoords().size());
    }
}

// ---- distort

TEST_F(Plans, DistortJittersFromTheReplayedDraws)
{
    Core::Ref<EFX::DistortEffect> distort(new EFX::DistortEffect);
    setString(*distort, "Texture", "picture");
    setInt(*distort, "Rows", 3);
    setInt(*distort, "Cols", 2);
    setFloat(*distort, "Distort", 0.4f);
    const uint32_t state = Math::getRandomState();
    distort->update(1.0f);
    Math::setRandomState(state);
    // One draw sets the half-width h for the whole grid, then each point takes two more, x before
    // y, row by row. With a first draw of 0.5, h = 0.5 * 0.4 * 0.5 = 0.1 and points move between
    // -0.1 and 0.1. Changing this order breaks the replay.
    const float h = Math::random() * 0.4f * 0.5f;
    size_t i = 0;
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 2; ++c, ++i) {
            const float rho1 = Math::random(), rho2 = Math::random();
            EXPECT_FLOAT_EQ(distort->getTexCoords()[i].x, float(c) / 2 - h + 2 * h * rho1);
            EXPECT_FLOAT_EQ(distort->getTexCoords()[i].y, float(r) / 3 - h + 2 * h * rho2);
            // The rest positions stay exact while the texture coordinates move, so successive
            // jitters start from the same place and do not drift.
            EXPECT_EQ(distort->getPositions()[i].x, float(c) / 2);
        }
}

TEST_F(Plans, DistortWaitsAPeriodEitherWay)
{
    Core::Ref<EFX::DistortEffect> distort(new EFX::DistortEffect);
    setString(*distort, "Texture", "picture");
    setFloat(*distort, "Distort", 0.2f);
    distort->update(5.0f);
    EXPECT_EQ(distort->getLastJitterTime(), 5.0f);
    // The distance from the last jitter counts in both directions, so time may run backwards. From
    // 5.11 a step back to 5.02 is too short, while 5.0 is 0.11 away and jitters again. Each jitter
    // moves the reference time, which the next row is measured from.
    const struct { float time, lastAfter; } steps[] = {
        {5.05f, 5.0f}, {5.1f, 5.0f}, {5.11f, 5.11f}, {5.02f, 5.11f}, {5.0f, 5.0f}, {100.0f, 100.0f}};
    for (const auto& step : steps) {
        distort->update(step.time);
        EXPECT_EQ(distort->getLastJitterTime(), step.lastAfter) << step.time;
    }
    // Changing the frequency keeps the last jitter time of 100. At 9000 only 8900 s have passed,
    // so nothing happens; at 11000 it is 10900 s, past the 9999 s period.
    setFloat(*distort, "Frequency", 0.0f); // once in 9999 s
    distort->update(9000.0f);
    EXPECT_EQ(distort->getLastJitterTime(), 100.0f);
    setFloat(*distort, "Distort", 0.0f);
    distort->update(11000.0f);
    EXPECT_EQ(distort->getLastJitterTime(), 11000.0f);
    for (size_t i = 0; i < distort->getTexCoords().size(); ++i) { // Distort 0 puts every point at rest
        EXPECT_EQ(distort->getTexCoords()[i].x, distort->getPositions()[i].x);
        EXPECT_EQ(distort->getTexCoords()[i].y, distort->getPositions()[i].y);
    }
}

// ---- bitmap explosion

struct FormatCase {
    // Serves as the picture's name in the library as well as the label of a failing case, so it
    // must differ between cases.
    const char* name;
    int32_t format;
    std::vector<uint8_t> pixel; // one pixel's stored bytes
    Math::Vector4 color;        // as the texture shows it
};

TEST_F(Plans, BitmapParticlesTakeTheirPixelsTrueColours)
{
    // Four different byte values, so a swapped channel shows up as a wrong number: in BGRA the red
    // comes from the third byte, 0x80 / 255 = 0.502, and the blue from the first, 0x20 / 255 =
    // 0.125.
    const float a = 0x20 / 255.0f, b = 0x40 / 255.0f, c = 0x80 / 255.0f, d = 0xC0 / 255.0f;
    // Channels a format does not store are filled in: colour formats and luminance get alpha 1, a
    // single colour channel leaves the other two at 0, intensity repeats its value in alpha, and
    // alpha alone is black.
    const FormatCase cases[] = {
        {"rgba", Img::RGBA, {0x20, 0x40, 0x80, 0xC0}, {a, b, c, d}},
        {"bgra", Img::BGRA, {0x20, 0x40, 0x80, 0xC0}, {c, b, a, d}},
        {"rgb", Img::RGB, {0x20, 0x40, 0x80}, {a, b, c, 1}},
        {"bgr", Img::BGR, {0x20, 0x40, 0x80}, {c, b, a, 1}},
        {"luminanceAlpha", Img::LUMINANCE_ALPHA, {0x20, 0x40}, {a, a, a, b}},
        {"luminance", Img::LUMINANCE, {0x40}, {b, b, b, 1}},
        {"intensity", Img::INTENSITY, {0x40}, {b, b, b, b}},
        {"red", Img::RED, {0x40}, {b, 0, 0, 1}},
        {"green", Img::GREEN, {0x40}, {0, b, 0, 1}},
        {"blue", Img::BLUE, {0x40}, {0, 0, b, 1}},
        {"alpha", Img::ALPHA, {0x40}, {0, 0, 0, b}},
    };
    for (const FormatCase& f : cases) {
        addPicture(f.name, 1, 1, f.format, f.pixel);
        Core::Ref<EFX::BitmapExplosionEffect> explosion(new EFX::BitmapExplosionEffect);
        setString(*explosion, "Texture", f.name);
        // Asserted rather than expected, because element 0 is read next.
        ASSERT_EQ(explosion->getParticles().size(), 1u) << f.name;
        const Math::Vector4& got = explosion->getParticles()[0].color;
        EXPECT_NEAR(got.x, f.color.x, 1e-6f) << f.name;
        EXPECT_NEAR(got.y, f.color.y, 1e-6f) << f.name;
        EXPECT_NEAR(got.z, f.color.z, 1e-6f) << f.name;
        EXPECT_NEAR(got.w, f.color.w, 1e-6f) << f.name;
    }
}

TEST_F(Plans, BitmapParticlesOnePerPixel)
{
    std::vector<uint8_t> bytes(16 * 8 * 4, 200);
    addPicture("wide", 16, 8, Img::RGBA, bytes);
    // Compressed data holds blocks, not one colour per pixel, so it yields no particles. The 1025
    // x 1024 picture fails on size instead, with 1,049,600 pixels against a limit of 65,536.
    addPicture("compressed", 4, 4, Img::DXT1, std::vector<uint8_t>(8, 0));
    addPicture("huge", 1025, 1024, Img::LUMINANCE, std::vector<uint8_t>(1025 * 1024, 9));
    Core::Ref<EFX::BitmapExplosionEffect> explosion(new EFX::BitmapExplosionEffect);
    setString(*explosion, "Texture", "wide");
    explosion->init();
    // The reference is kept across the later init and texture changes, so it has to refer to the
    // effect's own vector. A copy would still hold the velocities of the earlier draws.
    const auto& particles = explosion->getParticles();
    ASSERT_EQ(particles.size(), 128u) << "two inits leave one particle a pixel";
    const uint32_t state = Math::getRandomState();
    explosion->init();
    Math::setRandomState(state);
    for (size_t i = 0; i < particles.size(); ++i) {
        const int x = int(i % 16), y = int(i / 16);
        // The picture is centred on the axis, 5 units in front of the origin. Particle 17 is pixel
        // (1, 1): base (1/16 - 0.5, 1/8 - 0.5, -5) = (-0.4375, -0.375, -5).
        const Math::Vector3 base(float(x) / 16 - 0.5f, float(y) / 8 - 0.5f, -5);
        EXPECT_FLOAT_EQ(particles[i].base.x, base.x);
        EXPECT_FLOAT_EQ(particles[i].base.y, base.y);
        EXPECT_EQ(particles[i].size, 2.0f / 16);
        // Two draws per particle, x then y, each stretched from 0..1 to -1..1. Depth takes no
        // draw, so a particle flies along the unit vector to its base with up to 0.3 of sideways
        // scatter.
        const float sx = 2 * Math::random() - 1, sy = 2 * Math::random() - 1;
        const Math::Vector3 v = base.normalized() + Math::Vector3(sx, sy, 0) * 0.3f;
        EXPECT_FLOAT_EQ(particles[i].velocity.x, v.x);
        EXPECT_FLOAT_EQ(particles[i].velocity.z, v.z);
    }
    // The particles of "wide" are still there when the first of these is set, so an unusable or
    // unknown picture must clear the plan, not merely leave it alone.
    for (const char* none : {"compressed", "huge", "nothing"}) {
        setString(*explosion, "Texture", none);
        EXPECT_TRUE(explosion->getParticles().empty()) << none;
    }
}

TEST_F(Plans, BitmapPicturesUpToTheLimits)
{
    // Up to 65,536 pixels, at most four times taller than wide: a particle's side is 4 / width
    // of the view, so a taller picture's particles would cover more than 64 views.
    const struct { const char* name; int width, height; size_t particles; } cases[] = {
        {"largest", 256, 256, 65536}, {"tall", 64, 256, 16384}, {"tallest", 128, 512, 65536},
        {"narrowest", 1, 4, 4},       {"one wider", 257, 256, 0}, {"taller", 1, 5, 0},
        {"long", 65536, 1, 65536},    {"longer", 65537, 1, 0}};
    for (const auto& c : cases) {
        addPicture(c.name, c.width, c.height, Img::LUMINANCE,
                   std::vector<uint8_t>(size_t(c.width) * size_t(c.height), 9));
        Core::Ref<EFX::BitmapExplosionEffect> explosion(new EFX::BitmapExplosionEffect);
        setString(*explosion, "Texture", c.name);
        EXPECT_EQ(explosion->getParticles().size(), c.particles) << c.name;
    }
}

// ---- deformer

// One deformation: Segments 1 over a 1 s interval at 10 s, Duration 0.5, a 10 x 10 grid.
Core::Ref<EFX::DeformerEffect> oneDeformation(const char* op)
{
    Core::Ref<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
    deformer->getTimeInterval().setStart(10.0f);
    deformer->getTimeInterval().setEnd(11.0f);
    setString(*deformer, "Texture", "picture");
    setFloat(*deformer, "Segments", 1.0f);
    setFloat(*deformer, "Duration", 0.5f);
    setInt(*deformer, "Rows", 10);
    setInt(*deformer, "Cols", 10);
    setVec2(*deformer, "Position", 0.5f, 0.5f);
    setFloat(*deformer, "Radius", 0.3f);
    setFloat(*deformer, "Pressure", 1.0f);
    setChoice(*deformer, "Operator", op);
    // Plans once more with the interval and all parameters in place, so the result does not depend
    // on the order of the setters above.
    deformer->init();
    return deformer;
}

// Rows are stored one after another with cols + 1 points each, so on a 10 x 10 grid row 5, column
// 6 is element 5 * 11 + 6 = 61. Row and col may run up to and including the counts; nothing checks
// them.
Math::Vector2 gridPoint(const EFX::DeformerEffect& deformer, int row, int col)
{
    return deformer.getGrid()[size_t(row) * size_t(deformer.getCols() + 1) + size_t(col)];
}

TEST_F(Plans, DeformerOperatorsMoveTheGridPoint)
{
    // Row 5, column 6 lies 0.1 right of the centre: sin(1 - 0.1 / 0.3) = 0.618369.
    const struct { const char* op; float x, y; } cases[] = {
        {"expand", 0.538163f, 0.5f}, {"twirl", 0.549973f, 0.536347f}, {"reflect", 0.6f, 0.438163f},
        {"nothing", 0.6f, 0.5f}};
    // The first three operators add an offset of the same length, 0.1 * 0.618369 = 0.061837, in
    // different directions: "expand" (-0.061837, 0), "twirl" (-0.050027, 0.036347), "reflect" (0,
    // -0.061837). "nothing" leaves the point at 0.6.
    for (const auto& c : cases) {
        Core::Ref<EFX::DeformerEffect> deformer = oneDeformation(c.op);
        ASSERT_EQ(deformer->getDeformations().size(), 1u);
        deformer->update(10.25f);
        EXPECT_NEAR(gridPoint(*deformer, 5, 6).x, c.x, 1e-5f) << c.op;
        EXPECT_NEAR(gridPoint(*deformer, 5, 6).y, c.y, 1e-5f) << c.op;
    }
    // The centre lies at distance 0 from the position, where a division by the distance would give
    // NaN, so it is checked exactly and the rest of the grid for finite values.
    for (const char* op : {"nothing", "twirl", "expand", "trumpet", "reflect", "center out", "wave"}) {
        Core::Ref<EFX::DeformerEffect> deformer = oneDeformation(op);
        deformer->update(10.25f);
        EXPECT_EQ(gridPoint(*deformer, 5, 5).x, 0.5f) << op << ": the centre never moves";
        EXPECT_EQ(gridPoint(*deformer, 5, 5).y, 0.5f) << op;
        for (const Math::Vector2& p : deformer->getGrid())
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << op;
    }
}

TEST_F(Plans, DeformerIsActiveFromStartToEndIncluded)
{
    Core::Ref<EFX::DeformerEffect> deformer = oneDeformation("expand");
    // The deformation runs from 10 to 10 + 0.5 s. The step from 10.5 to 10.501 also shows that the
    // grid returns to rest exactly, since the test compares with 0.6f without a tolerance.
    const struct { float time; bool moved; } cases[] = {
        {9.999f, false}, {10.0f, true}, {10.5f, true}, {10.501f, false}, {20.0f, false}};
    for (const auto& c : cases) {
        deformer->update(c.time);
        EXPECT_EQ(gridPoint(*deformer, 5, 6).x != 0.6f, c.moved) << c.time;
    }
}

TEST_F(Plans, DeformerPlansSegmentsASecondWithTheFallbackDuration)
{
    Core::Ref<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
    setString(*deformer, "Texture", "picture");
    deformer->getTimeInterval().setStart(3.0f);
    deformer->getTimeInterval().setEnd(5.5f);
    setFloat(*deformer, "Duration", 1.0f);
    // The reference is read again after each init below, so the plan must be rebuilt in the same
    // vector. The 40 entries are 16 a second over 2.5 s, 0.0625 s apart.
    const auto& plan = deformer->getDeformations();
    ASSERT_EQ(plan.size(), 40u);
    for (size_t k = 0; k < plan.size(); ++k)
        EXPECT_FLOAT_EQ(plan[k].start, 3.0f + 2.5f * (float(k) / 40)) << k;

    // A "Duration" below 0.001 lasts t0 - L: 10 - 4 = 6 s; at 2 s, 2 - 4 < 0: never.
    setFloat(*deformer, "Duration", -1.0f);
    deformer->getTimeInterval().setStart(10.0f);
    deformer->getTimeInterval().setEnd(14.0f);
    deformer->init();
    EXPECT_FLOAT_EQ(plan.front().duration, 6.0f);
    EXPECT_GT(plan.front().offsetCount(), 0u);
    deformer->getTimeInterval().setStart(2.0f);
    deformer->getTimeInterval().setEnd(6.0f);
    deformer->init();
    EXPECT_FLOAT_EQ(plan.front().duration, -2.0f);
    EXPECT_EQ(plan.front().offsetCount(), 0u) << "no offsets computed for what never shows";
    EXPECT_EQ(plan.front().h, -1);
}

TEST_F(Plans, DeformerCountsAndBoundsAreClamped)
{
    // The count is segments times length, bounded before it is used as a size: 16 * 1e6 =
    // 16,000,000 and infinity both end at 65,536, while NaN, zero and negative rates plan nothing.
    const struct { const char* name; float segments; float length; size_t count; } cases[] = {
        {"nan", kNaN, 10, 0}, {"infinite", kInf, 10, 65536}, {"negative", -16, 10, 0},
        {"zero", 0, 10, 0}, {"tooMany", 16, 1e6f, 65536}};
    for (const auto& c : cases) {
        Core::Ref<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
        setInt(*deformer, "Rows", 2); // small, so that the offsets stay within their limit
        setInt(*deformer, "Cols", 2);
        setFloat(*deformer, "Radius", 0.01f);
        deformer->getTimeInterval().setEnd(c.length);
        setFloat(*deformer, "Segments", c.segments);
        EXPECT_EQ(deformer->getDeformations().size(), c.count) << c.name;
    }
    // Full-grid rectangles of 257 x 257 offsets: the plan stops before 2^22 of them.
    Core::Ref<EFX::DeformerEffect> big(new EFX::DeformerEffect);
    big->getTimeInterval().setStart(100.0f);
    big->getTimeInterval().setEnd(200.0f);
    setFloat(*big, "Segments", 0.0f); // plan nothing until the grid is set
    setInt(*big, "Rows", 256);
    setInt(*big, "Cols", 256);
    setFloat(*big, "Segments", 1.0f);
    size_t offsets = 0;
    for (const auto& d : big->getDeformations())
        offsets += d.offsetCount();
    EXPECT_EQ(big->getDeformations().size(), 63u);
    EXPECT_LE(offsets, size_t(1) << 22);

    // The bad position replaces a good one after init, so the replan caused by the setter has to
    // cope with it, and the update after it must still give a finite grid.
    for (const float far : {kNaN, 1e30f, -1e30f, kInf}) {
        Core::Ref<EFX::DeformerEffect> deformer = oneDeformation("twirl");
        setVec2(*deformer, "Position", far, far);
        deformer->update(10.25f);
        for (const Math::Vector2& p : deformer->getGrid())
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << far;
    }
}

TEST_F(Plans, DeformerUpdateInitialisesOnceAfterARelease)
{
    // init stores "DrawMode"; a mode set by hand shows whether update ran init again.
    Core::Ref<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
    setString(*deformer, "Texture", "picture");
    setInt(*deformer, "Rows", 0);
    // 7 is only a marker. It is set after the last setter, because a setter runs init and would
    // overwrite it.
    deformer->setDrawMode(7);
    // An empty grid must not be taken for an effect that was never initialised, or init would run
    // again on each update for as long as Rows is 0.
    deformer->update(1.0f);
    EXPECT_EQ(deformer->getDrawMode(), 7) << "no grid, but init already ran";
    deformer->release();
    deformer->update(1.0f);
    EXPECT_EQ(deformer->getDrawMode(), 1) << "init after the release";
    deformer->setDrawMode(7);
    deformer->update(2.0f);
    EXPECT_EQ(deformer->getDrawMode(), 7);
}

// ---- tentacle

std::vector<const EFX::TentacleEffect::Joint*> joints(const EFX::TentacleEffect& tentacle)
{
    // The pointers do not own the joints, so a list taken before the chain is rebuilt must not be
    // used afterwards. The tests collect it anew after each change.
    std::vector<const EFX::TentacleEffect::Joint*> chain;
    for (auto* j = tentacle.getFirstJoint(); j; j = j->next)
        chain.push_back(j);
    return chain;
}

TEST_F(Plans, TentacleLaysItsDefaultChainStraight)
{
    Core::Ref<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
    tentacle->init();
    tentacle->init();
    const auto chain = joints(*tentacle);
    ASSERT_EQ(chain.size(), 8u);
    for (size_t k = 0; k < chain.size(); ++k) {
        // Joints stand 40 apart from x = 0 and narrow by 1.5 each: the last is at x = 280 and 5.5
        // wide. The back links are checked too, since walking the chain follows only next.
        EXPECT_NEAR(chain[k]->position.x, 40.0f * float(k), 1e-3f);
        EXPECT_NEAR(chain[k]->position.y, 240.0f, 1e-3f);
        EXPECT_NEAR(chain[k]->width, 16.0f - 1.5f * float(k), 1e-5f);
        EXPECT_NEAR(chain[k]->height, 16.0f - 1.5f * float(k), 1e-5f);
        EXPECT_EQ(chain[k]->previous, k ? chain[k - 1] : nullptr);
    }
}

TEST_F(Plans, TentacleReachesWithinItsWindows)
{
    Core::Ref<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
    tentacle->getTimeInterval().setStart(0.0f);
    tentacle->getTimeInterval().setEnd(100.0f);
    tentacle->init();
    setVec2(*tentacle, "Effector", 500.0f, 240.0f); // on the chain's line
    tentacle->update(1.0f);
    for (auto* j : joints(*tentacle))
        EXPECT_EQ(j->angle, 0.0f) << "nothing turns towards a target on the line";

    setVec2(*tentacle, "Effector", 320.0f, 100.0f);
    float baseAngle = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        tentacle->update(1.0f + 0.01f * float(frame));
        const auto chain = joints(*tentacle);
        // One update turns a joint by at most 10 iterations * 0.002 = 0.02 radians, so the chain
        // creeps towards the target instead of jumping. Sixty updates allow 1.2 at most, well over
        // the 0.1 asked for after the loop.
        EXPECT_LE(std::fabs(chain[0]->angle - baseAngle), 10 * 0.002f + 1e-6f) << frame;
        baseAngle = chain[0]->angle;
        EXPECT_EQ(chain[0]->position.x, 0.0f);
        EXPECT_EQ(chain[0]->position.y, 240.0f);
        for (size_t k = 0; k < chain.size(); ++k) {
            EXPECT_GE(chain[k]->angle, chain[k]->minAngle - 1e-6f);
            EXPECT_LE(chain[k]->angle, chain[k]->maxAngle + 1e-6f);
            if (k > 0) {
                // A joint sits 40 along the direction of the one before it, so positions have to
                // be recomputed from the base outwards once the angles have changed.
                const Math::Vector2 expected = chain[k - 1]->position + chain[k - 1]->direction * 40.0f;
                EXPECT_NEAR(chain[k]->position.x, expected.x, 1e-3f);
                EXPECT_NEAR(chain[k]->position.y, expected.y, 1e-3f);
            }
        }
    }
    EXPECT_GT(joints(*tentacle)[0]->angle, 0.1f) << "the chain bends up towards the target";
    for (const float edge : {0.0f, 100.0f, 150.0f}) {
        // Going back inside the interval first bends the chain again before each edge. A base
        // angle within 0.02 afterwards can then only come from laying the chain straight, as the
        // loop above left it over 0.1.
        tentacle->update(1.5f);
        tentacle->update(edge); // laid straight again, then one solve
        for (auto* j : joints(*tentacle))
            EXPECT_LE(std::fabs(j->angle), 8 * 10 * 0.002f + 1e-6f) << edge;
        EXPECT_LE(std::fabs(joints(*tentacle)[0]->angle), 10 * 0.002f + 1e-6f) << edge;
    }
}

TEST_F(Plans, TentacleBadCountsAndWindows)
{
    Core::Ref<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
    // Counts are held to 0..64. The 2^30 iterations asked for next would mean about 69 billion
    // joint steps on 64 joints, so the test finishes only if that count is bounded too. The update
    // also runs on the empty chains.
    const struct { int asked; size_t built; } counts[] = {{0, 0}, {-4, 0}, {1, 1}, {100000, 64}};
    for (const auto& c : counts) {
        setInt(*tentacle, "Num. Joints", c.asked);
        EXPECT_EQ(joints(*tentacle).size(), c.built) << c.asked;
        setInt(*tentacle, "Num. Iterations", 1 << 30);
        tentacle->update(0.5f); // bounded work whatever the count
    }
    // A window whose minimum lies above its maximum: the clamp tests the minimum first.
    tentacle->getTimeInterval().setEnd(10.0f);
    setInt(*tentacle, "Num. Joints", 4);
    setFloat(*tentacle, "Min. Angle", 0.3f);
    setFloat(*tentacle, "Max. Angle", -0.3f);
    // The angle starts near 0, below the minimum, and is raised to 0.3. Testing the maximum first
    // would give -0.3.
    tentacle->update(1.0f);
    EXPECT_FLOAT_EQ(tentacle->getFirstJoint()->angle, 0.3f);
}

TEST(TentacleMath, VectorFunctions)
{
    EXPECT_EQ(EFX::perpendicular({2, 3}).x, -3.0f);
    EXPECT_EQ(EFX::perpendicular({2, 3}).y, 2.0f);
    // Positive angles point towards smaller y, which is why the chain above bends by a positive
    // angle to reach from y = 240 to y = 100.
    EXPECT_NEAR(EFX::directionFromAngle(1.5707964f).y, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(EFX::radiansToDegrees(1.0f), 57.29578f);
    EXPECT_NEAR(EFX::angleBetween({1, 0}, {0, 2}), 1.5707964f, 1e-6f);
    // A zero vector has no direction, so the angle is defined as 0 instead of coming from a
    // division by its length.
    EXPECT_EQ(EFX::angleBetween({0, 0}, {1, 0}), 0.0f);
}

// ---- spline brush

TEST(SplineBrushStamps, CountFromTheStartWithBoundedSteps)
{
    Core::Ref<EFX::SplineBrushEffect> brush(new EFX::SplineBrushEffect);
    brush->getTimeInterval().setStart(2.0f);
    // One stamp at the start plus one for each whole step since: 0.5 s * 16 + 1 = 9. Before the
    // start, or at a NaN time, there are none; a rate that is not positive leaves the first stamp
    // alone, and the total stops at 1024.
    const struct { const char* name; float time, segments; int stamps; } cases[] = {
        {"atStart", 2.0f, 16, 1}, {"halfASecond", 2.5f, 16, 9}, {"beforeStart", 1.9f, 16, 0},
        {"zero", 30.0f, 0, 1}, {"negative", 30.0f, -16, 1}, {"nan", 30.0f, kNaN, 1},
        {"nanTime", kNaN, 16, 0}, {"tooMany", 1e6f, 16, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(brush->countStamps(c.time, c.segments), c.stamps) << c.name;
    // Floats near 1e6 are 0.0625 apart, so adding a step of 1e-9 s leaves the time unchanged.
    // Stepping until the end time would never finish, hence the single stamp.
    brush->getTimeInterval().setStart(1e6f); // a step lost under the time's precision
    EXPECT_EQ(brush->countStamps(2e6f, 1e9f), 1);
}

} // namespace
