// The show's picture: where it lands in a window of another shape, and its copy into the
// window (the bars black, the picture's halves where they belong, the GL state left as it was).
#include "Rend/GLTest.h"

#include "Rend/GlObject.h"
#include "Rend/SoftwareRasteriser.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/ScaledCopy.h"
#include "Rend/textures/ShowFramebuffer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace Rend {

// Found by gtest beside the type: the size and the place, as X writes geometries.
void PrintTo(const ShowFramebuffer::Placement& p, std::ostream* os)
{
    *os << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}

} // namespace Rend

namespace {

using Placement = Rend::ShowFramebuffer::Placement;
using RendTest::Pixel;

// One row per window shape. gtest appends the name to the test's own name, so names must be unique
// and hold only letters, digits and underscores.
struct FitCase {
    const char* name;
    int pictureWidth, pictureHeight, windowWidth, windowHeight;
    // The initialiser gives x, y, width, height, while a failure prints the size first: {240, 0,
    // 1440, 1080} shows as 1440x1080+240+0.
    Placement expected;
};

// The tighter side sets the scale and the spare room is halved. For 1920 x 1080 the height gives
// 1080 / 768 = 1.40625, so the width is 1440 and each bar (1920 - 1440) / 2 = 240. For 1366 x 768
// the spare 342 gives 171. An empty window or picture yields an all-zero placement, so a zero side
// must not be divided by.
const FitCase kFitCases[] = {
    {"SameSize", 1024, 768, 1024, 768, {0, 0, 1024, 768}},
    {"WideMonitorBarsBeside", 1024, 768, 1920, 1080, {240, 0, 1440, 1080}},
    {"TallMonitorBarsAboveAndBelow", 1024, 768, 1280, 1024, {0, 32, 1280, 960}},
    {"SmallerOfTheSameShape", 1024, 768, 800, 600, {0, 0, 800, 600}},
    {"OddBarSplitsRoundingDown", 1024, 768, 1366, 768, {171, 0, 1024, 768}},
    {"TwoMonitorsWide", 1024, 768, 3840, 1080, {1200, 0, 1440, 1080}},
    {"NeverBelowOnePixel", 1024, 768, 1000, 1, {499, 0, 1, 1}},
    {"NoWindow", 1024, 768, 0, 0, {0, 0, 0, 0}},
    {"NoPicture", 0, 768, 1920, 1080, {0, 0, 0, 0}},
};

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, FillsOneSideWithTheProportionsKeptAndCentred)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(Rend::ShowFramebuffer::fit(c.pictureWidth, c.pictureHeight, c.windowWidth, c.windowHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ShowFramebuffer, Fit, testing::ValuesIn(kFitCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Pixels are compared with their alpha, so the bars have to come out opaque black, not merely
// black.
constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

// Two framebuffers are in play: the renderer draws the picture into its screen framebuffer, and
// framebuffer 0 is the window. The static helpers visit the window and bind the screen framebuffer
// again before returning, so that later drawing and reading reach the picture.
class Present : public RendTest::GLTest {
protected:
    // A picture of this size, its left half red and its right half green.
    void drawPicture(int width, int height)
    {
        // The halves are made by two clears under different viewports. This relies on the
        // renderer's clear staying inside the viewport, which a bare glClear would not do: the
        // green would then cover the red.
        Rend::Renderer& r = renderer();
        r.setWindowSize(width, height);
        r.setViewport(0, 0, width / 2, height);
        r.setClearColor(1, 0, 0, 1);
        r.clear(1);
        // Taking the rest of the width, not width / 2 again, leaves no unpainted column when the
        // width is odd: 3 splits into 1 and 2.
        r.setViewport(width / 2, 0, width - width / 2, height);
        r.setClearColor(0, 1, 0, 1);
        r.clear(1);
        r.resetViewport();
    }
    // The window's own back buffer, white, as something else left it.
    static void whitenWindow()
    {
        // White is none of the expected colours, so a pixel that present failed to touch cannot
        // pass for picture or bar. This also leaves GL's clear colour white.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, RendTest::glRenderer().getScreenFramebuffer());
    }
    // What present left in the window's back buffer.
    static Pixel windowPixel(int x, int y)
    {
        // The read buffer belongs to the bound framebuffer, so the window must be bound before
        // GL_BACK is chosen. Only the read binding is moved; the draw binding stays as the caller
        // had it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        const Pixel p = readPixel(x, y);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, RendTest::glRenderer().getScreenFramebuffer());
        return p;
    }
};

struct PresentCase {
    const char* name;
    int pictureWidth, pictureHeight;
    // Probes sit on both sides of an edge, with y counted from the bottom. A 320 x 120 picture
    // doubles to 640 x 240 and leaves bars of 120 rows, so rows 119 and 360 are black while 120
    // and 359 belong to the picture. Likewise 160 x 240 fills columns 160 to 479.
    struct Probe {
        int x, y;
        Pixel expected;
    } probes[5];
};

// The shared window is 640 x 480.
const PresentCase kPresentCases[] = {
    {"SameSizeIsExact", 640, 480, {{0, 0, kRed}, {319, 479, kRed}, {320, 0, kGreen}, {639, 479, kGreen}, {200, 200, kRed}}},
    {"WiderPictureBarsBelowAndAbove", 320, 120,
     {{320, 119, kBlack}, {10, 120, kRed}, {630, 359, kGreen}, {320, 360, kBlack}, {0, 479, kBlack}}},
    {"TallerPictureBarsBeside", 160, 240,
     {{159, 240, kBlack}, {160, 10, kRed}, {479, 470, kGreen}, {480, 240, kBlack}, {639, 0, kBlack}}},
};

// The GL fixture already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class PresentInto : public Present, public testing::WithParamInterface<PresentCase> {};

TEST_P(PresentInto, CopiesThePictureScaledWithBlackBars)
{
    const PresentCase& c = GetParam();
    drawPicture(c.pictureWidth, c.pictureHeight);
    whitenWindow();
    renderer().presentScreen(640, 480);
    // The loop runs over the whole array, so each row has to fill all five probes: a short row
    // would leave zeroed ones, which test the corner for a zero pixel.
    for (const auto& probe : c.probes)
        EXPECT_EQ(windowPixel(probe.x, probe.y), probe.expected) << "at " << probe.x << ", " << probe.y;
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(ShowFramebuffer, PresentInto, testing::ValuesIn(kPresentCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(Present, LeavesTheStateItChangesAndDrawsOnThePictureAgain)
{
    drawPicture(320, 120);
    // The state is set after the picture is drawn, since it would cut that too. The scissor box
    // covers only columns 1 to 3 and rows 2 to 5, the mask blocks green and alpha, and the clear
    // colour is not black, so bars painted with it would show.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glClearColor(0.5f, 0.25f, 0.75f, 1);
    renderer().presentScreen(640, 480);

    EXPECT_EQ(windowPixel(10, 240), kRed) << "neither the scissor nor the colour mask cut the copy";
    EXPECT_EQ(windowPixel(320, 10), kBlack);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Copied into std::array so that the elements are compared; two plain arrays would be compared
    // by address.
    EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}), (std::array<GLint, 4>{1, 2, 3, 4}));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ((std::array<GLboolean, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<GLboolean, 4>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.5f);
    GLint drawing = 0, reading = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    EXPECT_EQ(GLuint(drawing), renderer().getScreenFramebuffer());
    EXPECT_EQ(GLuint(reading), renderer().getScreenFramebuffer());
    EXPECT_NE(renderer().getScreenFramebuffer(), 0u);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// The copy is a draw: whatever the show left switched on, bound or current must neither
// change it nor stay changed after it.
TEST_F(Present, DrawsPastTheShowsStateAndPutsItBack)
{
    drawPicture(320, 120);
    // A program that paints everything white. Had the copy run through it, the red and green
    // probes below would read white.
    Rend::GLSLProgram program;
    program.setWeight(1);
    program.setVertexSource("void main() { gl_Position = ftransform(); }");
    program.setFragmentSource("void main() { gl_FragColor = vec4(1.0); }");
    program.compile();
    program.bind();
    const GLhandleARB current = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    // Zero means no program is bound, and the comparison after the copy would then prove nothing.
    ASSERT_NE(current, 0u);
    const Rend::GlTexture texture = Rend::makeGlTexture();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // The active unit differs from unit 0, where the texture is bound, so the unit and the binding
    // are tested apart.
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO); // would draw black
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER); // would draw nothing
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // A viewport of 7 x 8 pixels would squeeze the copy into a corner, far from both probes.
    glViewport(5, 6, 7, 8);
    // Whitening still works under this state: glClear is not subject to blending, the depth test,
    // culling or the polygon mode.
    whitenWindow();
    renderer().presentScreen(640, 480);

    EXPECT_EQ(windowPixel(10, 240), kRed);
    EXPECT_EQ(windowPixel(630, 240), kGreen);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), current);
    GLint unit = 0, bound = 0;
    // The active unit is read first, because looking up unit 0's binding needs glActiveTexture,
    // which overwrites it.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE2);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture.get());
    for (const GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE})
        EXPECT_TRUE(glIsEnabled(capability)) << capability;
    // The polygon mode query can write two values, front and back, so the array needs both places
    // although one is checked.
    GLint viewport[4] = {}, polygonMode[2] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{5, 6, 7, 8}));
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_LINE);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));

    // Put back by hand to GL's initial values, so that this state does not reach a later test in
    // the shared context. The texture is unbound from unit 0, made active above.
    program.unbind();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
}

// Scaled, the picture is filtered where the driver draws on a GPU: two pixels, red and green,
// blend where they meet. A software rasteriser takes the nearest texel: the halves meet
// unblended in the middle. The edges stay what they are either way.
TEST_F(Present, ScalingIsSmoothOnAGpuAndNearestInSoftware)
{
    // The 2 x 1 picture fits as 640 x 320, in rows 80 to 399, so row 240 lies inside it. The texel
    // centres fall at x = 160 and 480; filtered, column 319 is about half red and half green, near
    // 128 each, and the range 64 to 192 leaves room for rounding.
    drawPicture(2, 1);
    renderer().presentScreen(640, 480);
    EXPECT_EQ(windowPixel(0, 240), kRed);
    EXPECT_EQ(windowPixel(639, 240), kGreen);
    const Pixel left = windowPixel(319, 240), right = windowPixel(320, 240);
    if (Rend::drawsInSoftware()) {
        EXPECT_EQ(left, kRed);
        EXPECT_EQ(right, kGreen);
    } else {
        EXPECT_GT(left[0], 64);
        EXPECT_LT(left[0], 192);
        EXPECT_GT(left[1], 64);
        EXPECT_LT(left[1], 192);
    }
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// The copy itself filters as it is asked, whatever the driver: a 2 x 1 texture, red and green,
// over the whole window.
TEST_F(Present, TheCopyFiltersLinearlyOrTakesTheNearestTexelAsAsked)
{
    const Rend::GlTexture texture = Rend::makeGlTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // With GL's default repeat, linear filtering at column 0 would mix in green from the other
    // end. The other direction needs no setting, being one texel high, and the filter is left to
    // the copy.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    Rend::ScaledCopy copy;
    ASSERT_TRUE(copy.create());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // One texture serves both passes, so the second also shows that the smooth filter does not
    // stick. Reading pixels between them moves only the read binding, so the second draw still
    // goes to the window.
    for (const bool smooth : {true, false}) {
        copy.draw(texture.get(), 0, 0, 640, 480, smooth);
        EXPECT_EQ(windowPixel(0, 240), kRed) << smooth;
        EXPECT_EQ(windowPixel(639, 240), kGreen) << smooth;
        const Pixel middle = windowPixel(319, 240);
        if (smooth) {
            EXPECT_GT(middle[0], 64);
            EXPECT_LT(middle[0], 192);
            EXPECT_GT(middle[1], 64);
        } else {
            EXPECT_EQ(middle, kRed);
            EXPECT_EQ(windowPixel(320, 240), kGreen);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, RendTest::glRenderer().getScreenFramebuffer());
    copy.release();
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(Present, ThePictureFollowsTheScreensSizeWithItsContentsGone)
{
    Rend::Renderer& r = renderer();
    drawPicture(640, 480);
    r.setWindowSize(200, 100);
    EXPECT_EQ(r.getWindowWidth(), 200);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 100);
    r.setClearColor(0, 0, 1, 1);
    r.clear(1);
    // Read without binding anything: the screen framebuffer is still bound, and (199, 99) is the
    // last pixel of the new size.
    EXPECT_EQ(readPixel(199, 99), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

} // namespace
