// The blurs that feed back through an internal texture, drawn for real: the GLSL blur and
// glow with the show's programs (and with probe programs that show which uniforms each pass
// received), and the radial and spiral zoom blurs. Pictures are 64 x 64 with one bright
// pixel, so spreading, drift and turning can be read off a few pixels and sums.
#include "EFX/PostEffectFixture.h"

#include "EFX/post/BlurEffect.h"
#include "EFX/post/GlowEffect.h"
#include "EFX/post/RadialBlurEffect.h"
#include "EFX/post/SpiralBlurEffect.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace PostEffectTesting;

constexpr int kSize = 64;
constexpr int kBackground = 50; // grey the frame holds before an effect

// Black with one white pixel at (x, y) of the image (row 0 at the top).
PixelAt brightPixelAt(int bx, int by)
{
    return [bx, by](int x, int y) { return x == bx && y == by ? grey(255) : Pixel{0, 0, 0, 255}; };
}

class FeedbackBlurTest : public OnGreyTest<kBackground> {
protected:
    // Runs the effect with "Source" and "Destination" set (which runs init).
    template <class E>
    Core::Ref<E> makeEffect(const std::string& source, const std::string& destination)
    {
        Core::Ref<E> effect(new E);
        effect->init();
        setString(*effect, "Source", source);
        setString(*effect, "Destination", destination);
        return effect;
    }

    // True when the frame holds only the background everywhere the blurs could draw.
    static bool untouched() { return OnGreyTest::untouched(256, 256); }
};

// ---- GLSL blur and glow -------------------------------------------------------------

TEST_F(FeedbackBlurTest, BlurSpreadsABrightPixelKeepsTheMeanAndFillsTheDestination)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32), 1); // linear, as the program's taps expect
    Core::Ref<Rend::InternalTexture> destination = addInternal("blurred", kSize, kSize);
    addShowProgram("blur.glsl");
    auto blur = makeEffect<EFX::BlurEffect>("dot", "blurred");

    blur->render(&renderer(), 0);

    const Picture frame = readFrame(0, 0, kSize, kSize);
    // Image row 32 from the top is window row 31 from the bottom: the picture stays upright.
    const int peak = frame.red(32, 31);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 128) << "spread, not kept";
    EXPECT_GT(frame.red(35, 31), 0);
    EXPECT_GT(frame.red(32, 28), 0);
    EXPECT_GT(frame.red(34, 33), 0);
    EXPECT_EQ(frame.red(40, 31), 0);
    EXPECT_EQ(frame.red(32, 20), 0);
    EXPECT_NEAR(frame.redSum(0, 0, kSize, kSize), 255, 30) << "the weights sum to one";

    const Picture copied = readTexture(*destination, kSize, kSize);
    EXPECT_EQ(copied.rgba, frame.rgba) << "the destination holds the last pass";
    EXPECT_EQ(readFrame(kSize, 0, 64, 64).redValues(0, 0, 64, 64), std::set<int>{kBackground})
        << "nothing drawn outside the destination's rectangle";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(FeedbackBlurTest, MorePassPairsSpreadFurther)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32), 1);
    addInternal("blurred", kSize, kSize);
    addShowProgram("blur.glsl");
    auto blur = makeEffect<EFX::BlurEffect>("dot", "blurred");
    blur->render(&renderer(), 0);
    const int onePairPeak = readFrame(0, 0, kSize, kSize).red(32, 31);

    setInt(*blur, "Iterations", 3);
    blur->render(&renderer(), 0);
    const Picture frame = readFrame(0, 0, kSize, kSize);
    EXPECT_LT(frame.red(32, 31), onePairPeak);
    EXPECT_GT(frame.red(38, 31), 0);
    EXPECT_NEAR(frame.redSum(0, 0, kSize, kSize), 255, 40);
}

// Every pass after the first reads the destination, which holds the frame bottom row
// first: blur and glow must still blend it upright, or the picture would flip from pass to
// pass and a dot near the top would leave copies near the bottom.
TEST_F(FeedbackBlurTest, BlurAndGlowKeepThePictureUprightOverManyPasses)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 8), 1);
    addInternal("blurred", kSize, kSize);
    addShowProgram("blur.glsl");
    addShowProgram("glow.glsl");
    for (const Core::Ref<EFX::Effect>& effect : {Core::Ref<EFX::Effect>(makeEffect<EFX::BlurEffect>("dot", "blurred")),
                                                 Core::Ref<EFX::Effect>(makeEffect<EFX::GlowEffect>("dot", "blurred"))}) {
        setInt(*effect, "Iterations", 3);
        clearTo(0, 0, 0, 1);
        effect->render(&renderer(), 0);
        const Picture frame = readFrame(0, 0, kSize, kSize);
        EXPECT_GT(frame.redSum(20, 45, 45, kSize), 150) << "around window row 55, image row 8";
        EXPECT_EQ(frame.redSum(0, 0, kSize, 32), 0);
    }
}

// A probe "blur.glsl" that shows the "scale" of the two passes: each pass adds its scale
// times (64, 32) to what it reads, so a 256 x 128 destination ends at 0.25 + 0.25.
TEST_F(FeedbackBlurTest, ScaleIsOneTexelOfTheDestinationAlongEachPass)
{
    addImage("black", 4, 4, [](int, int) { return Pixel{0, 0, 0, 255}; });
    addInternal("wide", 256, 128);
    addProgram("blur.glsl", "#vertexprogram\n"
                            "void main() { gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;"
                            " gl_Position = ftransform(); }\n"
                            "#fragmentprogram\n"
                            "uniform sampler2D Texture0; uniform vec2 scale; uniform float factor;\n"
                            "void main() { gl_FragColor = texture2D(Texture0, gl_TexCoord[0].xy) * factor"
                            " + vec4(scale.x * 64.0, scale.y * 32.0, 0.0, 0.0); }\n");
    auto blur = makeEffect<EFX::BlurEffect>("black", "wide");

    blur->render(&renderer(), 0);

    const Pixel p = readPixel(100, 60);
    EXPECT_NEAR(p[0], 64, 1) << "horizontal pass: (1/256, 0)";
    EXPECT_NEAR(p[1], 64, 1) << "vertical pass: (0, 1/128)";
    EXPECT_EQ(readPixel(300, 60)[0], kBackground);
}

// A probe "glow.glsl" that adds "color" and scales by "factor": with a source of 0.25,
// Multiply 2 and Color (0.2, 0.4, 0) the first pass gives (0.7, 0.9, 0.5); the second
// must use Factor 1 and black, keeping it. A first-pass set-up that lingered would
// double it.
TEST_F(FeedbackBlurTest, GlowPassesMultiplyAndColourToTheFirstPassOnly)
{
    addImage("quarter", 4, 4, [](int, int) { return Pixel{64, 64, 64, 255}; });
    addInternal("glowing", kSize, kSize);
    addProgram("glow.glsl", "#vertexprogram\n"
                            "void main() { gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;"
                            " gl_Position = ftransform(); }\n"
                            "#fragmentprogram\n"
                            "uniform sampler2D Texture0; uniform vec2 scale; uniform float factor;"
                            " uniform vec3 color;\n"
                            "void main() { vec4 c = texture2D(Texture0, gl_TexCoord[0].xy);"
                            " gl_FragColor = vec4(c.rgb * factor + color, 1.0) + 0.0 * vec4(scale, 0.0, 0.0); }\n");
    auto glow = makeEffect<EFX::GlowEffect>("quarter", "glowing");
    setFloat(*glow, "Multiply", 2);
    setFloat(*glow, "Factor", 1);
    setVec4(*glow, "Color", 0.2f, 0.4f, 0.0f, 0.9f);

    glow->render(&renderer(), 0);

    const Pixel p = readPixel(10, 10);
    EXPECT_NEAR(p[0], 0.7 * 255, 2);
    EXPECT_NEAR(p[1], 0.9 * 255, 2);
    EXPECT_NEAR(p[2], 0.5 * 255, 2);

    setFloat(*glow, "Factor", 0.5f); // takes effect on the next frame, without init
    glow->render(&renderer(), 0);
    EXPECT_NEAR(readPixel(10, 10)[2], 0.25 * 255, 2);
}

TEST_F(FeedbackBlurTest, GlowWithTheShowProgramBrightensAndSpreads)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32), 1);
    addInternal("glowing", kSize, kSize);
    addShowProgram("glow.glsl");
    auto glow = makeEffect<EFX::GlowEffect>("dot", "glowing");
    setFloat(*glow, "Multiply", 2);
    setVec4(*glow, "Color", 1, 0, 0, 1);

    glow->render(&renderer(), 0);

    const Picture frame = readFrame(0, 0, kSize, kSize);
    EXPECT_GT(frame.red(34, 31), frame.at(34, 31)[1]) << "tinted red";
    EXPECT_GT(frame.redSum(0, 0, kSize, kSize), 255 * 2) << "brightened";
    EXPECT_EQ(frame.red(45, 31), 0);
}

struct PassCountCase {
    const char* name;
    int32_t iterations;
    bool draws;
    friend void PrintTo(const PassCountCase& c, std::ostream* os) { *os << c.name; }
};

class BlurPassCount : public FeedbackBlurTest, public testing::WithParamInterface<PassCountCase> {};

// Below one pass pair nothing is drawn; a huge count is bounded, so the frame finishes.
TEST_P(BlurPassCount, DrawsOnlyForAtLeastOnePairAndFinishesForAnyCount)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32));
    addInternal("blurred", kSize, kSize);
    addShowProgram("blur.glsl");
    auto blur = makeEffect<EFX::BlurEffect>("dot", "blurred");
    setInt(*blur, "Iterations", GetParam().iterations);

    blur->render(&renderer(), 0);

    EXPECT_EQ(untouched(), !GetParam().draws);
    EXPECT_EQ(renderer().getCurrentProgram(), nullptr) << "the program is unbound again";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

const PassCountCase kPassCounts[] = {
    {"zero", 0, false},
    {"negative", -7, false},
    {"one", 1, true},
    {"huge", INT_MAX, true},
};
INSTANTIATE_TEST_SUITE_P(Iterations, BlurPassCount, testing::ValuesIn(kPassCounts),
                         caseName<PassCountCase>);

// ---- What makes a feedback blur draw nothing -----------------------------------------

struct MissingCase {
    const char* name;
    const char* source;
    const char* destination;
    friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
};

class FeedbackBlurMissing : public FeedbackBlurTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(FeedbackBlurMissing, EveryBlurDrawsNothingAndLeavesTheFrame)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32));
    addInternal("blurred", kSize, kSize);
    addInternal("empty", 0, 0);
    addShowProgram("blur.glsl");
    addShowProgram("glow.glsl");
    const MissingCase& c = GetParam();
    const Core::Ref<EFX::Effect> effects[] = {
        makeEffect<EFX::BlurEffect>(c.source, c.destination), makeEffect<EFX::GlowEffect>(c.source, c.destination),
        makeEffect<EFX::RadialBlurEffect>(c.source, c.destination),
        makeEffect<EFX::SpiralBlurEffect>(c.source, c.destination)};
    for (const auto& effect : effects) {
        effect->render(&renderer(), 0);
        EXPECT_TRUE(untouched());
    }
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

const MissingCase kMissing[] = {
    {"noSourceName", "", "blurred"},
    {"unknownSource", "nothing", "blurred"},
    {"unknownDestination", "dot", "nothing"},
    {"imageAsDestination", "dot", "dot"},
    {"destinationWithoutArea", "dot", "empty"},
};
INSTANTIATE_TEST_SUITE_P(Names, FeedbackBlurMissing, testing::ValuesIn(kMissing),
                         caseName<MissingCase>);

TEST_F(FeedbackBlurTest, BlurAndGlowWithoutTheirProgramOrItsSamplerDrawNothing)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32));
    addInternal("blurred", kSize, kSize);
    auto blur = makeEffect<EFX::BlurEffect>("dot", "blurred");
    auto glow = makeEffect<EFX::GlowEffect>("dot", "blurred");
    blur->render(&renderer(), 0);
    glow->render(&renderer(), 0);
    EXPECT_TRUE(untouched()) << "no program loaded";

    const char* const noSampler = "#vertexprogram\nvoid main() { gl_Position = ftransform(); }\n"
                                  "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    addProgram("blur.glsl", noSampler);
    addProgram("glow.glsl", noSampler);
    blur->init();
    glow->init();
    blur->render(&renderer(), 0);
    glow->render(&renderer(), 0);
    EXPECT_TRUE(untouched()) << "no sampler \"Texture0\"";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// ---- Radial and spiral blur ----------------------------------------------------------

TEST_F(FeedbackBlurTest, RadialBlurStreaksOutwardFromTheCentreWithoutDrift)
{
    addImage("dot", kSize, kSize, brightPixelAt(40, 32));
    Core::Ref<Rend::InternalTexture> destination = addInternal("zoomed", kSize, kSize);
    auto radial = makeEffect<EFX::RadialBlurEffect>("dot", "zoomed");
    setVec2(*radial, "Origin", 0.5f, 0.5f); // Center = Origin: every copy centred

    radial->render(&renderer(), 0);

    const Picture frame = readFrame(0, 0, kSize, kSize);
    EXPECT_GT(frame.redSum(41, 30, 46, 33), 0) << "copies grown away from the centre";
    EXPECT_EQ(frame.redSum(30, 25, 39, 38), 0) << "nothing moves toward the centre";
    EXPECT_EQ(frame.redSum(40, 0, kSize, 28), 0) << "nor up or down";
    EXPECT_EQ(readTexture(*destination, kSize, kSize).rgba, frame.rgba);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// The first pass (from the source) and the later ones (from the destination, copied back
// from the frame) all draw the picture upright: a pass that read either upside down would
// blend a mirror image over the bottom of the frame.
TEST_F(FeedbackBlurTest, EveryPassKeepsThePictureUpright)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 8)); // near the top of the picture
    addInternal("zoomed", kSize, kSize);
    for (const Core::Ref<EFX::Effect>& effect : {Core::Ref<EFX::Effect>(makeEffect<EFX::RadialBlurEffect>("dot", "zoomed")),
                                                 Core::Ref<EFX::Effect>(makeEffect<EFX::SpiralBlurEffect>("dot", "zoomed"))}) {
        setVec2(*effect, "Origin", 0.5f, 0.5f);
        for (int radius : {1, 8}) {
            setInt(*effect, "Radius", radius);
            clearTo(0, 0, 0, 1);
            effect->render(&renderer(), 0);
            const Picture frame = readFrame(0, 0, kSize, kSize);
            EXPECT_GT(frame.redSum(28, 52, 37, kSize), 200) << "the top of the picture is at the top of the frame";
            EXPECT_EQ(frame.redSum(0, 0, kSize, 40), 0) << "Radius " << radius;
        }
    }
}

// Each later pass lays the grown copy at half opacity over the last result: a checkerboard
// turns into blended greys and keeps its mean (an opaque or additive pass would not).
TEST_F(FeedbackBlurTest, ZoomBlursSpreadACheckerboardAndKeepItsMean)
{
    addImage("checks", kSize, kSize, [](int x, int y) { return grey(((x / 8 + y / 8) % 2) * 255); });
    addInternal("zoomed", kSize, kSize)->setFilter(0); // nearest: only blending can make greys
    for (const Core::Ref<EFX::Effect>& effect : {Core::Ref<EFX::Effect>(makeEffect<EFX::RadialBlurEffect>("checks", "zoomed")),
                                                 Core::Ref<EFX::Effect>(makeEffect<EFX::SpiralBlurEffect>("checks", "zoomed"))}) {
        setVec2(*effect, "Origin", 0.5f, 0.5f);
        effect->render(&renderer(), 0);
        const Picture frame = readFrame(0, 0, kSize, kSize);
        EXPECT_NEAR(double(frame.redSum(0, 0, kSize, kSize)) / (kSize * kSize), 127.5, 4);
        EXPECT_GT(frame.redValues(0, 0, kSize, kSize).size(), 4u) << "blended greys between black and white";
    }
}

struct DriftCase {
    const char* name;
    bool spiral;
    bool trailsLeft;
    friend void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }
};

class ZoomBlurDrift : public FeedbackBlurTest, public testing::WithParamInterface<DriftCase> {};

// Origin a quarter of the width left of the centre: the radial blur's copies drift toward
// it (2 i (o.x - m.x) W / W = -0.5 i pixels for pass i of Radius 8), the spiral blur's away.
TEST_P(ZoomBlurDrift, CopiesDriftTowardOrAwayFromOrigin)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32));
    addInternal("zoomed", kSize, kSize);
    Core::Ref<EFX::Effect> effect;
    if (GetParam().spiral)
        effect = makeEffect<EFX::SpiralBlurEffect>("dot", "zoomed");
    else
        effect = makeEffect<EFX::RadialBlurEffect>("dot", "zoomed");
    setVec2(*effect, "Origin", 0.25f, 0.5f);

    effect->render(&renderer(), 0);

    const Picture frame = readFrame(0, 0, kSize, kSize);
    const long left = frame.redSum(26, 29, 31, 34);
    const long right = frame.redSum(34, 29, 39, 34);
    if (GetParam().trailsLeft) {
        EXPECT_GT(left, 0);
        EXPECT_EQ(right, 0);
    } else {
        EXPECT_GT(right, 0);
        EXPECT_EQ(left, 0);
    }
}

const DriftCase kDrifts[] = {{"radialTowardOrigin", false, true}, {"spiralAwayFromOrigin", true, false}};
INSTANTIATE_TEST_SUITE_P(Drift, ZoomBlurDrift, testing::ValuesIn(kDrifts),
                         caseName<DriftCase>);

// Twist 90: the last pass turns the picture a quarter turn, so a pixel right of the
// centre leaves copies above or below it; without twist it leaves none there.
TEST_F(FeedbackBlurTest, SpiralTwistTurnsTheCopies)
{
    addImage("dot", kSize, kSize, brightPixelAt(48, 32));
    addInternal("zoomed", kSize, kSize);
    auto spiral = makeEffect<EFX::SpiralBlurEffect>("dot", "zoomed");
    setVec2(*spiral, "Origin", 0.5f, 0.5f);
    auto offAxis = [] {
        const Picture frame = readFrame(0, 0, kSize, kSize);
        return frame.redSum(24, 0, 41, 20) + frame.redSum(24, 44, 41, kSize);
    };

    spiral->render(&renderer(), 0);
    EXPECT_EQ(offAxis(), 0);

    setFloat(*spiral, "Twist", 90);
    spiral->render(&renderer(), 0);
    EXPECT_GT(offAxis(), 0);
}

struct RadiusCase {
    const char* name;
    int32_t radius;
    bool draws;
    friend void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }
};

class ZoomBlurRadius : public FeedbackBlurTest, public testing::WithParamInterface<RadiusCase> {};

TEST_P(ZoomBlurRadius, NoPassBelowOneAndAHugeRadiusFinishes)
{
    addImage("dot", kSize, kSize, brightPixelAt(32, 32));
    addInternal("zoomed", kSize, kSize);
    for (const Core::Ref<EFX::Effect>& effect : {Core::Ref<EFX::Effect>(makeEffect<EFX::RadialBlurEffect>("dot", "zoomed")),
                                                 Core::Ref<EFX::Effect>(makeEffect<EFX::SpiralBlurEffect>("dot", "zoomed"))}) {
        clearTo(kBackground / 255.0f, kBackground / 255.0f, kBackground / 255.0f, 1);
        setInt(*effect, "Radius", GetParam().radius);
        effect->render(&renderer(), 0);
        EXPECT_EQ(untouched(), !GetParam().draws);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 640) << "viewport restored";
        EXPECT_EQ(viewport[3], 480);
    }
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

const RadiusCase kRadii[] = {
    {"zero", 0, false}, {"negative", -8, false}, {"one", 1, true}, {"huge", INT_MAX, true}};
INSTANTIATE_TEST_SUITE_P(Radius, ZoomBlurRadius, testing::ValuesIn(kRadii),
                         caseName<RadiusCase>);

} // namespace
