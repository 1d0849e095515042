// Viewport, clearing, the scratch vertex buffer, matrices and frustum, in the shared window.
#include "Rend/GLTest.h"

#include <GL/glew.h>
#include <SDL.h>

#include <ostream>

namespace {

using RendTest::GLTest;
using RendTest::Pixel;

class Clearing : public GLTest {};

TEST_F(Clearing, ClearColourSetThroughTheRendererIsWhatTheWindowHolds)
{
    renderer().setClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    renderer().clear(1);
    const Pixel p = readPixel(320, 240);
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 64, 1);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(readPixel(0, 0), p);
    EXPECT_EQ(readPixel(639, 479), p);
}

struct MaskCase {
    const char* name;
    int mask;
    bool colour, depth, stencil;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

const MaskCase kMasks[] = {
    {"Nothing", 0, false, false, false},
    {"Colour", 1, true, false, false},
    {"Depth", 2, false, true, false},
    {"Stencil", 4, false, false, true},
    {"ColourDepthStencil", 7, true, true, true},
    {"AccumulationOnly", 8, false, false, false},  // the window has no accumulation buffer
};

class ClearMask : public GLTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(ClearMask, ClearsExactlyTheBuffersOfItsBits)
{
    Rend::Renderer& r = renderer();
    r.setClearColor(0, 0, 1, 1);
    r.setClearDepth(0.25f);
    r.setClearStencil(3);
    r.clear(7);

    r.setClearColor(1, 0, 0, 1);
    r.setClearDepth(0.75f);
    r.setClearStencil(9);
    r.setClearAccum(0, 1, 0, 1);
    r.clear(GetParam().mask);

    EXPECT_EQ(readPixel(10, 10), (GetParam().colour ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255}));
    EXPECT_NEAR(readDepth(10, 10), GetParam().depth ? 0.75f : 0.25f, 1e-4);
    EXPECT_EQ(readStencil(10, 10), GetParam().stencil ? 9 : 3);
    glError();
}

INSTANTIATE_TEST_SUITE_P(Buffers, ClearMask, testing::ValuesIn(kMasks),
                         [](const auto& c) { return std::string(c.param.name); });

class Viewport : public GLTest {
protected:
    static std::array<GLint, 4> glRect(GLenum which)
    {
        std::array<GLint, 4> rect{};
        glGetIntegerv(which, rect.data());
        return rect;
    }
    using Rect = std::array<GLint, 4>;
};

TEST_F(Viewport, SetViewportScissorsClearingToItsRectangle)
{
    Rend::Renderer& r = renderer();
    r.setClearColor(0, 0, 0, 1);
    r.clear(1);
    r.setViewport(10, 20, 100, 50);
    EXPECT_EQ(glRect(GL_VIEWPORT), (Rect{10, 20, 100, 50}));
    EXPECT_EQ(glRect(GL_SCISSOR_BOX), (Rect{10, 20, 100, 50}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    int x, y, w, h;
    r.getViewport(x, y, w, h);
    EXPECT_EQ((Rect{x, y, w, h}), (Rect{10, 20, 100, 50}));

    r.setClearColor(0, 1, 0, 1);
    r.clear(1);
    EXPECT_EQ(readPixel(10, 20), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(109, 69), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(110, 69), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(9, 20), (Pixel{0, 0, 0, 255}));

    r.resetViewport();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(glRect(GL_VIEWPORT), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(r.getViewportWidth(), 640);
    EXPECT_EQ(r.getViewportHeight(), 480);
}

TEST_F(Viewport, SetWindowSizeMovesTheGLViewportButNotTheStoredOne)
{
    Rend::Renderer& r = renderer();
    r.setViewport(0, 0, 320, 240);
    r.setWindowSize(640, 480);
    EXPECT_EQ(r.getViewportWidth(), 320);
    EXPECT_EQ(glRect(GL_VIEWPORT), (Rect{0, 0, 640, 480}));
    r.resetViewport();
}

TEST_F(Viewport, FollowsARealResizeOfTheWindow)
{
    RendTest::RecordingApp& r = renderer();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    const auto resizedTo = [&](int w, int h) {
        SDL_SetWindowSize(window, w, h);
        return pumpUntil([&] { return r.getWindowWidth() == w && r.getWindowHeight() == h; });
    };
    ASSERT_TRUE(resizedTo(800, 600)) << "no size event from the window system";
    EXPECT_EQ(r.log.back(), "resize 800 600 800 600");
    EXPECT_EQ(glRect(GL_VIEWPORT), (Rect{0, 0, 800, 600}));

    r.resetViewport();
    EXPECT_EQ(r.getViewportWidth(), 800);
    EXPECT_EQ(r.getViewportHeight(), 600);
    r.swapBuffers();  // the driver takes the new size with the next frame
    r.setClearColor(1, 1, 1, 1);
    r.clear(1);
    EXPECT_EQ(readPixel(799, 599), (Pixel{255, 255, 255, 255}));

    ASSERT_TRUE(resizedTo(640, 480));
    r.resetViewport();
}

struct PrimitiveCase {
    const char* name;
    GLenum mode;
    uint32_t vertices;
    int primitives;
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

const PrimitiveCase kPrimitives[] = {
    {"Points", GL_POINTS, 9, 9},
    {"Lines", GL_LINES, 8, 8},
    {"LineLoop", GL_LINE_LOOP, 5, 5},
    {"LineStrip", GL_LINE_STRIP, 5, 5},
    {"Triangles", GL_TRIANGLES, 9, 3},
    {"TriangleStrip", GL_TRIANGLE_STRIP, 9, 7},
    {"TriangleFan", GL_TRIANGLE_FAN, 6, 4},
    {"Polygon", GL_POLYGON, 5, 3},
    {"Quads", GL_QUADS, 8, 4},
    {"QuadStrip", GL_QUAD_STRIP, 8, 2},
    {"StripOfOneVertexIsNoTriangle", GL_TRIANGLE_STRIP, 1, 0},
    {"EmptyFan", GL_TRIANGLE_FAN, 0, 0},
};

class VertexBufferFlush : public GLTest, public testing::WithParamInterface<PrimitiveCase> {};

TEST_P(VertexBufferFlush, CountsThePrimitivesOfItsMode)
{
    Rend::Renderer& r = renderer();
    r.resetStatistics();
    r.reserveVertexBuffer(16);
    r.setVertexCount(GetParam().vertices);
    r.flushVertexBuffer(GetParam().mode);
    EXPECT_EQ(r.getStatistics().primitives, GetParam().primitives);
    r.flushVertexBuffer(GetParam().mode);
    EXPECT_EQ(r.getStatistics().primitives, 2 * GetParam().primitives);
    EXPECT_EQ(glError(), static_cast<unsigned>(GL_NO_ERROR));
    r.resetStatistics();
    EXPECT_EQ(r.getStatistics().primitives, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, VertexBufferFlush, testing::ValuesIn(kPrimitives),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(GLTest, FlushedVerticesAreDrawnWithTheirColoursAndLeaveNoArrayEnabled)
{
    Rend::Renderer& r = renderer();
    r.setClearColor(0, 0, 0, 1);
    r.clear(1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);

    // A quad over the left half of the window (identity matrices: x from -1 to 0).
    r.reserveVertexBuffer(4);
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    Rend::ColoredVertex* v = r.getVertexBuffer();
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].r = 1.0f;
        v[i].b = 1.0f;
    }
    r.setVertexCount(4);
    r.flushVertexBuffer(GL_QUADS);

    EXPECT_EQ(readPixel(100, 240), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(readPixel(540, 240), (Pixel{0, 0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

} // namespace
