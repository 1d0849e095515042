// The blocks, distort, bitmap explosion, deformer, tentacle and spline brush effects drawn
// in the shared 640 x 480 window after the renderer's default states, as the player draws:
// their pictures against what a plain textured quad or a brute-force oracle gives, and
// what the brush leaves behind (the state table of every procedural effect is beside it).
#include "EFX/EffectGLTest.h"
#include "EFX/TrackFixture.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/draw/ScreenSpace.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/track/Track.h"

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using EFXTest::Pixel;
using EFXTest::rgba;

// Both the buffer sizes and the conversion from 0..1 positions to pixels rest on these, so they
// have to agree with the shared window.
constexpr int kWidth = 640, kHeight = 480;

// The window, row 0 at the top.
std::vector<Pixel> readWindow()
{
    std::vector<Pixel> bottomUp(size_t(kWidth) * kHeight), topDown(bottomUp.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL writes four bytes per pixel straight into the vector, 640 × 480 × 4 = 1228800 in all,
    // which relies on Pixel being four packed bytes.
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL hands back the bottom row first, so row y is copied from row 479 - y: the top row, y = 0,
    // comes from row 479.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            topDown[size_t(y) * kWidth + size_t(x)] = bottomUp[size_t(kHeight - 1 - y) * kWidth + size_t(x)];
    return topDown;
}

// Counts pixels whose red, green or blue differ at all; alpha is ignored and there is no
// tolerance. The loop runs over the length of a, so b must be at least as long.
size_t countDifferent(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    size_t different = 0;
    for (size_t i = 0; i < a.size(); ++i)
        different += a[i][0] != b[i][0] || a[i][1] != b[i][1] || a[i][2] != b[i][2];
    return different;
}

// Gives each test a black window and default renderer states, with short setters for effect
// variables. A setter's name fixes the variable class it addresses, so the key must belong to a
// variable of that class.
class PictureEffects : public EFXTest::EffectGLTest {
protected:
    void SetUp() override
    {
        EffectGLTest::SetUp();
        renderer().resetStateMask();
        renderer().applyDefaultStates();
        clearWindow(0, 0, 0);
    }

    void setString(EFX::Node& e, const char* key, const char* v) { set<Core::StringVariable>(e, key, std::string(v)); }
    void setFloat(EFX::Node& e, const char* key, float v) { set<Core::FloatVariable>(e, key, v); }
    void setInt(EFX::Node& e, const char* key, int v) { set<Core::IntegerVariable>(e, key, int32_t(v)); }
    void setVec2(EFX::Node& e, const char* key, float x, float y)
    {
        set<Core::Vector2Variable>(e, key, Math::Vector2(x, y));
    }
    void setVec4(EFX::Node& e, const char* key, float x, float y, float z, float w)
    {
        set<Core::Vector4Variable>(e, key, Math::Vector4(x, y, z, w));
    }

    // A 32 x 32 picture whose texel edges miss every pixel centre of the window.
    void addPicture(const std::string& name)
    {
        // Each texel covers 20 x 15 pixels, so its edges fall on whole pixels while the centres
        // lie at halves. The largest channel value is 31 * 8 = 248, which fits a byte, and
        // neighbouring texels differ, so a shift by one texel shows up in the count.
        std::vector<Pixel> pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels.push_back(rgba(uint8_t(x * 8), uint8_t(y * 8), uint8_t((x ^ y) * 8)));
        addImageTexture(name, 32, 32, pixels);
    }

    // The same texture as one quad over the whole view.
    std::vector<Pixel> plainQuad(const std::string& name)
    {
        // Draws the reference picture and returns it. Call it before rendering the effect under
        // test, since it wipes the window both before and after its own drawing.
        clearWindow(0, 0, 0);
        {
            // The inner block ends the life of the view object before the frame is read.
            const EFX::OrthoScope view(0, 1, 1, 0);
            renderer().bindTexture(0, Rend::TextureLibrary::instance().findTexture(name));
            EFX::setPlainTextureEnvironment();
            EFX::drawTexturedRect(0, 0, 1, 1);
            renderer().unbindTexture(0);
        }
        const std::vector<Pixel> frame = readWindow();
        // Without this second clear the reference would stay in the window, and an effect that
        // drew nothing would still match it.
        clearWindow(0, 0, 0);
        return frame;
    }
};

// ---- blocks

TEST_F(PictureEffects, BlocksAtRestAreThePicture)
{
    addPicture("picture");
    const std::vector<Pixel> expected = plainQuad("picture");
    Core::Ref<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
    setString(*blocks, "Texture", "picture");
    setFloat(*blocks, "Closure", 0);
    // An outline would brighten the tile borders and spoil the exact comparison.
    setFloat(*blocks, "Outline", 0);
    blocks->init();
    blocks->render(&renderer(), 1);
    EXPECT_EQ(countDifferent(readWindow(), expected), 0u);
}

TEST_F(PictureEffects, BlocksFlyTheirDistanceAwayFromThePosition)
{
    // Red climbs from 40 to 220 and green falls from 250 to 25, so no two cells share a colour and
    // a tile in the wrong place cannot pass for the right one.
    std::vector<Pixel> cells;
    for (int i = 0; i < 16; ++i)
        cells.push_back(rgba(uint8_t(40 + 12 * i), uint8_t(250 - 15 * i), uint8_t(i % 2 ? 255 : 60)));
    addImageTexture("cells", 4, 4, cells);
    Core::Ref<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
    setString(*blocks, "Texture", "cells");
    setInt(*blocks, "Rows", 4);
    setInt(*blocks, "Cols", 4);
    setFloat(*blocks, "Randomness", 0);
    setFloat(*blocks, "Angle", 0);
    setFloat(*blocks, "Distance", 0.1f);
    setFloat(*blocks, "Closure", 1);
    setFloat(*blocks, "Outline", 0);
    blocks->render(&renderer(), 1);
    for (int i = 0; i < 16; ++i) {
        // Cell 0 has its centre at (0.125, 0.125) and moves 0.1 along the diagonal to about
        // (0.0543, 0.0543), which is pixel (34, 26). No centre of a 4 x 4 grid lies on (0.5, 0.5),
        // so the vector to normalise is never zero.
        Math::Vector2 centre(0.125f + 0.25f * float(i % 4), 0.125f + 0.25f * float(i / 4));
        Math::Vector2 away = centre - Math::Vector2(0.5f, 0.5f);
        away.normalize();
        const Math::Vector2 placed = centre + away * 0.1f;
        const Pixel got = screenPixel(int(placed.x * kWidth), int(placed.y * kHeight));
        EXPECT_TRUE(EFXTest::near(got, cells[size_t(i)], 1)) << "cell " << i << ": " << EFXTest::show(got);
    }
}

TEST_F(PictureEffects, BlocksOutlineBrightensTheBordersWhenWideEnough)
{
    addImageTexture("white", 2, 2, std::vector<Pixel>(4, rgba(255, 255, 255)));
    // One width that draws an outline, then two that must not: 0.5 itself still counts as too
    // thin, and a negative width means none.
    for (const float outline : {2.0f, 0.5f, -3.0f}) {
        clearWindow(0, 0, 0);
        Core::Ref<EFX::BlocksEffect> blocks(new EFX::BlocksEffect);
        setString(*blocks, "Texture", "white");
        setInt(*blocks, "Rows", 4);
        setInt(*blocks, "Cols", 4);
        setFloat(*blocks, "Closure", 0);
        setFloat(*blocks, "Outline", outline);
        setVec4(*blocks, "Color", 0.5f, 0.5f, 0.5f, 1);
        blocks->render(&renderer(), 1);
        // Columns are 640 / 4 = 160 pixels wide. The scan takes three pixels on either side of x =
        // 160, so the test does not depend on the exact column a line lands in; y = 60 is half-way
        // down the first row of tiles.
        int brightest = 0;
        for (int x = 157; x <= 163; ++x) // the border between the first two columns of tiles
            brightest = std::max(brightest, int(screenPixel(x, 60)[0]));
        const int inside = screenPixel(80, 60)[0];
        EXPECT_NEAR(inside, 128, 2) << outline;
        if (outline > 0.5f)
            EXPECT_GT(brightest, 200) << "a white loop round each tile";
        else
            EXPECT_NEAR(brightest, 128, 2) << outline << ": no outline";
        // GL raises an invalid value error for a line width of zero or less, so passing -3 on to
        // it would show here.
        EXPECT_EQ(glError(), unsigned(GL_NO_ERROR)) << outline;
    }
}

// ---- distort

TEST_F(PictureEffects, DistortWithoutDistortionIsThePicture)
{
    addPicture("picture");
    const std::vector<Pixel> expected = plainQuad("picture");
    Core::Ref<EFX::DistortEffect> distort(new EFX::DistortEffect);
    // Only the texture is set, so the effect's default settings must mean no distortion. The time
    // of 3 is deliberately not zero: a distortion that grew with time would be visible by then.
    setString(*distort, "Texture", "picture");
    distort->init();
    distort->update(3.0f);
    distort->render(&renderer(), 3.0f);
    EXPECT_EQ(countDifferent(readWindow(), expected), 0u);
}

// ---- bitmap explosion

// The brute-force picture of 16 x 16 particles at explode 0: each pixel takes the colour of
// the last particle in list order whose quad (side 0.25) holds its centre.
std::vector<Pixel> explosionOracle(const std::vector<Pixel>& picture, bool turned)
{
    std::vector<Pixel> frame(size_t(kWidth) * kHeight, rgba(0, 0, 0));
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const double x = (px + 0.5) / kWidth, y = (py + 0.5) / kHeight;
            // Later particles cover earlier ones, so searching from 255 downwards lets the first
            // hit decide. The unturned pixel (0, 0) is reached by columns and rows 0 to 2, and
            // takes particle 2 * 16 + 2 = 34.
            for (int i = 255; i >= 0; --i) {
                // Offsets from the middle run from -0.5 to 0.4375, so the grid is not symmetric
                // about the centre. A quarter turn maps (bx, by) to (-by, bx): particle 0 goes
                // from the corner (0, 0) to (1, 0).
                const double bx = (i % 16) / 16.0 - 0.5, by = (i / 16) / 16.0 - 0.5;
                const double cx = 0.5 + (turned ? -by : bx), cy = 0.5 + (turned ? bx : by);
                // Quad edges fall on multiples of 40 pixels across and 30 down, never on a pixel
                // centre, so the strict comparison leaves no ties.
                if (std::fabs(x - cx) < 0.125 && std::fabs(y - cy) < 0.125) {
                    frame[size_t(py) * kWidth + size_t(px)] = picture[size_t(i)];
                    break;
                }
            }
        }
    return frame;
}

TEST_F(PictureEffects, BitmapParticlesFormThePicture)
{
    std::vector<Pixel> picture;
    // Red encodes the column and green the row, up to 16 * 15 + 5 = 245, so every particle has its
    // own colour and a wrong drawing order is detected.
    for (int i = 0; i < 256; ++i)
        picture.push_back(rgba(uint8_t(16 * (i % 16) + 5), uint8_t(16 * (i / 16) + 5), uint8_t(100 + i % 7)));
    addImageTexture("picture", 16, 16, picture);
    addImageTexture("dot", 2, 2, std::vector<Pixel>(4, rgba(255, 255, 255)));
    Core::Ref<EFX::BitmapExplosionEffect> explosion(new EFX::BitmapExplosionEffect);
    setString(*explosion, "Texture", "picture");
    setString(*explosion, "Particle", "dot");
    // The same effect object serves both angles and the exploded case below without another
    // init(), so each render has to take up the changed value.
    for (const bool turned : {false, true}) {
        clearWindow(0, 0, 0);
        setFloat(*explosion, "Angle", turned ? 90.0f : 0.0f);
        explosion->render(&renderer(), 1);
        EXPECT_EQ(countDifferent(readWindow(), explosionOracle(picture, turned)), 0u) << "turned " << turned;
    }
    clearWindow(0, 0, 0);
    setFloat(*explosion, "Explode", 6);
    explosion->render(&renderer(), 1);
    EXPECT_EQ(countDifferent(readWindow(), std::vector<Pixel>(size_t(kWidth) * kHeight, rgba(0, 0, 0))), 0u)
        << "beyond the far plane";
}

TEST_F(PictureEffects, LargestBitmapBlendsAsASmallOneInEveryPass)
{
    // One colour: at explode 0 every point of the view away from the picture's edges lies
    // under 4 x 4 particles whatever the picture's size, so a 256 x 256 picture blends there
    // as a 16 x 16 one does, in one pass or two.
    const Pixel colour = rgba(90, 60, 30);
    addImageTexture("small", 16, 16, std::vector<Pixel>(256, colour));
    addImageTexture("largest", 256, 256, std::vector<Pixel>(65536, colour));
    addImageTexture("dot", 2, 2, std::vector<Pixel>(4, rgba(255, 255, 255)));
    // Differs from the particle colour in every channel and is not black, so that each blend mode
    // leaves a visible change to count as drawn.
    const Pixel background = rgba(100, 150, 200);
    // Renders one frame with a fresh effect over the background and returns the window. Whatever
    // was in the window before is lost.
    auto frame = [&](const char* picture, const char* mode) {
        Core::Ref<EFX::BitmapExplosionEffect> explosion(new EFX::BitmapExplosionEffect);
        Core::refCast<Core::EnumVariable>(explosion->findVariable("DrawMode"))->setValueByName(mode);
        setString(*explosion, "Texture", picture);
        setString(*explosion, "Particle", "dot");
        clearWindow(100 / 255.0f, 150 / 255.0f, 200 / 255.0f);
        renderer().resetStatistics(); // a frame of its own: the tally starts afresh
        explosion->render(&renderer(), 1);
        return readWindow();
    };
    for (const char* mode : {"src over", "screen", "exclusion"}) {
        const std::vector<Pixel> small = frame("small", mode), largest = frame("largest", mode);
        size_t compared = 0, same = 0, drawn = 0;
        // Only the middle three fifths each way are compared, 384 x 288 pixels, because fewer
        // particles overlap near the picture's edges.
        for (int y = kHeight / 5; y < kHeight * 4 / 5; ++y)
            for (int x = kWidth / 5; x < kWidth * 4 / 5; ++x) {
                const Pixel& got = largest[size_t(y) * kWidth + size_t(x)];
                ++compared;
                same += EFXTest::near(got, small[size_t(y) * kWidth + size_t(x)], 1);
                drawn += !EFXTest::near(got, background, 1);
            }
        // One pixel in a hundred may differ between the two sizes, but every compared pixel must
        // have changed from the background.
        EXPECT_GE(double(same), 0.99 * double(compared)) << mode;
        EXPECT_EQ(drawn, compared) << mode;
    }

    // Played in a track, the largest picture draws as the effect alone does.
    auto track = TrackFixture::node<EFX::Track>("show", 0, 10);
    auto explosion = TrackFixture::node<EFX::BitmapExplosionEffect>("largest", 0, 10);
    Core::refCast<Core::EnumVariable>(explosion->findVariable("DrawMode"))->setValueByName("screen");
    setString(*explosion, "Texture", "largest");
    setString(*explosion, "Particle", "dot");
    // The child joins before initTree(), so that initialising the tree can reach it.
    track->addChild(explosion);
    track->initTree();
    clearWindow(100 / 255.0f, 150 / 255.0f, 200 / 255.0f);
    renderer().resetStatistics();
    track->updateTree(1);
    track->renderTree(&renderer(), 1);
    EXPECT_FALSE(renderer().isFrameCut());
    EXPECT_EQ(countDifferent(readWindow(), frame("largest", "screen")), 0u);
}

// ---- deformer

TEST_F(PictureEffects, DeformerShowsTheTexelItsGridPointMovedTo)
{
    // Texel (s, t) of a 10 x 10 picture holds red 20s + 5, green 20t + 5.
    std::vector<Pixel> coordinates;
    for (int t = 0; t < 10; ++t)
        for (int s = 0; s < 10; ++s)
            coordinates.push_back(rgba(uint8_t(20 * s + 5), uint8_t(20 * t + 5), 0));
    addImageTexture("coordinates", 10, 10, coordinates);
    Core::Ref<EFX::DeformerEffect> deformer(new EFX::DeformerEffect);
    // The interval is one long and starts at 10, so a duration of 0.5 is over at 10.5: the update
    // at 10.25 falls half-way through the deformation and the one at 10.75 after it.
    deformer->getTimeInterval().setStart(10);
    deformer->getTimeInterval().setEnd(11);
    setString(*deformer, "Texture", "coordinates");
    setFloat(*deformer, "Segments", 1);
    setFloat(*deformer, "Duration", 0.5f);
    setInt(*deformer, "Rows", 10);
    setInt(*deformer, "Cols", 10);
    setFloat(*deformer, "Radius", 0.3f);
    Core::refCast<Core::EnumVariable>(deformer->findVariable("Operator"))->setValueByName("twirl");
    deformer->init(); // "Operator" does not re-initialise by itself
    deformer->update(10.25f);
    deformer->render(&renderer(), 10.25f);
    // Grid point (row 5, column 6) at (0.6, 0.5) samples (0.549973, 0.536347): texel (5, 5).
    const Pixel got = screenPixel(int(0.6f * kWidth) + 1, int(0.5f * kHeight) + 1);
    EXPECT_TRUE(EFXTest::near(got, rgba(105, 105, 0), 1)) << EFXTest::show(got);

    addPicture("picture");
    const std::vector<Pixel> expected = plainQuad("picture");
    setString(*deformer, "Texture", "picture");
    deformer->update(10.75f); // after the deformation
    deformer->render(&renderer(), 10.75f);
    EXPECT_EQ(countDifferent(readWindow(), expected), 0u);
}

// ---- tentacle

TEST_F(PictureEffects, TentacleQuadsHaveTheColour)
{
    Core::Ref<EFX::TentacleEffect> tentacle(new EFX::TentacleEffect);
    setVec4(*tentacle, "Color", 1, 0.5f, 0.25f, 1);
    tentacle->init();
    tentacle->render(&renderer(), 0);
    for (int k = 0; k < 8; ++k) {
        // Quads start every 40 pixels and narrow from 16 to 5.5, and each is sampled at half its
        // width: x = 8 for the first, 282 for the last. The last one ends at 285.5, short of the
        // black check at 320.
        const float width = 16.0f - 1.5f * float(k);
        const Pixel got = screenPixel(int(40.0f * float(k) + width / 2), 240);
        EXPECT_TRUE(EFXTest::near(got, rgba(255, 128, 64), 2)) << k << ": " << EFXTest::show(got);
    }
    EXPECT_TRUE(EFXTest::near(screenPixel(320, 240), rgba(0, 0, 0), 0)) << "the chain ends before";
}

// ---- spline brush

class SplineBrush : public PictureEffects {
protected:
    void SetUp() override
    {
        PictureEffects::SetUp();
        // Starts at 0 so that a query which writes nothing fails the assertion below. That failure
        // is fatal: it leaves SetUp before brush_ is created, and GoogleTest then skips the test
        // body, which would otherwise use an empty reference.
        GLint alphaBits = 0;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        ASSERT_EQ(alphaBits, 8) << "the stroke is painted in destination alpha";
        addImageTexture("black", 2, 2, std::vector<Pixel>(4, rgba(0, 0, 0)));
        addImageTexture("brush", 2, 2, std::vector<Pixel>(4, rgba(255, 255, 255)));
        brush_ = new EFX::SplineBrushEffect;
        brush_->getTimeInterval().setStart(2);
        brush_->getTimeInterval().setEnd(10);
        setString(*brush_, "Texture", "black");
        setString(*brush_, "Brush", "brush");
        setFloat(*brush_, "Dissolve", 0.2f);
    }

    // Created anew for each test, so a changed setting does not carry over to the next.
    Core::Ref<EFX::SplineBrushEffect> brush_;
};

TEST_F(SplineBrush, StampsAddTheirAlphaWhereTheFrameShowsThrough)
{
    const struct { float time; int stamps; } cases[] = {{2.0f, 1}, {2.5f, 9}};
    for (const auto& c : cases) {
        // With a white frame under a black texture, the red value read back directly measures how
        // much of the frame shows through.
        clearWindow(1, 1, 1);
        brush_->render(&renderer(), c.time);
        const int centre = screenPixel(320, 240)[0];
        // The tolerance applies to the average per stamp: one stamp may give 8 to 13, nine stamps
        // 65 to 118.
        EXPECT_NEAR(double(centre) / c.stamps, 10.2, 3.0) << c.stamps << " stamps give " << centre;
        EXPECT_EQ(screenPixel(320 + 40, 240)[0], 0) << "outside the stamp the texture covers the frame";
        EXPECT_EQ(screenPixel(10, 10)[0], 0);
        // A channel left masked would also hold back later clears, since glClear obeys the colour
        // mask.
        GLboolean colorMask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]) << "every channel written again";
    }
}

TEST_F(SplineBrush, MissingTexturesLeaveTheFrameUntouched)
{
    for (const char* key : {"Texture", "Brush"}) {
        setString(*brush_, key, "unknown");
        // Cleared directly with alpha 1 because the comparison below includes alpha: a stroke
        // painted into destination alpha alone would leave the colours white and go unnoticed
        // otherwise.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        brush_->render(&renderer(), 5);
        const Pixel got = screenPixel(320, 240);
        EXPECT_EQ(got, rgba(255, 255, 255, 255)) << key << ": " << EFXTest::show(got) << " alpha " << int(got[3]);
        // Puts the valid name back so that the next pass lacks only the other texture. Building a
        // std::string makes the comparison go by content instead of by pointer.
        setString(*brush_, key, key == std::string("Texture") ? "black" : "brush");
    }
}

} // namespace
