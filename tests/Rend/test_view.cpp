// Viewport, clearing, the scratch vertex buffer, matrices and frustum, in the shared window.
#include "Rend/GLTest.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

using RendTest::GLTest;
using RendTest::Pixel;

class Clearing : public GLTest {};

TEST_F(Clearing, ClearColourSetThroughTheRendererIsWhatTheWindowHolds)
{
    // The centre pixel and two opposite corners, (0, 0) and (639, 479), are read so that a clear
    // limited to part of the 640 by 480 window would show.
    renderer().setClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    renderer().clear(1);
    const Pixel p = readPixel(320, 240);
    EXPECT_EQ(p[0], 255);
    // 0.5 of 255 is 127.5, which an 8-bit buffer may hold as 127 or 128, and 0.25 gives 63.75. The
    // tolerance of 1 takes either rounding, while 0 and 1 are exact and compared exactly.
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 64, 1);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(readPixel(0, 0), p);
    EXPECT_EQ(readPixel(639, 479), p);
}

// One argument for clear() and the buffers it is expected to change. The bits add up: 7 is 1 + 2 +
// 4, so it reaches colour, depth and stencil together.
struct MaskCase {
    const char* name;
    int mask;
    bool colour, depth, stencil;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the bytes of the struct.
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
    // The first round fills all three buffers with known values. The second sets different clear
    // values and clears with the mask under test, so each buffer tells by its content whether the
    // second clear reached it: stencil 9 if it did, 3 if it did not.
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

    // The parentheses round the conditional keep the preprocessor from splitting the braced pixels
    // at their commas into extra macro arguments.
    EXPECT_EQ(readPixel(10, 10), (GetParam().colour ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255}));
    // The depth buffer may round the stored value, hence a tolerance, far smaller than the 0.5
    // between the two clear depths.
    EXPECT_NEAR(readDepth(10, 10), GetParam().depth ? 0.75f : 0.25f, 1e-4);
    EXPECT_EQ(readStencil(10, 10), GetParam().stencil ? 9 : 3);
    glError();
}

// The lambda makes the case name part of the test's name, so names in the table must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Buffers, ClearMask, testing::ValuesIn(kMasks),
                         [](const auto& c) { return std::string(c.param.name); });

class Viewport : public GLTest {
protected:
    // Serves the GL states that consist of four integers, here the viewport and the scissor box,
    // both as x, y, width, height. A state with more values would write past the array.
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
    // Black goes over the window before setViewport() switches the scissor test on. The green
    // clear further down can then be told apart inside and outside the rectangle.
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
    // The rectangle starts at (10, 20) and is 100 by 50, so its last pixel is (10 + 100 - 1, 20 +
    // 50 - 1) = (109, 69). Column 110 and column 9 are the first ones outside and must still be
    // black.
    EXPECT_EQ(readPixel(10, 20), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(109, 69), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(110, 69), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(9, 20), (Pixel{0, 0, 0, 255}));

    // Besides being checked, the reset gives the whole window back to the tests that follow; with
    // the scissor left on, their clears would stop at the small rectangle.
    r.resetViewport();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(glRect(GL_VIEWPORT), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(r.getViewportWidth(), 640);
    EXPECT_EQ(r.getViewportHeight(), 480);
}

TEST_F(Viewport, SetWindowSizeMovesTheGLViewportButNotTheStoredOne)
{
    Rend::Renderer& r = renderer();
    // The stored viewport is made smaller than the window first, so that the two can differ: after
    // setWindowSize() the getter still says 320 while GL itself holds 640 by 480.
    r.setViewport(0, 0, 320, 240);
    r.setWindowSize(640, 480);
    EXPECT_EQ(r.getViewportWidth(), 320);
    EXPECT_EQ(glRect(GL_VIEWPORT), (Rect{0, 0, 640, 480}));
    r.resetViewport();
}

TEST_F(Viewport, ARealResizeOfTheWindowLeavesThePictureAsItIs)
{
    RendTest::RecordingApp& r = renderer();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    const auto windowIs = [&](int w, int h) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        return width == w && height == h;
    };
    // Entries from before the resize are dropped, so whatever the log holds later was caused by
    // it.
    r.log.clear();
    SDL_SetWindowSize(window, 800, 300);
    // The window system may apply a new size some time after the request, so the test pumps events
    // until the drawable reports it. The assertion ends the test if it never does, as the checks
    // below would then prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return windowIs(800, 300); })) << "no size event from the window system";
    for (int i = 0; i < 5; ++i)
        RendTest::pumpOnce(r); // the size event, however late
    EXPECT_TRUE(r.only({"resize"}).empty()) << "the application draws on at the picture's size";
    EXPECT_EQ(r.getWindowWidth(), 640);
    EXPECT_EQ(r.getWindowHeight(), 480);
    EXPECT_EQ(glRect(GL_VIEWPORT), (Rect{0, 0, 640, 480}));

    r.swapBuffers(); // the copy into the window's new size
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));

    // The window is shared, so its size is put back and the events of this second resize are
    // pumped here rather than in a later test.
    SDL_SetWindowSize(window, 640, 480);
    ASSERT_TRUE(pumpUntil([&] { return windowIs(640, 480); }));
    for (int i = 0; i < 5; ++i)
        RendTest::pumpOnce(r);
}

// A draw mode, the number of vertices flushed and the count the statistics must then show.
struct PrimitiveCase {
    const char* name;
    GLenum mode;
    uint32_t vertices;
    int primitives;
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

// Points and the line modes count one per vertex, triangles one per three (9 give 3), strips, fans
// and polygons the vertices less two (9 give 7), and quads two triangles each (8 give 4). The last
// two rows have fewer than two vertices, where "less two" would fall below zero, and must count 0.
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
    // Room has to be reserved before the count is set: reserving empties the buffer, and
    // setVertexCount() is capped at the capacity. 16 covers the largest row, 9.
    r.reserveVertexBuffer(16);
    r.setVertexCount(GetParam().vertices);
    r.flushVertexBuffer(GetParam().mode);
    EXPECT_EQ(r.getStatistics().primitives, GetParam().primitives);
    // No vertices are set again, yet the total doubles: a flush leaves the vertex count as it was,
    // and the statistics add up until they are reset.
    r.flushVertexBuffer(GetParam().mode);
    EXPECT_EQ(r.getStatistics().primitives, 2 * GetParam().primitives);
    EXPECT_EQ(glError(), static_cast<unsigned>(GL_NO_ERROR));
    r.resetStatistics();
    EXPECT_EQ(r.getStatistics().primitives, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, VertexBufferFlush, testing::ValuesIn(kPrimitives),
                         [](const auto& c) { return std::string(c.param.name); });

class VertexBuffer : public GLTest {};

TEST_F(VertexBuffer, FlushedVerticesAreDrawnWithTheirColoursAndLeaveNoArrayEnabled)
{
    Rend::Renderer& r = renderer();
    r.setClearColor(0, 0, 0, 1);
    r.clear(1);
    // Depth testing could reject the quad and a bound texture could tint it, so both are off and
    // the pixels show the vertex colours alone.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);

    // A quad over the left half of the window (identity matrices: x from -1 to 0).
    r.reserveVertexBuffer(4);
    // Corners run round the quad from the lower left, as GL_QUADS needs; in another order the
    // outline would cross itself.
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    Rend::ColoredVertex* v = r.getVertexBuffer();
    // Only x, y, red and blue are written. The expected pixel 255, 0, 255, 255 therefore also
    // depends on green being 0 and alpha 1 in the vertices beforehand.
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].r = 1.0f;
        v[i].b = 1.0f;
    }
    r.setVertexCount(4);
    r.flushVertexBuffer(GL_QUADS);

    // x = 0 falls on column 320, so column 100 lies in the quad and column 540 keeps the black of
    // the clear.
    EXPECT_EQ(readPixel(100, 240), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(readPixel(540, 240), (Pixel{0, 0, 0, 255}));
    // An array left enabled would make a later draw call read from this buffer's pointers, even
    // after the buffer has been replaced.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

// Row-by-row matrix from GL's current one.
Math::Matrix4 glMatrix(GLenum which)
{
    GLfloat c[16];
    glGetFloatv(which, c);
    Math::Matrix4 m;
    // GL stores columns one after the other, so (row, col) is element col * 4 + row: the x
    // translation at (0, 3) comes from element 12.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m.at(row, col) = c[col * 4 + row];
    return m;
}

// The normal's parts are at most 1 and get a fixed tolerance. That of the distance grows with its
// size: 1e-5 for d = 1, 1e-4 for d = 10.
void expectPlaneNear(const Math::Plane& actual, const Math::Plane& expected, const char* which)
{
    EXPECT_NEAR(actual.a, expected.a, 1e-4) << which;
    EXPECT_NEAR(actual.b, expected.b, 1e-4) << which;
    EXPECT_NEAR(actual.c, expected.c, 1e-4) << which;
    EXPECT_NEAR(actual.d, expected.d, 1e-5 * std::max(1.0f, std::abs(expected.d))) << which;
}

// Looked up by plane index in expectFrustumNear(), so the order must follow the indexes of
// Vis::Frustum and there must be a name for every plane.
const char* const kPlaneNames[] = {"left", "right", "top", "bottom", "near", "far"};

void expectFrustumNear(const Vis::Frustum& actual, const Vis::Frustum& expected)
{
    for (int i = 0; i < Vis::Frustum::PlaneCount; ++i)
        expectPlaneNear(actual.getPlane(i), expected.getPlane(i), kPlaneNames[i]);
}

class Matrices : public GLTest {};

TEST_F(Matrices, PushMatrixHandsGLTheTransposeAndKeepsTheRowMatrix)
{
    Math::Matrix4 m;
    Math::Matrix4::translation(m, 1, 2, 3);
    m.at(0, 1) = 0.5f;  // not symmetric, so a missing transpose shows
    renderer().pushMatrix(m);
    GLfloat c[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, c);
    // The translation (1, 2, 3) sits in the last column of the row matrix and must arrive in
    // elements 12 to 14. The 0.5 of row 0, column 1 goes to element 4; untransposed it would turn
    // up in element 1.
    EXPECT_EQ(c[12], 1.0f);
    EXPECT_EQ(c[13], 2.0f);
    EXPECT_EQ(c[14], 3.0f);
    EXPECT_EQ(c[4], 0.5f);  // column 1, row 0
    EXPECT_EQ(c[1], 0.0f);

    renderer().popMatrix();
    glGetFloatv(GL_MODELVIEW_MATRIX, c);
    EXPECT_EQ(c[12], 0.0f);
    EXPECT_EQ(renderer().getModelMatrix().get(0, 3), 1.0f) << "popMatrix keeps the model matrix";
    EXPECT_EQ(renderer().getModelMatrix().get(0, 1), 0.5f);
}

TEST_F(Matrices, IdentityMatricesGiveTheClipCubeWithInwardNormals)
{
    // With identity matrices the volume is -1 to 1 on each axis. A point is inside where a*x + b*y
    // + c*z + d is not negative: the left plane (1, 0, 0, 1) means x + 1 >= 0.
    Vis::Frustum f;
    renderer().computeFrustum(f);
    Vis::Frustum cube;
    cube.setPlane(Vis::Frustum::Left, Math::Plane(1, 0, 0, 1));
    cube.setPlane(Vis::Frustum::Right, Math::Plane(-1, 0, 0, 1));
    cube.setPlane(Vis::Frustum::Top, Math::Plane(0, -1, 0, 1));
    cube.setPlane(Vis::Frustum::Bottom, Math::Plane(0, 1, 0, 1));
    cube.setPlane(Vis::Frustum::Near, Math::Plane(0, 0, 1, 1));
    cube.setPlane(Vis::Frustum::Far, Math::Plane(0, 0, -1, 1));
    expectFrustumNear(f, cube);
}

TEST_F(Matrices, FrustumCombinesProjectionAndModelView)
{
    // An orthographic box x in [-2, 2], y in [-1, 1], z in [-10, -0.5], seen from a
    // camera moved 5 along +x (the model-view shifts the world by -5).
    glMatrixMode(GL_PROJECTION);
    // glOrtho() multiplies the current matrix rather than replacing it, so the test relies on
    // starting from identity. Near 0.5 and far 10 are distances along -z.
    glOrtho(-2, 2, -1, 1, 0.5, 10);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(-5, 0, 0);
    Vis::Frustum f;
    renderer().computeFrustum(f);

    Vis::Frustum box;
    // The planes are expected in world space. World x less 5 must lie in [-2, 2], so x runs from 3
    // to 7: the left plane is x - 3 >= 0 and the right one 7 - x >= 0.
    box.setPlane(Vis::Frustum::Left, Math::Plane(1, 0, 0, -3));
    box.setPlane(Vis::Frustum::Right, Math::Plane(-1, 0, 0, 7));
    box.setPlane(Vis::Frustum::Top, Math::Plane(0, -1, 0, 1));
    box.setPlane(Vis::Frustum::Bottom, Math::Plane(0, 1, 0, 1));
    box.setPlane(Vis::Frustum::Near, Math::Plane(0, 0, -1, -0.5f));
    box.setPlane(Vis::Frustum::Far, Math::Plane(0, 0, 1, 10));
    expectFrustumNear(f, box);
    // x = 5 is the middle of the shifted box. x = 0 would be inside if the model-view were
    // ignored, but gives 0 - 3 = -3 at the left plane.
    EXPECT_TRUE(f.containsPoint({5, 0, -1}));
    EXPECT_FALSE(f.containsPoint({0, 0, -1}));
}

TEST_F(Matrices, ResizeWithoutACameraLeavesTheMatricesAlone)
{
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -1, 1, 0.5, 10);
    glMatrixMode(GL_MODELVIEW);
    // Element (0, 0) is 2 / (2 - -2) = 0.5 here, so a reset to identity, which holds 1, would be
    // noticed.
    const Math::Matrix4 before = glMatrix(GL_PROJECTION_MATRIX);
    renderer().setWindowSize(320, 240);
    renderer().setViewport(0, 0, 100, 100);
    renderer().resetViewport();
    EXPECT_EQ(glMatrix(GL_PROJECTION_MATRIX).get(0, 0), before.get(0, 0));
    renderer().setWindowSize(640, 480);
}

} // namespace
