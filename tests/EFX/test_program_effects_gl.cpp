// The post effects that draw through GLSL programs, drawn for real: the show's programs
// compile and declare what the effects bind; displacement, tone mapping, pixelation and
// posterisation give the pictures their programs describe on gradients; the filter, blend
// and dither effects place, bind and pass what they should (seen through probe programs);
// a missing program or texture draws nothing; the drawing mode applies.
#include "EFX/PostEffectFixture.h"

#include "Core/variables/EnumVariable.h"
#include "EFX/image/BlendEffect.h"
#include "EFX/post/DisplacementEffect.h"
#include "EFX/post/DitherEffect.h"
#include "EFX/post/FilterEffect.h"
#include "EFX/post/TextureProgramEffect.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace PostEffectTesting;

// A middle grey lets a draw that darkens, one that brightens and one that leaves the screen alone
// give different readings.
constexpr int kBackground = 128;

// The vertex half shared by the probe programs. Each probe appends its own "#fragmentprogram"
// part, which can read texture coordinate set 0 and no other.
const char* const kPlainVertex = "#vertexprogram\n"
                                 "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

// Red rises from 0 to 255 left to right; green from 0 to 255 bottom to top (the picture's
// rows are read from the bottom of the screen up by these effects).
Pixel gradientAt(int x, int y)
{
    // The casts wrap above 255, so the gradient holds only for pictures of up to 256 x 256.
    return {uint8_t(x), uint8_t(y), 0, 255};
}

// Base for the tests here: a grey window, texture units 0 to 3 emptied, and helpers to build an
// effect and choose its drawing mode.
class ProgramEffectTest : public OnGreyTest<kBackground> {
protected:
    void SetUp() override
    {
        OnGreyTest::SetUp();
        // A skip inside the base SetUp returns from that function only, so without this test the
        // GL calls below would still run.
        if (IsSkipped())
            return;
        // A unit an effect does not bind must not show a texture left there by another test.
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // Later texture calls act on whichever unit is active, so unit 0 is selected again after
        // the loop has left unit 3 active.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }

    template <class E>
    Core::Ref<E> make()
    {
        // init runs on the default parameters, before the test sets its own, so the effects have
        // to take up textures, programs and modes that are set later.
        Core::Ref<E> effect(new E);
        effect->init();
        return effect;
    }

    static void setDrawMode(Core::VariableMap& effect, const char* name)
    {
        Core::Ref<Core::EnumVariable> mode = Core::refCast<Core::EnumVariable>(effect.findVariable("DrawMode"));
        // A failed assertion leaves this helper but not the calling test. ASSERT macros also need
        // a function returning void, which is why this one reports nothing back.
        ASSERT_TRUE(mode);
        mode->setValueByName(name);
    }
};

// ---- The show's programs -------------------------------------------------------------

struct ShowProgramCase {
    const char* name;
    const char* file;
    std::vector<std::string> samplers;
    // googletest finds this by argument lookup and prints the case by name; without it a failure
    // would show the raw bytes of the struct.
    friend void PrintTo(const ShowProgramCase& c, std::ostream* os) { *os << c.name; }
};

class ShowPrograms : public ProgramEffectTest, public testing::WithParamInterface<ShowProgramCase> {};

TEST_P(ShowPrograms, CompileAndDeclareTheSamplersTheEffectBinds)
{
    Core::Ref<Rend::GLSLProgram> program;
    // The program is declared outside the macro so that it outlives it, and a compile error that
    // throws is reported as a failed assertion of this case alone.
    ASSERT_NO_THROW(program = addShowProgram(GetParam().file));
    ASSERT_NE(program->getHandle(), 0u);
    // A negative unit stands for a sampler the program does not offer, which an effect would then
    // have no unit to bind its texture to.
    for (const std::string& sampler : GetParam().samplers)
        EXPECT_GE(program->findSamplerUnit(sampler), 0) << sampler;
}

const ShowProgramCase kShowPrograms[] = {
    {"blur", "blur.glsl", {"Texture0"}},
    {"glow", "glow.glsl", {"Texture0"}},
    {"displacement", "displacement.glsl", {"DisplacementMap", "Texture"}},
    {"tonemapping", "tonemapping.glsl", {"Texture"}},
    {"pixelate", "pixelate.glsl", {"Texture"}},
    {"posterize", "posterize.glsl", {"Texture"}},
    {"ditherAverage", "dither_average.glsl", {"Texture"}},
    {"ditherOrdered", "dither_ordered.glsl", {"Texture", "Pattern1"}},
    {"ditherRandom", "dither_random.glsl", {"Texture", "Pattern1"}},
    {"ditherAwp", "dither_awp.glsl", {"Texture", "Pattern1", "Pattern2"}},
};
INSTANTIATE_TEST_SUITE_P(Files, ShowPrograms, testing::ValuesIn(kShowPrograms), caseName<ShowProgramCase>);

// ---- Posterisation, pixelation, tone mapping, displacement ------------------------------

struct LevelCase {
    const char* name;
    float levels;
    // How many different red values the whole window may show. It is given separately from levels
    // because 0 and -3 are raised to 2 and a huge count is limited by the 256 values of the ramp.
    size_t distinct;
    friend void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }
};

class Posterize : public ProgramEffectTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(Posterize, LeavesOnlyTheGivenNumberOfEvenLevels)
{
    addImage("ramp", 256, 256, gradientAt);
    addShowProgram("posterize.glsl");
    auto posterize = make<EFX::PosterizeEffect>();
    setString(*posterize, "Texture", "ramp");
    setFloat(*posterize, "PosterizeLevel", GetParam().levels);

    posterize->render(&renderer(), 0);

    const Picture frame = window();
    const std::set<int> levels = frame.redValues(0, 0, 640, 480);
    EXPECT_EQ(levels.size(), GetParam().distinct);
    EXPECT_EQ(*levels.begin(), 0);
    EXPECT_EQ(*levels.rbegin(), 255);
    // Even levels split 0..255 into distinct - 1 steps: 4 levels give 85 (0, 85, 170, 255), 16
    // give 17, 256 give 1. The division has no remainder for any of the cases below.
    const int step = 255 / int(GetParam().distinct - 1);
    // Measures how far a level lies below the next multiple of step, so rounding down by one
    // passes and rounding up does not: with step 85, 84 gives 85 - 84 = 1, while 86 gives 84 and
    // fails.
    for (int level : levels)
        EXPECT_NEAR(level % step == 0 ? 0 : step - level % step, 0, 1) << level << " is not a multiple of " << step;
}

const LevelCase kLevels[] = {
    {"two", 2, 2}, {"four", 4, 4}, {"sixteen", 16, 16}, {"zeroCountsAsTwo", 0, 2}, {"negativeCountsAsTwo", -3, 2},
    {"hugeKeepsEveryValue", 1e6f, 256},
};
INSTANTIATE_TEST_SUITE_P(Levels, Posterize, testing::ValuesIn(kLevels), caseName<LevelCase>);

// True when every pixel of the size x size block at (bx, by) has one colour.
bool blockIsOneColour(const Picture& frame, int bx, int by, int size)
{
    // Compares all four channels with the block's lower left pixel. The ranges are half open, so
    // the whole block has to lie inside the window.
    for (int y = by; y < by + size; ++y)
        for (int x = bx; x < bx + size; ++x)
            if (frame.at(x, y) != frame.at(bx, by))
                return false;
    return true;
}

struct BlockCase {
    const char* name;
    float size;
    int blockPixels;   // the block side the picture shows
    size_t rowColours; // distinct colours along a row: one per block, at most one per texel
    friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
};

class Pixelate : public ProgramEffectTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(Pixelate, MakesBlocksOfOneColourOfTheGivenSize)
{
    addImage("ramp", 256, 256, gradientAt);
    addShowProgram("pixelate.glsl");
    auto pixelate = make<EFX::PixelateEffect>();
    setString(*pixelate, "Texture", "ramp");
    setFloat(*pixelate, "PixelateSize", GetParam().size);

    pixelate->render(&renderer(), 0);

    const Picture frame = window();
    // The farthest block checked still fits: with a side of 32 it covers x 480..511 and y 320..351
    // of the 640 x 480 window. For a side of 1 these checks hold trivially, and the count of
    // colours along a row does the work.
    const int s = GetParam().blockPixels;
    for (int by : {0, 5 * s, 10 * s})
        for (int bx : {0, 7 * s, 15 * s})
            EXPECT_TRUE(blockIsOneColour(frame, bx, by, s)) << bx << ',' << by;
    EXPECT_EQ(frame.redValues(0, 100, 640, 101).size(), GetParam().rowColours);
}

// A 640 pixel row holds 640 / 8 = 80, 640 / 16 = 40 and 640 / 32 = 20 blocks. At size 1
// neighbouring pixels share texels, so the 256 columns of the ramp set the limit. The huge size
// leaves one colour in the row; its 32 is just the area tested.
const BlockCase kBlocks[] = {
    {"eight", 8, 8, 80},          {"sixteen", 16, 16, 40},       {"thirtyTwo", 32, 32, 20},
    {"zeroCountsAsOne", 0, 1, 256}, {"negativeCountsAsOne", -5, 1, 256}, {"hugeIsOneBlock", 1e6f, 32, 1}};
INSTANTIATE_TEST_SUITE_P(Sizes, Pixelate, testing::ValuesIn(kBlocks), caseName<BlockCase>);

TEST_F(ProgramEffectTest, TonemappingMapsZeroToBlackAndTheWhitePointToWhite)
{
    addImage("ramp", 256, 1, [](int x, int) { return grey(x); });
    addShowProgram("tonemapping.glsl");
    auto tonemap = make<EFX::TonemappingEffect>();
    setString(*tonemap, "Texture", "ramp");
    setVec4(*tonemap, "Color", 4, 4, 4, 4); // exposure 4, white point 4: input 1 is white

    tonemap->render(&renderer(), 0);

    // The curve l (1 + l / 16) / (1 + l) with l = 4 c and 16 the white point squared. At c = 1 it
    // is 4 * 1.25 / 5 = 1, so the brightest input lands exactly on 255.
    auto expected = [](double c) {
        const double l = 4 * c;
        return 255 * l * (1 + l / 16) / (1 + l);
    };
    for (int x : {0, 80, 160, 320, 639}) {
        // Goes from the pixel centre to the texel under it: x = 320 gives floor(128.2) = 128, so c
        // = 0.502, l = 2.008 and about 191.6 is expected. Taking c from x directly would miss the
        // steps of the ramp.
        const double c = std::floor((x + 0.5) * 256 / 640) / 255; // the texel this pixel shows
        EXPECT_NEAR(readPixel(x, 240)[0], expected(c), 1.5) << x;
    }
    // The input here is texel 32, and the curve turns it into about 88.
    EXPECT_GT(readPixel(80, 240)[0], 80 * 256 / 640) << "dark tones are lifted";

    // With a white point of 0 the term that divides by its square has to be left out. The last
    // pixel shows input 1, so 1 / (1 + 1) = 0.5, or 127.5 in 8 bits.
    setVec4(*tonemap, "Color", 1, 1, 1, 0); // no white point: c / (1 + c)
    tonemap->render(&renderer(), 0);
    EXPECT_NEAR(readPixel(639, 240)[0], 128, 1);
}

TEST_F(ProgramEffectTest, DisplacementShiftsByTheMapAndWrapsTheTexture)
{
    addImage("ramp", 256, 1, [](int x, int) { return grey(x); });
    // The map's red and green stand for shifts along x and y: 255 is the full shift one way and
    // 128 the middle, meaning no shift. Green stays at 128 in both maps, so they differ along x
    // alone.
    addImage("right", 4, 4, [](int, int) { return Pixel{255, 128, 0, 255}; }); // full shift along x
    addImage("still", 4, 4, [](int, int) { return Pixel{128, 128, 0, 255}; });
    addShowProgram("displacement.glsl");
    auto displacement = make<EFX::DisplacementEffect>();
    setString(*displacement, "Texture", "ramp");
    setString(*displacement, "Displacement Map", "still");
    setVec2(*displacement, "Displacement Scale", 64, 0);

    displacement->render(&renderer(), 0);
    // The unshifted picture is drawn and kept as the reference, because 128 is not exactly the
    // middle of 0..255. Comparing two drawn pictures avoids having to predict that small
    // remainder.
    const Picture still = window();

    setString(*displacement, "Displacement Map", "right");
    displacement->render(&renderer(), 0);
    const Picture shifted = window();

    // 64 texels of 1/640: what showed at x + 64 now shows at x; past the right edge the
    // ramp repeats from its start.
    for (int x : {0, 100, 300, 500})
        EXPECT_NEAR(shifted.red(x, 240), still.red(x + 64, 240), 1) << x;
    // Pixel 620 reads 620 + 64 = 684, which is 44 past the right edge, so it shows texel 17 of the
    // repeated ramp. A clamped texture would show 255 here.
    EXPECT_LT(shifted.red(620, 240), 20);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(ProgramEffectTest, DisplacementOfZeroWidthOrHeightDrawsNothing)
{
    addImage("ramp", 256, 1, [](int x, int) { return grey(x); });
    addImage("still", 4, 4, [](int, int) { return Pixel{128, 128, 0, 255}; });
    addShowProgram("displacement.glsl");
    auto displacement = make<EFX::DisplacementEffect>();
    setString(*displacement, "Texture", "ramp");
    setString(*displacement, "Displacement Map", "still");
    // Both sizes are restored before one is set to 0, so the second round tests the height alone
    // and not two zeros together.
    for (const char* key : {"Width", "Height"}) {
        setFloat(*displacement, "Width", 640);
        setFloat(*displacement, "Height", 480);
        setFloat(*displacement, key, 0);
        displacement->render(&renderer(), 0);
        EXPECT_TRUE(untouched()) << key;
    }
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// ---- Drawing modes -------------------------------------------------------------------

struct ModeCase {
    const char* name;
    const char* mode;
    int expected; // on the grey background, for a white picture
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramEffectModes : public ProgramEffectTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ProgramEffectModes, TheModeReadByInitBlendsThePicture)
{
    addImage("white", 4, 4, [](int, int) { return grey(255); });
    addShowProgram("posterize.glsl");
    auto posterize = make<EFX::PosterizeEffect>();
    setString(*posterize, "Texture", "white");
    // The mode is changed after make has already run init, so the setter has to lead to another
    // init before the draw for the new mode to apply.
    setDrawMode(*posterize, GetParam().mode);

    posterize->render(&renderer(), 0);

    EXPECT_NEAR(readPixel(320, 240)[0], GetParam().expected, 1);
    // Starts as true so that a query which stores nothing fails the check below instead of passing
    // it.
    GLboolean blend = GL_TRUE;
    glGetBooleanv(GL_BLEND, &blend);
    EXPECT_FALSE(blend) << "blending ends with the effect";
}

// The white picture is s = 1 over d = 128. "src over" replaces the grey, "dst" keeps it, and
// "multiply" gives 1 * 128 = 128.
const ModeCase kModes[] = {
    {"srcOver", "src over", 255},
    {"dst", "dst", kBackground},
    {"multiply", "multiply", kBackground},
    {"screenInTwoPasses", "screen", 255},   // d - s d = 0, then + s
    {"colorDodgeZeroes", "color dodge", 0}, // both passes write zero
};
INSTANTIATE_TEST_SUITE_P(Modes, ProgramEffectModes, testing::ValuesIn(kModes), caseName<ModeCase>);

// ---- Filter and blend ----------------------------------------------------------------

// A 2 x 2 picture with a different colour in each corner, to see texture coordinates.
Pixel cornersAt(int x, int y)
{
    // Indexed by row first: row 0 is red then green, row 1 blue then yellow. No two corners match,
    // so a flip or a swap of the axes changes what each corner of the rectangle shows.
    static const Pixel corners[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 0, 255}}};
    return corners[y][x];
}

TEST_F(ProgramEffectTest, FilterDrawsItsRectangleAboutThePositionWithTheWholeTexture)
{
    addImage("corners", 2, 2, cornersAt);
    // Adding TexelSize.x to alpha keeps that uniform in use, as a GLSL compiler may drop one that
    // does not affect the output. The opaque picture still reads 255, since the sum above 1 is
    // clamped.
    addProgram("tint", std::string(kPlainVertex) +
                           "#fragmentprogram\n"
                           "uniform sampler2D Texture0; uniform vec4 Color; uniform vec2 TexelSize;\n"
                           "void main() { gl_FragColor = texture2D(Texture0, gl_TexCoord[0].xy) * Color"
                           " + vec4(0.0, 0.0, 0.0, TexelSize.x); }\n");
    auto filter = make<EFX::FilterEffect>();
    setString(*filter, "Texture", "corners");
    setString(*filter, "Filter", "tint");
    setVec2(*filter, "Position", 150, 100);
    setInt(*filter, "Rect. Width", 200);
    setInt(*filter, "Rect. Height", 100);

    filter->render(&renderer(), 0);

    const Picture frame = window();
    // The rectangle spans x 50..250 and y 50..150 (origin bottom left); texture row 0 at
    // its bottom.
    EXPECT_EQ(frame.at(60, 60), (Pixel{255, 0, 0, 255}));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(frame.at(240, 60), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(frame.at(60, 140), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(frame.at(240, 140), (Pixel{255, 255, 0, 255}));
    // Four points 5 pixels outside the left, right, bottom and top edges, where the grey
    // background must remain.
    for (const auto& [x, y] : {std::pair{45, 100}, std::pair{255, 100}, std::pair{150, 45}, std::pair{150, 155}})
        EXPECT_EQ(frame.red(x, y), kBackground) << x << ',' << y;

    setVec4(*filter, "Color", 0.5f, 1, 1, 1); // each frame, without init
    filter->render(&renderer(), 0);
    EXPECT_NEAR(readPixel(60, 60)[0], 128, 1);
}

struct TexelCase {
    const char* name;
    float width, height;
    int red, green; // TexelSize * 64, as 8-bit
    friend void PrintTo(const TexelCase& c, std::ostream* os) { *os << c.name; }
};

class FilterTexelSize : public ProgramEffectTest, public testing::WithParamInterface<TexelCase> {};

// "TexelSize" is one texel of the filtered texture's Width x Height; a zero size gives no
// offset rather than an infinite one.
TEST_P(FilterTexelSize, IsTheReciprocalOfTheTextureSize)
{
    addImage("white", 2, 2, [](int, int) { return grey(255); });
    // The texture's alpha is 1 throughout, so multiplying by it changes nothing but keeps Texture0
    // in use. The factor 64 brings values as small as 1/512 into a range that 8 bits can show.
    addProgram("texel", std::string(kPlainVertex) +
                            "#fragmentprogram\n"
                            "uniform sampler2D Texture0; uniform vec2 TexelSize;\n"
                            "void main() { gl_FragColor = vec4(TexelSize * 64.0, 0.0, 1.0)"
                            " * texture2D(Texture0, gl_TexCoord[0].xy).a; }\n");
    auto filter = make<EFX::FilterEffect>();
    setString(*filter, "Texture", "white");
    setString(*filter, "Filter", "texel");
    setFloat(*filter, "Width", GetParam().width);
    setFloat(*filter, "Height", GetParam().height);

    filter->render(&renderer(), 0);

    const Pixel p = readPixel(320, 240);
    EXPECT_NEAR(p[0], GetParam().red, 1);
    EXPECT_NEAR(p[1], GetParam().green, 1);
}

// 64 / 256 = 0.25 reads as 64, 64 / 512 as 32 and 64 / 128 = 0.5 as 128. Different values for
// width and height show that the two are not exchanged, and a zero width leaves the height's value
// intact.
const TexelCase kTexels[] = {
    {"defaults", 256, 256, 64, 64}, {"wide", 512, 128, 32, 128}, {"zeroWidth", 0, 256, 0, 64}, {"zeroBoth", 0, 0, 0, 0}};
INSTANTIATE_TEST_SUITE_P(Sizes, FilterTexelSize, testing::ValuesIn(kTexels), caseName<TexelCase>);

TEST_F(ProgramEffectTest, BlendCombinesBaseAndDecalOrUsesOnlyTheSamplersItDeclares)
{
    addImage("red", 2, 2, [](int, int) { return Pixel{255, 0, 0, 255}; });
    addImage("blue", 2, 2, [](int, int) { return Pixel{0, 0, 255, 255}; });
    // Red plus blue gives magenta only when each sampler reads its own texture. The default colour
    // has to be white for the expected 255s.
    addProgram("mix", std::string(kPlainVertex) +
                          "#fragmentprogram\n"
                          "uniform sampler2D Texture0; uniform sampler2D Texture1; uniform vec4 Color;\n"
                          "void main() { vec2 t = gl_TexCoord[0].xy;"
                          " gl_FragColor = (texture2D(Texture0, t) + texture2D(Texture1, t)) * Color; }\n");
    addProgram("base only", std::string(kPlainVertex) +
                                "#fragmentprogram\n"
                                "uniform sampler2D Texture0;\n"
                                "void main() { gl_FragColor = texture2D(Texture0, gl_TexCoord[0].xy); }\n");
    auto blend = make<EFX::BlendEffect>();
    setString(*blend, "Base", "red");
    setString(*blend, "Decal", "blue");
    setString(*blend, "Blender", "mix");

    blend->render(&renderer(), 0);
    EXPECT_EQ(readPixel(320, 240), (Pixel{255, 0, 255, 255}));

    setString(*blend, "Blender", "base only"); // release and init look everything up again
    blend->render(&renderer(), 0);
    EXPECT_EQ(readPixel(320, 240), (Pixel{255, 0, 0, 255}));
    // The previous draw used a second texture, and "base only" declares no Texture1, so unit 1
    // must be neither left bound from before nor bound again.
    EXPECT_EQ(renderer().getBoundTexture(1), nullptr);
}

// ---- Dither --------------------------------------------------------------------------

struct DitherCase {
    const char* name;
    const char* mode;
    const char* file;
    float sizeX, sizeY; // "Size" for the 640 x 480 viewport
    // Whether the mode binds this pattern, which the probe shows as 128 in blue for the first and
    // 64 for the second.
    bool pattern1;
    bool pattern2;
    friend void PrintTo(const DitherCase& c, std::ostream* os) { *os << c.name; }
};

class DitherModes : public ProgramEffectTest, public testing::WithParamInterface<DitherCase> {};

// A probe dithering program: red and green show "Size" over 4 * (sizeX, sizeY), blue the
// patterns its samplers read (half for "Pattern1", a quarter for "Pattern2", both white
// when bound).
std::string ditherProbe(float sizeX, float sizeY)
{
    // Dividing "Size" by four times the expected value gives 0.25, or 64 in 8 bits, for a correct
    // size whatever its scale: 160 / 640 and 10 / 40 look alike. std::to_string writes a decimal
    // point, so GLSL reads the numbers as floats. The product with 0.0 mentions the remaining
    // uniforms without changing the colour.
    return std::string(kPlainVertex) +
           "#fragmentprogram\n"
           "uniform sampler2D Texture; uniform sampler2D Pattern1; uniform sampler2D Pattern2;\n"
           "uniform vec2 Size; uniform float Treshold; uniform vec4 Color;\n"
           "void main() { vec2 t = gl_TexCoord[0].xy;\n"
           "  float patterns = texture2D(Pattern1, t).r * 0.5 + texture2D(Pattern2, t).r * 0.25;\n"
           "  gl_FragColor = vec4(Size / vec2(" +
           std::to_string(4 * sizeX) + ", " + std::to_string(4 * sizeY) +
           "), patterns, 1.0) * texture2D(Texture, t).a + 0.0 * Treshold * Color; }\n";
}

TEST_P(DitherModes, PassSizeFromTheViewportAndBindTheirPatterns)
{
    const DitherCase& c = GetParam();
    addImage("picture", 2, 2, [](int, int) { return grey(255); });
    addImage("on", 2, 2, [](int, int) { return grey(255); });
    // The probe is registered under the file name the effect looks up for this mode, so it takes
    // the place of the show's program there. Choosing the wrong file for a mode would find no
    // program.
    addProgram(c.file, ditherProbe(c.sizeX, c.sizeY));
    auto dither = make<EFX::DitherEffect>();
    setString(*dither, "Texture", "picture");
    setString(*dither, "Pattern 1", "on");
    setString(*dither, "Pattern 2", "on");
    Core::refCast<Core::EnumVariable>(dither->findVariable("Dither"))->setValueByName(c.mode);

    dither->render(&renderer(), 0);

    const Pixel p = readPixel(320, 240);
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[1], 64, 1);
    // "Ordered" and "AWP" give 128 + 64 = 192 and "Random" 128. "Average" gives 0 because a unit
    // without a texture samples as black, which relies on the units being emptied in SetUp.
    EXPECT_NEAR(p[2], (c.pattern1 ? 128 : 0) + (c.pattern2 ? 64 : 0), 2);
}

// Expected sizes for 640 x 480: one pixel for "Average", and the viewport divided by 4, 64 and 32
// for the others, so "Random" has 640 / 64 = 10 and 480 / 64 = 7.5.
const DitherCase kDitherModes[] = {
    {"average", "Average", "dither_average.glsl", 1 / 640.0f, 1 / 480.0f, false, false},
    {"ordered", "Ordered", "dither_ordered.glsl", 160, 120, true, true},
    {"random", "Random", "dither_random.glsl", 10, 7.5f, true, false},
    {"awp", "AWP", "dither_awp.glsl", 20, 15, true, true},
};
INSTANTIATE_TEST_SUITE_P(Modes, DitherModes, testing::ValuesIn(kDitherModes), caseName<DitherCase>);

// A pattern that is missing is not bound: the program reads what an earlier draw left on
// the unit, and the unit is cleared afterwards, but only for the samplers the mode looks up.
TEST_F(ProgramEffectTest, DitherClearsThePatternUnitsOfItsModeEvenWithoutPatterns)
{
    addImage("picture", 2, 2, [](int, int) { return grey(255); });
    const Core::Ref<Rend::Texture> left = addImage("left", 2, 2, [](int, int) { return grey(255); });
    const Core::Ref<Rend::GLSLProgram> ordered = addProgram("dither_ordered.glsl", ditherProbe(160, 120));
    addProgram("dither_random.glsl", ditherProbe(10, 7.5f));
    // The unit numbers come from the "Ordered" program and are used for the "Random" one as well.
    // That holds because both probes have the same text apart from the size divisors.
    const int unit1 = ordered->findSamplerUnit("Pattern1");
    const int unit2 = ordered->findSamplerUnit("Pattern2");
    ASSERT_GE(unit1, 0);
    ASSERT_GE(unit2, 0);
    auto dither = make<EFX::DitherEffect>();
    setString(*dither, "Texture", "picture");
    setString(*dither, "Pattern 1", "absent");

    // Binding goes through the renderer, so that getBoundTexture knows of the texture and can
    // later tell a cleared unit from an untouched one. Unit 0 is made active again afterwards.
    auto leaveOnBothUnits = [&] {
        renderer().bindTexture(unit1, left);
        renderer().bindTexture(unit2, left);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    };
    leaveOnBothUnits();
    Core::refCast<Core::EnumVariable>(dither->findVariable("Dither"))->setValueByName("Ordered");
    dither->render(&renderer(), 0);
    EXPECT_NEAR(readPixel(320, 240)[2], 128 + 64, 2) << "both units still held the earlier texture while drawing";
    EXPECT_EQ(renderer().getBoundTexture(unit1), nullptr);
    EXPECT_EQ(renderer().getBoundTexture(unit2), nullptr);

    // The first draw cleared both units, so the texture has to be put back before the second mode
    // can show which of them it clears.
    leaveOnBothUnits();
    Core::refCast<Core::EnumVariable>(dither->findVariable("Dither"))->setValueByName("Random");
    dither->render(&renderer(), 0);
    EXPECT_EQ(renderer().getBoundTexture(unit1), nullptr);
    EXPECT_EQ(renderer().getBoundTexture(unit2), left) << "\"Random\" never looks up \"Pattern2\"";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(ProgramEffectTest, AverageDitherWithTheShowProgramMakesTwoLevelsAtTheThreshold)
{
    addImage("ramp", 256, 1, [](int x, int) { return grey(x); });
    addShowProgram("dither_average.glsl");
    // No mode is chosen, so the default, which uses the averaging program, is the one tested.
    auto dither = make<EFX::DitherEffect>();
    setString(*dither, "Texture", "ramp");
    setFloat(*dither, "Treshold", 0.25f);

    dither->render(&renderer(), 0);

    const Picture frame = window();
    EXPECT_EQ(frame.redValues(0, 0, 640, 480), (std::set<int>{0, 255}));
    // Around the threshold of 0.25: pixel 150 shows texel 60, 60 / 255 = 0.235, and goes black;
    // pixel 170 shows texel 68, 0.267, and goes white.
    EXPECT_EQ(frame.red(150, 10), 0);
    EXPECT_EQ(frame.red(170, 10), 255);
}

TEST_F(ProgramEffectTest, OrderedDitherWithTheShowProgramRepeatsItsMatrixOncePerFourPixels)
{
    addImage("half", 2, 2, [](int, int) { return grey(128); });
    // A 4 x 4 Bayer matrix, thresholds (k + 0.5) / 16.
    const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Scaling (k + 0.5) / 16 by 256 gives the bytes 8, 24, ... 248. Grey 128 lies between k = 7 at
    // 120 and k = 8 at 136, so 8 of the 16 cells light up, the half expected below.
    addImage("bayer", 4, 4, [&bayer](int x, int y) { return grey(int((bayer[y][x] + 0.5) * 16)); });
    addShowProgram("dither_ordered.glsl");
    auto dither = make<EFX::DitherEffect>();
    setString(*dither, "Texture", "half");
    setString(*dither, "Pattern 1", "bayer");
    Core::refCast<Core::EnumVariable>(dither->findVariable("Dither"))->setValueByName("Ordered");

    dither->render(&renderer(), 0);

    const Picture frame = window();
    // Lit pixels are 255 and the others 0, so dividing the sum of red by 255 counts them.
    const long lit = frame.redSum(0, 0, 640, 480) / 255;
    EXPECT_NEAR(double(lit) / (640 * 480), 0.5, 0.01) << "half grey lights half the pixels";
    // The second pixel lies 148 to the right and 84 up, both multiples of 4, so it falls on the
    // same matrix cell. A pattern stretched over more pixels or offset along the way would differ.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame.at(x, y), frame.at(x + 4 * 37, y + 4 * 21)) << "one matrix cell per pixel";
}

// ---- What makes a program effect draw nothing ------------------------------------------

TEST_F(ProgramEffectTest, MissingTexturesOrProgramsDrawNothing)
{
    addImage("ramp", 256, 1, [](int x, int) { return grey(x); });
    const std::vector<Core::Ref<EFX::Effect>> effects = {
        make<EFX::DisplacementEffect>(), make<EFX::TonemappingEffect>(), make<EFX::PixelateEffect>(),
        make<EFX::PosterizeEffect>(),    make<EFX::FilterEffect>(),      make<EFX::BlendEffect>(),
        make<EFX::DitherEffect>()};
    // Every texture parameter names a picture that exists; no program is loaded.
    for (const auto& effect : effects)
        for (const char* key : {"Texture", "Displacement Map", "Base", "Decal"})
            if (effect->findVariable(key))
                setString(*effect, key, "ramp");
    // All the effects draw before the window is checked, so a failure says that one of them drew,
    // not which one.
    for (const auto& effect : effects)
        effect->render(&renderer(), 0);
    EXPECT_TRUE(untouched()) << "no program";

    // Now the programs, but textures that are not there.
    for (const char* file : {"displacement.glsl", "tonemapping.glsl", "pixelate.glsl", "posterize.glsl",
                             "dither_average.glsl"})
        addShowProgram(file);
    // This program paints white without reading a texture, so a filter or blend that drew despite
    // its missing texture would be plain to see on the grey.
    addProgram("named", std::string(kPlainVertex) +
                            "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    for (const auto& effect : effects) {
        // The effects have different parameters, so each name is looked up before it is set; an
        // effect without it is passed over.
        for (const char* key : {"Texture", "Displacement Map", "Base", "Decal"})
            if (effect->findVariable(key))
                setString(*effect, key, "absent");
        // The program names are set as well, which leaves the absent textures as the one reason
        // for drawing nothing.
        for (const char* key : {"Filter", "Blender"})
            if (effect->findVariable(key))
                setString(*effect, key, "named");
        effect->render(&renderer(), 0);
    }
    EXPECT_TRUE(untouched()) << "no texture";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

} // namespace
