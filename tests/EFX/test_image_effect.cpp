// The image effect drawn for real: where the rectangle lands for positions, pivots,
// turns, scales and sizes; the texture's orientation and the colour's modulation; a
// missing texture; one and two passes of the drawing modes; a faded-out image left out;
// re-initialisation through notifying parameters only; the GL state it leaves behind.
#include "EFX/EffectGLTest.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/image/ImageEffect.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

using EFXTest::near;
using EFXTest::Pixel;
using EFXTest::rgba;
using EFXTest::show;
using Point = std::array<int, 2>; // virtual screen, y downward

// One placement and the pixels that prove it. Points in "inside" must be white and those in
// "outside" black. In most rows they lie one or two pixels off the expected edges, so rounding
// exactly on an edge does not decide the result.
struct PlaceCase {
    const char* name;
    Math::Vector2 position, pivot, scale;
    float angleDeg;
    int width, height;
    std::vector<Point> inside, outside;
};

// The position is the rectangle's centre and the pivot an offset from it that stays fixed under
// turning and scaling. For "ScaledAboutCentre" the half width is 160 * 1.5 = 240 and the half
// height 120 * 0.5 = 60, which gives x 80..560 and y 180..300. In "DoubledAboutTopLeft" the pivot
// (-160, -120) names the corner (160, 120), and the doubled image runs off the right and bottom of
// the screen.
const PlaceCase kPlacements[] = {
    {"Defaults", {320, 240}, {0, 0}, {1, 1}, 0, 320, 240,
     {{161, 121}, {478, 358}, {320, 240}}, {{158, 118}, {482, 240}, {320, 362}}},
    // Turns about the bottom-right corner (480, 360): x 480..720, y 40..360.
    {"QuarterTurnAboutCorner", {320, 240}, {160, 120}, {1, 1}, 90, 320, 240,
     {{482, 42}, {560, 200}, {638, 358}}, {{320, 240}, {478, 200}, {560, 38}, {560, 362}}},
    // Turns about the centre: 240 wide, 320 tall.
    {"QuarterTurnAboutCentre", {320, 240}, {0, 0}, {1, 1}, 90, 320, 240,
     {{202, 82}, {438, 398}}, {{190, 240}, {320, 78}, {450, 240}}},
    {"ScaledAboutCentre", {320, 240}, {0, 0}, {1.5f, 0.5f}, 0, 320, 240,
     {{82, 182}, {558, 298}}, {{78, 240}, {320, 178}, {320, 302}}},
    // The top-left corner stays at (160, 120).
    {"DoubledAboutTopLeft", {320, 240}, {-160, -120}, {2, 2}, 0, 320, 240,
     {{162, 122}, {638, 478}}, {{158, 240}, {320, 118}}},
    // Half width 160.5: the right edge at 480.75 covers the pixel whose centre is 480.5.
    {"OddWidthHasHalfPixelHalves", {320.25f, 240}, {0, 0}, {1, 1}, 0, 321, 240,
     {{480, 240}, {160, 240}}, {{481, 240}, {159, 240}}},
    {"NegativeSizeMirrors", {320, 240}, {0, 0}, {1, 1}, 0, -320, -240, {{161, 121}, {478, 358}}, {{158, 118}}},
    {"ZeroWidthDrawsNothing", {320, 240}, {0, 0}, {1, 1}, 0, 0, 240, {}, {{320, 240}, {321, 240}}},
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageEffectTest : public EFXTest::EffectGLTest {
protected:
    // Runs init once before a test touches any parameter. Later changes reach the effect either
    // because render reads the parameter or because its notify flag runs init again.
    Core::Ref<EFX::ImageEffect> makeEffect()
    {
        Core::Ref<EFX::ImageEffect> effect(new EFX::ImageEffect);
        effect->init();
        return effect;
    }
    // Changes only the parameter. The effect picks the new mode up because the image effect's
    // "DrawMode" has its notify flag set; with that flag cleared, the call has no visible result.
    void setMode(EFX::Node& effect, const char* mode)
    {
        Core::refCast<Core::EnumVariable>(effect.findVariable("DrawMode"))->setValueByName(mode);
    }
};

class ImagePlacement : public ImageEffectTest, public testing::WithParamInterface<PlaceCase> {};

// No init follows these changes, and position, pivot, scale, angle, width and height do not
// notify. The picture is therefore right only if render takes their current values.
TEST_P(ImagePlacement, CoversExactlyItsRectangle)
{
    const PlaceCase& c = GetParam();
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    set<Core::Vector2Variable>(*effect, "Position", c.position);
    set<Core::Vector2Variable>(*effect, "PivotPoint", c.pivot);
    set<Core::Vector2Variable>(*effect, "Scale", c.scale);
    set<Core::FloatVariable>(*effect, "Angle", c.angleDeg);
    set<Core::IntegerVariable>(*effect, "Width", c.width);
    set<Core::IntegerVariable>(*effect, "Height", c.height);
    effect->render(&renderer(), 0);
    // The default colour is white and no texture is set, so covered pixels are pure white. A row
    // without inside points, such as the zero width, skips this loop and is judged by its outside
    // points alone.
    for (const Point& p : c.inside)
        EXPECT_TRUE(near(screenPixel(p[0], p[1]), rgba(255, 255, 255))) << p[0] << ", " << p[1];
    for (const Point& p : c.outside)
        EXPECT_TRUE(near(screenPixel(p[0], p[1]), rgba(0, 0, 0))) << p[0] << ", " << p[1];
}

INSTANTIATE_TEST_SUITE_P(Cases, ImagePlacement, testing::ValuesIn(kPlacements),
                         EFXTest::caseName<PlaceCase>);

// The default rectangle covers x 160..480 and y 120..360, so each texel fills a 160 by 120
// quadrant. The four sample points lie at the quadrants' centres, where neighbouring texels hardly
// mix even with smooth filtering.
TEST_F(ImageEffectTest, TextureShowsUprightAndModulatedByTheColour)
{
    // Row 0 (the top): red, green; row 1: blue, white.
    addImageTexture("quarters", 2, 2, {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(255, 255, 255)});
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    set<Core::StringVariable>(*effect, "Texture", "quarters");
    // Setting the notifying "Texture" parameter has already run the lookup, without an explicit
    // init. Stopping here separates a failed lookup from a wrong picture.
    ASSERT_TRUE(effect->getTexture());
    // Only green is halved: 255 * 0.5 rounds to 128. The green and white texels must change while
    // red and blue stay as they are, which tells modulation from replacement.
    set<Core::Vector4Variable>(*effect, "Color", Math::Vector4(1, 0.5f, 1, 1));
    effect->render(&renderer(), 0);
    EXPECT_TRUE(near(screenPixel(240, 180), rgba(255, 0, 0))) << show(screenPixel(240, 180));
    EXPECT_TRUE(near(screenPixel(400, 180), rgba(0, 128, 0))) << show(screenPixel(400, 180));
    EXPECT_TRUE(near(screenPixel(240, 300), rgba(0, 0, 255))) << show(screenPixel(240, 300));
    EXPECT_TRUE(near(screenPixel(400, 300), rgba(255, 128, 255))) << show(screenPixel(400, 300));
    EXPECT_TRUE(near(screenPixel(100, 100), rgba(0, 0, 0)));
    EXPECT_FALSE(renderer().getBoundTexture(0)); // unbound again
}

// An unknown name gives a null texture, and render then draws the plain coloured rectangle. Green
// is used because it differs both from the black background and from the default white.
TEST_F(ImageEffectTest, TextureTheLibraryLacksLeavesTheColouredQuad)
{
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    set<Core::StringVariable>(*effect, "Texture", "nowhere");
    set<Core::Vector4Variable>(*effect, "Color", Math::Vector4(0, 1, 0, 1));
    EXPECT_FALSE(effect->getTexture());
    effect->render(&renderer(), 0);
    EXPECT_TRUE(near(screenPixel(320, 240), rgba(0, 255, 0))) << show(screenPixel(320, 240));
}

TEST_F(ImageEffectTest, OnlyNotifyingParametersRunInitAgain)
{
    addImageTexture("red", 1, 1, {rgba(255, 0, 0)});
    Core::Ref<Rend::TextureImage> blue = addImageTexture("blue", 1, 1, {rgba(0, 0, 255)});
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    set<Core::StringVariable>(*effect, "Texture", "red");
    // The effect keeps its own reference, so it can still draw the texture after the library has
    // let go of it. From here on a second lookup of "red" would find nothing, which makes an
    // unwanted init visible: the image would turn white.
    Rend::TextureLibrary::instance().removeTexture(effect->getTexture());

    set<Core::Vector4Variable>(*effect, "Color", Math::Vector4(1, 1, 1, 1)); // no lookup again
    effect->render(&renderer(), 0);
    EXPECT_TRUE(near(screenPixel(320, 240), rgba(255, 0, 0))) << show(screenPixel(320, 240));

    set<Core::StringVariable>(*effect, "Texture", "blue"); // looked up again
    EXPECT_EQ(effect->getTexture(), Core::Ref<Rend::Texture>(blue));
    effect->render(&renderer(), 0);
    EXPECT_TRUE(near(screenPixel(320, 240), rgba(0, 0, 255))) << show(screenPixel(320, 240));
}

// A drawing mode by name, with a readable test name beside it. The expected grey is the same for
// both modes, so it is not part of the case.
struct PassCase {
    const char* name;
    const char* mode;
};

void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImagePasses : public ImageEffectTest, public testing::WithParamInterface<PassCase> {};

// On grey 0.5 with a colour of 0.5: "screen" (two passes) gives 1 - 0.5 * 0.5; with colour
// 0.25, "additive" (one pass) gives 0.75 too. A pass too many or too few gives 1, 0.25 or 0.5.
TEST_P(ImagePasses, DrawModesBlendInTheirNumberOfPasses)
{
    // 128 / 255 is used instead of 0.5 because an 8-bit colour buffer can hold it exactly, so the
    // starting grey does not depend on rounding.
    clearWindow(128 / 255.0f, 128 / 255.0f, 128 / 255.0f);
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    setMode(*effect, GetParam().mode);
    // The level is chosen so that both modes end at 0.75, which is 191 of 255. The tolerance of 4
    // below leaves room for the rounding of several blends in 8 bits.
    const float level = std::string(GetParam().mode) == "screen" ? 0.5f : 0.25f;
    set<Core::Vector4Variable>(*effect, "Color", Math::Vector4(level, level, level, 1));
    effect->render(&renderer(), 0);
    EXPECT_TRUE(near(screenPixel(320, 240), rgba(191, 191, 191), 4)) << show(screenPixel(320, 240));
    EXPECT_TRUE(near(screenPixel(100, 100), rgba(128, 128, 128)));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

INSTANTIATE_TEST_SUITE_P(Modes, ImagePasses, testing::Values(PassCase{"ScreenTwice", "screen"},
                                                             PassCase{"AdditiveOnce", "additive"}),
                         EFXTest::caseName<PassCase>);

// "drawn" says whether any sample may reach the frame buffer, and "after" is the grey expected
// afterwards. Both are needed, because an image that blends in nothing leaves the same grey
// whether it was drawn or skipped.
struct FadeCase {
    const char* name;
    const char* mode;
    Math::Vector4 color;
    bool drawn;
    Pixel after; // on grey 0.5, under a white texture
};

void PrintTo(const FadeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Additive white with alpha 2 / 255 adds 2 to the grey, 128 + 2 = 130, so a nearly faded image
// must still be drawn. "opaque" replaces what lies beneath it even at alpha 0; skipping it would
// leave 128 where black is expected.
const FadeCase kFades[] = {
    {"AdditiveFadedOut", "additive", {0, 0, 0, 0}, false, rgba(128, 128, 128)},
    {"AlphaFadedOut", "src", {1, 0.5f, 0.25f, 0}, false, rgba(128, 128, 128)},
    {"AdditiveAlmostOut", "additive", {1, 1, 1, 2 / 255.0f}, true, rgba(130, 130, 130)},
    {"OpaqueFadedOutStillCovers", "opaque", {1, 1, 1, 0}, true, rgba(0, 0, 0)},
};

class ImageFades : public ImageEffectTest, public testing::WithParamInterface<FadeCase> {};

// A faded-out image that blends in nothing passes no sample, and the picture and the state
// it leaves are as if it had been drawn.
TEST_P(ImageFades, AFadedOutImageIsLeftOutWhereItBlendsInNothing)
{
    const FadeCase& c = GetParam();
    clearWindow(128 / 255.0f, 128 / 255.0f, 128 / 255.0f);
    addImageTexture("white", 1, 1, {rgba(255, 255, 255)});
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    set<Core::StringVariable>(*effect, "Texture", "white");
    setMode(*effect, c.mode);
    set<Core::Vector4Variable>(*effect, "Color", c.color);
    // Depth writes are switched off first so that finding them on at the end proves render turned
    // them on, including in the rows where it draws nothing.
    glDepthMask(GL_FALSE);
    GLuint query = 0;
    glGenQueries(1, &query);
    // Counts the samples that pass the depth and stencil tests between begin and end. Only render
    // may run inside the pair, since other drawing would be counted too.
    glBeginQuery(GL_SAMPLES_PASSED, query);
    effect->render(&renderer(), 0);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    // Asking for GL_QUERY_RESULT waits until the GPU has finished counting, so no separate check
    // for availability is needed.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    EXPECT_EQ(samples > 0, c.drawn) << samples;
    // A skipped image must leave the grey exactly as it was, hence tolerance 0. A drawn one may be
    // off by one through rounding.
    EXPECT_TRUE(near(screenPixel(320, 240), c.after, c.drawn ? 1 : 0)) << show(screenPixel(320, 240));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

INSTANTIATE_TEST_SUITE_P(Fades, ImageFades, testing::ValuesIn(kFades), EFXTest::caseName<FadeCase>);

// With "src over" and alpha 1 the colour replaces the grey: 0.25 * 255 is about 64. Had "additive"
// been picked up, the pixel would be near 191, so the two outcomes cannot be confused.
TEST_F(ImageEffectTest, DrawModeIsReadOnlyByInit)
{
    clearWindow(128 / 255.0f, 128 / 255.0f, 128 / 255.0f);
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    set<Core::Vector4Variable>(*effect, "Color", Math::Vector4(0.25f, 0.25f, 0.25f, 1));
    // A new mode that does not run init is not seen.
    Core::refCast<Core::EnumVariable>(effect->findVariable("DrawMode"))->setNotify(0);
    setMode(*effect, "additive");
    effect->render(&renderer(), 0);
    EXPECT_TRUE(near(screenPixel(320, 240), rgba(64, 64, 64))) << show(screenPixel(320, 240)); // still "src over"
}

// Sets up a state that differs from the defaults before drawing, then reads it back. Depth test
// and culling must survive, while depth writes and the matrix mode are left at fixed values
// whatever they were before.
TEST_F(ImageEffectTest, LeavesDepthWritesOnAndTheEnableBitsAsFound)
{
    Core::Ref<Rend::TextureImage> texture = addImageTexture("one", 1, 1, {rgba(255, 255, 255)});
    Core::Ref<EFX::ImageEffect> effect = makeEffect();
    set<Core::StringVariable>(*effect, "Texture", "one");
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Leaves the projection matrix current on purpose of the later check: render must end in
    // modelview mode. A projection stack depth of 1 then shows that every push on it was matched
    // by a pop.
    glMatrixMode(GL_PROJECTION);
    effect->render(&renderer(), 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    GLint matrixMode = 0, envMode = 0, wrapS = 0, depth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, GL_MODULATE);
    // The wrap mode belongs to the texture object and can only be queried through the bound
    // texture. Render has left none bound, so the texture is bound for the query and unbound
    // again.
    glBindTexture(GL_TEXTURE_2D, texture->getTextureId());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(wrapS, GL_REPEAT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

} // namespace
