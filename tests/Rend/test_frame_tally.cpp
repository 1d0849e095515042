// The renderer's frame tally and its cut: what admitDraw lets through, where it cuts the
// frame (the fill budget, twice the triangle, draw or vertex budget, a count that is not a
// number), that every later draw of the frame is refused, and that the statistics or the
// clock start it again. Then the screen area of a draw's bounds under the GL matrices, the
// layers a set of triangles stacks, and the work that is not a draw (clears and copies).
#include "Rend/GLTest.h"

#include "Core/budget/FrameBudget.h"
#include "Img/PixelFormat.h"
#include "Rend/LayerBound.h"
#include "Rend/textures/InternalTexture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Core::FrameBudget;
using RendTest::GLTest;

// One draw repeated until the frame is cut (or `most` draws were let through).
struct CutCase {
    const char* name;
    double triangles, fill, vertices; // of each draw; vertices tallied before it
    double admitted;                  // draws let through before the cut
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<CutCase> kCuts = {
    {"FullViewDrawsStopAtTheFillBudget", 0, 1, 0, FrameBudget::kFill},
    {"HalfViewDrawsTwiceAsMany", 0, 0.5, 0, 2 * FrameBudget::kFill},
    {"LargeMeshesStopAtTheTriangleBudget", FrameBudget::kTriangles / 2, 0, 0, 2},
    // Each draw a 256th of both budgets: half as many draws as either alone would take.
    {"FillAndTrianglesShareOneBound", FrameBudget::kTriangles / FrameBudget::kFill, 1, 0, FrameBudget::kFill / 2},
    {"RebuiltVerticesStopPastTwiceTheVertexBudget", 0, 0, FrameBudget::kVertices, 2},
    {"NotANumberOfViewsCutsAtOnce", 2, kNaN, 0, 0},
    {"NotANumberOfTrianglesCutsAtOnce", kNaN, 0, 0, 0},
};

class FrameCut : public GLTest, public testing::WithParamInterface<CutCase> {};

TEST_P(FrameCut, TheFrameIsCutWhereItsTallyWouldPassTheBound)
{
    const CutCase& c = GetParam();
    Rend::Renderer& r = renderer();
    r.resetStatistics();
    double admitted = 0;
    for (int i = 0; i < 100000; ++i) {
        r.tallyVertices(c.vertices);
        if (!r.admitDraw(c.triangles, c.fill))
            break;
        ++admitted;
    }
    EXPECT_EQ(admitted, c.admitted);
    EXPECT_TRUE(r.isFrameCut());
    EXPECT_EQ(r.getFrameTally().draws, c.admitted);
    EXPECT_LE(r.getFrameTally().fill, FrameBudget::fill());
    EXPECT_FALSE(r.admitDraw(0, 0)) << "once cut, the rest of the frame is skipped";
    EXPECT_FALSE(r.admitMore(0, 0));

    r.resetStatistics();
    EXPECT_FALSE(r.isFrameCut());
    EXPECT_EQ(r.getFrameTally().draws, 0);
    EXPECT_TRUE(r.admitDraw(2, 0.5));
    r.resetStatistics();
}

INSTANTIATE_TEST_SUITE_P(Rend, FrameCut, testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLTest, TheDrawBoundFollowsTheScaledBudgets)
{
    Rend::Renderer& r = renderer();
    FrameBudget::setScale(0.1);
    r.resetStatistics();
    int admitted = 0;
    while (admitted < 1000 && r.admitDraw(0, 1))
        ++admitted;
    FrameBudget::setScale(1);
    EXPECT_EQ(admitted, int(FrameBudget::kFill * 0.1));
    r.resetStatistics();
}

TEST_F(GLTest, QuadsAndMoreCountInTheDrawAdmittedBeforeThem)
{
    Rend::Renderer& r = renderer();
    r.resetStatistics();
    ASSERT_TRUE(r.admitDraw(0, 0));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(r.admitMore(2, 0.25));
    EXPECT_EQ(r.getFrameTally().draws, 1);
    EXPECT_EQ(r.getFrameTally().triangles, 20);
    EXPECT_EQ(r.getFrameTally().fill, 2.5);
    r.resetStatistics();
}

// ---- The screen area of bounds, under an orthographic view of x, y in [-1, 1] or a
// perspective one looking down -Z.

struct FillCase {
    const char* name;
    bool perspective;
    float x0, y0, x1, y1, z; // a rectangle in the plane z
    double views;
};

const std::vector<FillCase> kFills = {
    {"TheWholeView", false, -1, -1, 1, 1, 0, 1},
    {"AQuarter", false, 0, 0, 1, 1, 0, 0.25},
    {"ClippedToTheView", false, -5, -5, 0, 5, 0, 0.5},
    {"OutsideTheView", false, 2, 2, 3, 3, 0, 0},
    {"FarAwayIsSmall", true, -0.1f, -0.1f, 0.1f, 0.1f, -10, 0.0001},
    {"BehindTheEyeCoversNothing", true, -0.1f, -0.1f, 0.1f, 0.1f, 1, 0},
};

class ScreenFill : public GLTest, public testing::WithParamInterface<FillCase> {};

TEST_P(ScreenFill, IsTheShareOfTheViewOfTheBoundsScreenRectangle)
{
    const FillCase& c = GetParam();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (c.perspective)
        glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 100); // 90 degrees: at z = -10 the view is 20 across
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, c.z);
    EXPECT_NEAR(Rend::Renderer::screenFillOfRect(c.x0, c.y0, c.x1, c.y1), c.views, 1e-6);
    const Math::Vector3 corners[4] = {{c.x0, c.y0, 0}, {c.x1, c.y0, 0}, {c.x1, c.y1, 0}, {c.x0, c.y1, 0}};
    EXPECT_NEAR(Rend::Renderer::screenFill(corners, 4), c.views, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rend, ScreenFill, testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLTest, BoundsAroundTheEyeCountTheWholeView)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_EQ(Rend::Renderer::screenFill(Math::Vector3(0, 0, 0), 1), 1);
    EXPECT_EQ(Rend::Renderer::screenFill(Math::Vector3(0, 0, 5), 1), 0);
}

TEST_F(GLTest, ASphereCountsTheCubeAroundIt)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_NEAR(Rend::Renderer::screenFill(Math::Vector3(0.5f, 0.5f, 0), 0.5f), 0.25, 1e-6);
    EXPECT_EQ(Rend::Renderer::screenFill(Math::Vector3(0, 0, 0), std::numeric_limits<float>::infinity()), 1);
}

// ---- The layers a set of triangles stacks over its bounds.

struct LayerCase {
    const char* name;
    std::vector<Math::Vector3> triangles; // three corners each
    double layers;
};

// `count` unit squares stacked along Z, each two triangles; `tilt` leans each along X.
std::vector<Math::Vector3> squares(int count, float tilt = 0)
{
    std::vector<Math::Vector3> corners;
    for (int i = 0; i < count; ++i) {
        const float z = 0.001f * float(i);
        const Math::Vector3 a(0, 0, z), b(1, 0, z + tilt), c(1, 1, z + tilt), d(0, 1, z);
        corners.insert(corners.end(), {a, b, c, a, c, d});
    }
    return corners;
}

std::vector<Math::Vector3> cube()
{
    std::vector<Math::Vector3> corners;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {0.0f, 1.0f}) {
            const auto at = [&](float u, float v) {
                float p[3];
                p[axis] = side, p[(axis + 1) % 3] = u, p[(axis + 2) % 3] = v;
                return Math::Vector3(p[0], p[1], p[2]);
            };
            corners.insert(corners.end(), {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)});
        }
    return corners;
}

const std::vector<LayerCase> kLayers = {
    {"OneSquare", squares(1), 1},
    {"TwentyStackedSquares", squares(20), 20},
    {"ACubeFrontAndBack", cube(), 2},
    {"LeaningSquaresStillStack", squares(20, 0.01f), 20},
    {"NoAreaCountsOnce", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 1},
    {"NothingCountsOnce", {}, 1},
};

class Layers : public testing::TestWithParam<LayerCase> {};

TEST_P(Layers, CountTheTimesTheTrianglesCoverTheirBounds)
{
    const LayerCase& c = GetParam();
    Rend::LayerBound bound;
    for (size_t i = 0; i + 2 < c.triangles.size(); i += 3)
        bound.add(c.triangles[i], c.triangles[i + 1], c.triangles[i + 2]);
    EXPECT_NEAR(bound.layers(), c.layers, 1e-3 * c.layers);
}

INSTANTIATE_TEST_SUITE_P(Rend, Layers, testing::ValuesIn(kLayers),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Work that is not a draw counts its area in the window's 640 x 480 pixels.

struct WorkCase {
    const char* name;
    std::function<void(Rend::Renderer&)> work;
    double views;
};

Core::Ref<Rend::InternalTexture> copied(int width, int height, int filter)
{
    Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName("copied");
    texture->setSize(width, height, Img::RGBA);
    texture->setFilter(filter);
    return texture;
}

const std::vector<WorkCase> kWork = {
    {"AClearOfTheWindow", [](Rend::Renderer& r) { r.clear(1 | 2 | 4); }, 1},
    {"AClearIgnoresTheViewport",
     [](Rend::Renderer& r) {
         glViewport(0, 0, 64, 64);
         r.clear(1);
     },
     1},
    {"AScissoredClearCountsTheBox",
     [](Rend::Renderer& r) {
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 320, 240);
         r.clear(2);
         glDisable(GL_SCISSOR_TEST);
     },
     0.25},
    {"NoBuffersNoClear", [](Rend::Renderer& r) { r.clear(0); }, 0},
    {"ACopyCountsItsPixels", [](Rend::Renderer&) { copied(320, 240, 1)->copySubImage(0, 0, 0, 0, 320, 240); }, 0.25},
    {"AMipmappedCopyCountsItsLevels",
     [](Rend::Renderer&) { copied(320, 240, 5)->copyImage(0, 0, 320, 240); },
     0.25 * 4 / 3},
    {"ACopyLargerThanTheWindow",
     [](Rend::Renderer&) { copied(1280, 960, 1)->copySubImage(0, 0, 0, 0, 1280, 960); },
     4},
};

class NonDrawWork : public GLTest, public testing::WithParamInterface<WorkCase> {};

TEST_P(NonDrawWork, CountsTheAreaItWrites)
{
    Rend::Renderer& r = renderer();
    r.resetStatistics();
    GetParam().work(r);
    EXPECT_NEAR(r.getFrameTally().fill, GetParam().views, 1e-9);
    EXPECT_EQ(r.getFrameTally().draws, 0);
    EXPECT_EQ(glError(), 0u);
    r.resetStatistics();
}

INSTANTIATE_TEST_SUITE_P(Rend, NonDrawWork, testing::ValuesIn(kWork),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLTest, ClearsAndCopiesPastTheFillBudgetAreSkipped)
{
    Rend::Renderer& r = renderer();
    r.resetStatistics();
    r.setClearColor(1, 0, 0, 1);
    int clears = 0;
    for (; clears < 1000 && !r.isFrameCut(); ++clears)
        r.clear(1);
    EXPECT_EQ(clears, int(FrameBudget::fill()) + 1) << "the clear past the budget cuts the frame";
    r.setClearColor(0, 1, 0, 1);
    r.clear(1);
    EXPECT_EQ(readPixel(10, 10)[1], 0) << "a clear in a cut frame is skipped";
    const Core::Ref<Rend::InternalTexture> texture = copied(64, 64, 1);
    texture->copySubImage(0, 0, 0, 0, 64, 64);
    EXPECT_LE(r.getFrameTally().fill, FrameBudget::fill());
    r.resetStatistics();
    r.setClearColor(0, 0, 0, 1);
}

} // namespace
