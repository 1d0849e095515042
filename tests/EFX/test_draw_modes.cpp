// The 27 drawing modes drawn for real: a known colour over a known target colour, read
// back and compared with the blend equations worked out on the CPU from an independent
// transcription of the modes. Draws into an RGBA8 frame-buffer object, so the modes that
// use destination alpha see a real one. Also which draws of a faded-out colour may be left
// out: exactly those that keep every target as it is.
#include "Rend/GLTest.h"

#include "EFX/track/Node.h"
#include "Math/Vector4.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using Colour = std::array<float, 4>; // RGBA in 0..1

struct Blend {
    GLenum source, destination, equation;
};

struct ModeCase {
    const char* name;
    int mode;
    Blend first;
    bool twoPass;
    bool secondDiffers; // the second pass has a set-up of its own
    Blend second;
};

constexpr Blend kSame{0, 0, 0};

void PrintTo(const ModeCase& m, std::ostream* os)
{
    *os << m.name;
}

const ModeCase kModes[] = {
    {"src", 0, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"srcOver", 1, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"dstOver", 2, {GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_FUNC_ADD}, false, false, kSame},
    {"srcIn", 3, {GL_DST_ALPHA, GL_ZERO, GL_FUNC_ADD}, false, false, kSame},
    {"dstIn", 4, {GL_ZERO, GL_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"multiply", 5, {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"screen", 6, {GL_DST_COLOR, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}, true, true, {GL_ONE, GL_ONE, GL_FUNC_ADD}},
    {"darken", 7, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_MIN}, false, false, kSame},
    {"lighten", 8, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_MAX}, false, false, kSame},
    {"additive", 9, {GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD}, false, false, kSame},
    {"subtractive", 10, {GL_SRC_ALPHA, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}, false, false, kSame},
    {"invert", 11, {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_ADD}, false, false, kSame},
    {"inverseSubtract", 12, {GL_ONE, GL_SRC_ALPHA, GL_FUNC_REVERSE_SUBTRACT}, false, false, kSame},
    {"opaque", 13, {GL_SRC_ALPHA, GL_ZERO, GL_FUNC_ADD}, false, false, kSame},
    {"dst", 14, {GL_ZERO, GL_ONE, GL_FUNC_ADD}, false, false, kSame},
    {"srcOut", 15, {GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_FUNC_ADD}, false, false, kSame},
    {"dstOut", 16, {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"srcAtop", 17, {GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"dstAtop", 18, {GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"xor", 19, {GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD}, false, false, kSame},
    {"overlay", 20, {GL_DST_COLOR, GL_ONE, GL_FUNC_ADD}, true, true,
     {GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}},
    {"colorDodge", 21, {GL_ZERO, GL_ZERO, GL_FUNC_ADD}, true, false, kSame},
    {"colorBurn", 22, {GL_ZERO, GL_ZERO, GL_FUNC_ADD}, true, false, kSame},
    {"hardLight", 23, {GL_ZERO, GL_ZERO, GL_FUNC_ADD}, true, false, kSame},
    {"softLight", 24, {GL_ZERO, GL_ZERO, GL_FUNC_ADD}, true, false, kSame},
    {"difference", 25, {GL_ONE, GL_ONE, GL_FUNC_SUBTRACT}, false, false, kSame},
    {"exclusion", 26, {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_REVERSE_SUBTRACT}, true, true,
     {GL_ONE, GL_ONE, GL_FUNC_ADD}},
};

// Exact 8-bit values, so the target holds exactly what the CPU side assumes.
const Colour kSource{204 / 255.0f, 102 / 255.0f, 51 / 255.0f, 153 / 255.0f};
const Colour kTarget{77 / 255.0f, 153 / 255.0f, 230 / 255.0f, 128 / 255.0f};

float factor(GLenum f, const Colour& s, const Colour& d, int c)
{
    switch (f) {
    case GL_ZERO: return 0;
    case GL_ONE: return 1;
    case GL_SRC_COLOR: return s[c];
    case GL_ONE_MINUS_SRC_COLOR: return 1 - s[c];
    case GL_DST_COLOR: return d[c];
    case GL_ONE_MINUS_DST_COLOR: return 1 - d[c];
    case GL_SRC_ALPHA: return s[3];
    case GL_ONE_MINUS_SRC_ALPHA: return 1 - s[3];
    case GL_DST_ALPHA: return d[3];
    case GL_ONE_MINUS_DST_ALPHA: return 1 - d[3];
    }
    ADD_FAILURE() << "factor " << f;
    return 0;
}

// One blended pass as stored in an 8-bit target.
Colour blend(const Blend& b, const Colour& s, const Colour& d)
{
    Colour out{};
    for (int c = 0; c < 4; ++c) {
        const float sf = s[c] * factor(b.source, s, d, c), df = d[c] * factor(b.destination, s, d, c);
        float v = 0;
        switch (b.equation) {
        case GL_FUNC_ADD: v = sf + df; break;
        case GL_FUNC_SUBTRACT: v = sf - df; break;
        case GL_FUNC_REVERSE_SUBTRACT: v = df - sf; break;
        case GL_MIN: v = std::min(s[c], d[c]); break; // min and max take no factors
        case GL_MAX: v = std::max(s[c], d[c]); break;
        }
        out[c] = std::round(std::clamp(v, 0.0f, 1.0f) * 255) / 255;
    }
    return out;
}

Colour expected(const ModeCase& m)
{
    Colour d = blend(m.first, kSource, kTarget);
    if (m.twoPass)
        d = blend(m.secondDiffers ? m.second : m.first, kSource, d);
    return d;
}

class DrawModeTest : public RendTest::GLTest {
protected:
    static constexpr int kSize = 16;

    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(GLEW_EXT_blend_minmax && GLEW_EXT_blend_subtract);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
    }

    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, renderer().getScreenFramebuffer());
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }

    static void clearTo(const Colour& c)
    {
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The whole target, in the source colour: what an effect's geometry pass does.
    static void drawQuad(const Colour& source = kSource)
    {
        glColor4f(source[0], source[1], source[2], source[3]);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }

    // The drawing sequence every blending effect follows; returns the number of passes.
    static int drawWithMode(int mode, const Colour& source = kSource)
    {
        int passes = 0;
        EFX::Node::beginBlend(mode);
        if (EFX::Node::isTwoPassMode(mode)) {
            EFX::Node::beginFirstPass(mode);
            drawQuad(source);
            ++passes;
            EFX::Node::beginSecondPass(mode);
        }
        drawQuad(source);
        EFX::Node::endBlend(mode);
        return passes + 1;
    }

    static Colour readColour()
    {
        const RendTest::Pixel p = readPixel(kSize / 2, kSize / 2);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }

    static GLint integer(GLenum what)
    {
        GLint v = -1;
        glGetIntegerv(what, &v);
        return v;
    }

    static void expectBlendReset()
    {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
        EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ZERO);
        EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    }

private:
    GLuint texture_ = 0, framebuffer_ = 0;
};

class EveryDrawMode : public DrawModeTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(EveryDrawMode, BlendsAsItsEquation)
{
    const ModeCase& m = GetParam();
    clearTo(kTarget);
    EXPECT_EQ(drawWithMode(m.mode), m.twoPass ? 2 : 1);
    const Colour got = readColour(), want = expected(m);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], 2.5f / 255) << "channel " << c;
    expectBlendReset();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Faded out: nothing in any channel, or in alpha only.
const Colour kFadedOut[] = {{0, 0, 0, 0}, {0.8f, 0.4f, 0.2f, 0}};

// Whether the CPU's equations keep each of a spread of targets under the source.
bool keepsEveryTarget(const ModeCase& m, const Colour& source)
{
    const Colour targets[] = {kTarget, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 0, 0.4f, 0}, {0, 1, 0.6f, 1}};
    for (const Colour& target : targets) {
        Colour d = blend(m.first, source, target);
        if (m.twoPass)
            d = blend(m.secondDiffers ? m.second : m.first, source, d);
        for (int c = 0; c < 4; ++c)
            if (std::fabs(d[c] - target[c]) > 0.5f / 255)
                return false;
    }
    return true;
}

// A faded-out draw is said to draw nothing exactly where the equations keep every target,
// and where it is said to, the driver's blending leaves the target to the last bit.
TEST_P(EveryDrawMode, IsLeftOutFadedOutExactlyWhereItKeepsTheTarget)
{
    const ModeCase& m = GetParam();
    for (const Colour& source : kFadedOut) {
        const bool nothing = EFX::Node::drawsNothing(m.mode, Math::Vector4(source[0], source[1], source[2], source[3]));
        EXPECT_EQ(nothing, keepsEveryTarget(m, source)) << "alpha only: " << (source[0] != 0);
        if (!nothing)
            continue;
        clearTo(kTarget);
        drawWithMode(m.mode, source);
        const RendTest::Pixel p = readPixel(kSize / 2, kSize / 2);
        EXPECT_EQ(p, (RendTest::Pixel{77, 153, 230, 128})) << "alpha only: " << (source[0] != 0);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

std::string modeName(const testing::TestParamInfo<ModeCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryDrawMode, testing::ValuesIn(kModes), modeName);

TEST_F(DrawModeTest, ModesOutsideTheTableDrawOnceWithTheStateFound)
{
    for (int mode : {27, -1}) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE); // what the effect finds
        clearTo(kTarget);
        EFX::Node::beginBlend(mode);
        EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
        EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
        EXPECT_FALSE(EFX::Node::isTwoPassMode(mode));
        drawQuad();
        EFX::Node::endBlend(mode); // still resets blending
        const Colour got = readColour();
        EXPECT_NEAR(got[0], std::min(1.0f, kSource[0] + kTarget[0]), 2.5f / 255) << mode;
        expectBlendReset();
    }
}

// Fakes a driver without one of the blend extensions for the scope of a test.
class WithoutExtension {
public:
    explicit WithoutExtension(GLboolean& flag) : flag_(flag), saved_(flag) { flag_ = GL_FALSE; }
    ~WithoutExtension() { flag_ = saved_; }

private:
    GLboolean& flag_;
    GLboolean saved_;
};

TEST_F(DrawModeTest, WithoutBlendSubtractScreenDrawsTwiceWithTheStateFound)
{
    WithoutExtension noSubtract(__GLEW_EXT_blend_subtract);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    EFX::Node::beginBlend(6);
    EFX::Node::beginSecondPass(6);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ZERO);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    EXPECT_EQ(drawWithMode(6), 2);
    EFX::Node::endBlend(6); // changes nothing either
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

TEST_F(DrawModeTest, SecondPassNeedsTheEquationEntryPoint)
{
    // GL_EXT_blend_subtract without GL_EXT_blend_minmax: no glBlendEquationEXT to call.
    WithoutExtension noMinMax(__GLEW_EXT_blend_minmax);
    const PFNGLBLENDEQUATIONEXTPROC saved = __glewBlendEquationEXT;
    __glewBlendEquationEXT = nullptr;
    EFX::Node::beginSecondPass(6);
    EFX::Node::beginSecondPass(26);
    __glewBlendEquationEXT = saved;
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ZERO);
}

TEST_F(DrawModeTest, OverlayPassesUseTheirOwnSetUps)
{
    EFX::Node::beginBlend(20);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_DST_COLOR);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    EFX::Node::beginSecondPass(20);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE_MINUS_DST_COLOR);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
    EFX::Node::endBlend(20);
    expectBlendReset();
}

} // namespace

// Fog, a secondary colour, a program or a logic operation makes more of the fragment than its
// colour, and a stencil test writes what the colour cannot hide: then nothing is left out. Nor
// where blending is not set up, nor for a colour that is not faded out.
TEST_F(DrawModeTest, NothingIsLeftOutWhereMoreThanTheColourReachesThePixel)
{
    const int additive = 9;
    const Math::Vector4 fadedOut(0, 0, 0, 0);
    ASSERT_TRUE(EFX::Node::drawsNothing(additive, fadedOut));
    for (const GLenum state : {GL_FOG, GL_COLOR_SUM, GL_COLOR_LOGIC_OP, GL_STENCIL_TEST}) {
        glEnable(state);
        EXPECT_FALSE(EFX::Node::drawsNothing(additive, fadedOut)) << state;
        glDisable(state);
    }

    const char* white = "void main() { gl_FragColor = vec4(1.0); }";
    const GLhandleARB shader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    glShaderSourceARB(shader, 1, &white, nullptr);
    glCompileShaderARB(shader);
    const GLhandleARB program = glCreateProgramObjectARB();
    glAttachObjectARB(program, shader);
    glLinkProgramARB(program);
    glUseProgramObjectARB(program);
    EXPECT_FALSE(EFX::Node::drawsNothing(additive, fadedOut));
    glUseProgramObjectARB(0);
    glDeleteObjectARB(shader);
    glDeleteObjectARB(program);

    EXPECT_FALSE(EFX::Node::drawsNothing(additive, Math::Vector4(0, 0, 0, 1 / 255.0f)));
    EXPECT_FALSE(EFX::Node::drawsNothing(27, fadedOut));
    EXPECT_FALSE(EFX::Node::drawsNothing(-1, fadedOut));
    {
        WithoutExtension noMinMax(__GLEW_EXT_blend_minmax);
        EXPECT_FALSE(EFX::Node::drawsNothing(additive, fadedOut));
    }
    EXPECT_TRUE(EFX::Node::drawsNothing(additive, fadedOut));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
