// The array, billboard and clone nodes drawn in the shared window: where the copies and
// quads land in pixels, the renderer's counters, the draw order and lighting of a
// billboard, and every vertex drawn inside the node's own bounding sphere.
#include "SG/support/GeometryFixtures.h"
#include "SG/support/SceneGLTest.h"

#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/states/TextureState.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/light/DirectionalLight.h"
#include "SG/mesh/Model.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/Scene.h"

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector2;
using Math::Vector3;
using RendTest::Pixel;

constexpr float kPi = 3.14159265f;

// One channel above 40 is enough, so pure red, green or blue counts as drawn, while values near
// black still count as background.
bool covered(const Pixel& p) // not the black background
{
    return p[0] > 40 || p[1] > 40 || p[2] > 40;
}

// The tolerance applies to each channel separately and is inclusive: with the default 8, a red of
// 247 matches 255 and 246 does not.
bool near(const Pixel& p, int r, int g, int b, int tolerance = 8)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

std::string show(const Pixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

// A shader with a texture of RGB pixels, row 0 first, optionally blending additively.
Ref<Rend::Shader> texturedShader(const std::string& name, int width, int height, const std::vector<uint8_t>& rgb,
                                 bool blend)
{
    // The copy below writes the whole vector into the image's buffer with no size check, so `rgb`
    // must hold exactly width × height × 3 bytes: 12 for a 2 × 2 texture, 3 for a single pixel.
    Ref<Img::Image2D> image(new Img::Image2D);
    image->create(width, height, Img::RGB);
    std::copy(rgb.begin(), rgb.end(), image->getData());
    Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    Ref<Rend::TextureState> state(new Rend::TextureState);
    state->setEnabled(true);
    state->setTexture(texture);
    Ref<Rend::Shader> shader = GeometryFixtures::shader(name, blend);
    shader->addState(state);
    return shader;
}

class GeometryGL : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        // State left by an earlier test would change colours or hide quads, so each test starts
        // with these off and enables what it needs through the nodes, shaders or lights it draws.
        for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_CULL_FACE})
            glDisable(cap);
        // White leaves a texture's own colours unchanged when the two are multiplied, which the
        // exact colour checks rely on.
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The counters add up over draws, and the tests compare exact totals, so they have to
        // start from zero here.
        renderer().resetStatistics();
    }
    void TearDown() override
    {
        // The views set by the tests stay in GL after the drawing, so both matrices go back to
        // identity, and model-view is left as the current mode.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        SceneGLTest::TearDown();
    }

    // 80 pixels a unit, the origin at the window's centre, looking down -Z.
    static void orthographicView()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Eight units across 640 pixels and six across 480 both give 80 pixels a unit. The depth
        // range runs from -50 to 50, so geometry around the origin itself is not clipped.
        glOrtho(-4, 4, -3, 3, -50, 50);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Pixel y grows upwards, as unit y does: (1, 0.5) reads pixel (400, 280). Points must stay
    // inside x -4 to 4 and y -3 to 3 to hit the window.
    static Pixel atUnit(float x, float y) { return readPixel(int(320 + 80 * x), int(240 + 80 * y)); }

    // Rows of the window's centre column that the drawing covers.
    static int coveredRowsAtCentre()
    {
        // Counts every covered row, whether or not they adjoin, so the column must hold one
        // drawing only and be cleared before the next.
        int rows = 0;
        for (int y = 0; y < 480; ++y)
            rows += covered(readPixel(320, y)) ? 1 : 0;
        return rows;
    }

    // A perspective camera of the given vertical field of view at the origin, looking down -Z.
    void perspectiveView(float fieldOfView)
    {
        // The renderer is given a bare pointer, so the fixture's own reference keeps the camera
        // alive for the rest of the test. The tree is updated before the camera is handed over.
        camera = new SG::PerspectiveCamera;
        camera->setFieldOfView(fieldOfView);
        camera->updateTree(0);
        renderer().setCamera(camera.get());
    }

    // Draws the node in the frame `m` on top of the current model-view.
    void drawIn(SG::Node& node, const Math::Matrix4& m)
    {
        // A node draws in its own local frame, so its position does not show unless the caller
        // passes it in `m`. The clone tests pass the world matrix for that reason.
        renderer().pushMatrix(m);
        node.draw(&renderer());
        renderer().popMatrix();
        EXPECT_EQ(0u, glError());
    }

    static Math::Matrix4 translation(float x, float y, float z)
    {
        Math::Matrix4 m;
        return Math::Matrix4::translation(m, x, y, z);
    }

    Ref<SG::PerspectiveCamera> camera;
};

// ---- arrays ----

struct GridCase {
    const char* name;
    int32_t x, y, z;
    Vector3 spacing;
    std::vector<Vector2> cells; // on screen, seen from above: x across, -z up
    std::vector<Vector2> gaps;
    // GoogleTest finds this by argument lookup and prints the case's name in messages instead of
    // the raw bytes of the struct.
    friend void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }
};

class ArrayGridGL : public GeometryGL, public testing::WithParamInterface<GridCase> {};

TEST_P(ArrayGridGL, OneCopyPerCellAtItsOffset)
{
    const GridCase& c = GetParam();
    orthographicView();
    // The turn takes (x, y, z) to (x, -z, y): a copy at z -1 shows at screen y 1, and local y
    // becomes depth.
    glRotatef(90, 1, 0, 0); // from above: local z goes down the screen
    const Ref<SG::Array> a = GeometryFixtures::array("a", GeometryFixtures::cube("small", 0.2f), c.x, c.y, c.z, c.spacing);
    a->draw(&renderer());
    EXPECT_EQ(0u, glError());

    // Each copy counts as one object, and a cube is 12 triangles, so the 3 × 1 × 2 grid must
    // report 6 objects and 72 primitives.
    EXPECT_EQ(int(c.cells.size()), renderer().getStatistics().objects);
    EXPECT_EQ(12 * int(c.cells.size()), renderer().getStatistics().primitives);
    for (const Vector2& cell : c.cells)
        EXPECT_TRUE(covered(atUnit(cell.x, cell.y))) << cell.x << ", " << cell.y;
    for (const Vector2& gap : c.gaps)
        EXPECT_FALSE(covered(atUnit(gap.x, gap.y))) << gap.x << ", " << gap.y;
}

// An offset is (index - count / 2) × spacing with whole-number division. Four across therefore sit
// at -2, -1, 0 and 1, with the extra copy of an even count on the negative side, and a count of 1
// gives 0 whatever the spacing. The gap at -0.5 lies midway between two copies, so it shows that
// they stay apart.
const GridCase kGrids[] = {
    // x offsets -2, 0, 2; z offsets -1, 0 (drawn at screen y 1 and 0); y offset 0.
    {"ThreeByOneByTwo", 3, 1, 2, {2, 7, 1}, {{-2, 1}, {0, 1}, {2, 1}, {-2, 0}, {0, 0}, {2, 0}},
     {{-1, 0}, {1, 1}, {0, -1}, {0, 2}, {3, 0}}},
    {"FourAcross", 4, 1, 1, {1, 1, 1}, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}, {{-3, 0}, {2, 0}, {-0.5f, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Cells, ArrayGridGL, testing::ValuesIn(kGrids), caseName<GridCase>);

// The draws share one set of counters and one window, so the checks at the end cover them all: a
// single copy drawn by any of them would make the object count non-zero.
TEST_F(GeometryGL, AnArrayWithoutAMeshOrWithANonFiniteSpacingDrawsNothing)
{
    orthographicView();
    const Ref<SG::Array> a = GeometryFixtures::array("a", nullptr, 2, 2, 2, {1, 1, 1});
    a->draw(&renderer());
    a->setMesh(GeometryFixtures::cube("c", 0.2f));
    for (float bad : {NAN, INFINITY}) {
        a->setSpacing({1, bad, 1});
        a->draw(&renderer());
    }
    // A count of 0 only comes from a stream.
    std::string bytes = SGFixtures::frameOf(a);
    // Overwrites four bytes at a fixed distance from the end of the frame. The assertion on
    // getCountX proves that they were the X count, so a change in the stream layout stops the test
    // here instead of letting it pass for another reason.
    bytes.replace(bytes.size() - 12, 4, std::string(4, '\0'));
    const Ref<SG::Array> empty = SGFixtures::readFrame<SG::Array>(bytes);
    ASSERT_EQ(0, empty->getCountX());
    // The frame was taken while the array's spacing was infinite. A finite spacing leaves the zero
    // count as the only reason to draw nothing.
    empty->setSpacing({1, 1, 1});
    empty->draw(&renderer());
    a->setCountX(1001); // 1001 x 1000 cells made through the setters: over the limit
    a->setCountY(1000);
    a->setCountZ(1);
    // Finite again after the infinite value above, and zero puts every copy on the origin, where
    // the pixel check below would see them.
    a->setSpacing({0, 0, 0});
    a->draw(&renderer());
    EXPECT_EQ(0, renderer().getStatistics().objects);
    EXPECT_FALSE(covered(atUnit(0, 0)));
    EXPECT_EQ(0u, glError());
}

// ---- billboards ----

struct ModeCase {
    const char* name;
    int32_t mode;
    // Whether the mode gives a quad that covers pixels. Modes without area still go through the
    // draw and are counted.
    bool hasArea;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class BillboardModeGL : public GeometryGL, public testing::WithParamInterface<ModeCase> {};

TEST_P(BillboardModeGL, CountsOneBillboardAndTwoPrimitives)
{
    orthographicView();
    const Ref<SG::Billboard> b = GeometryFixtures::billboard("b", GetParam().mode, {1, 0.5f});
    b->draw(&renderer());
    // Both counts hold for every mode, including 7 and -1, which cover no pixel: the counters
    // record the submitted quad, not what becomes visible.
    EXPECT_EQ(1, renderer().getStatistics().billboards);
    EXPECT_EQ(2, renderer().getStatistics().primitives);
    EXPECT_EQ(GetParam().hasArea, covered(atUnit(0, 0)));
    // The size is measured from the centre to the edge: {1, 0.5} covers (0.9, 0.4) but not (1.1,
    // 0), so the quad is 2 units wide and 1 high.
    EXPECT_EQ(GetParam().hasArea, covered(atUnit(0.9f, 0.4f)));
    EXPECT_FALSE(covered(atUnit(1.1f, 0)));
    // A client array left enabled would make a later draw read through this quad's stale pointers.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(0u, glError());
}

const ModeCase kModes[] = {{"Mode0", 0, true},        {"Mode1", 1, true},   {"Mode2", 2, true},
                           {"Mode3", 3, true},        {"Mode4", 4, true},   {"Mode5", 5, true},
                           {"Mode7", 7, false},       {"ModeMinus1", -1, false}};

INSTANTIATE_TEST_SUITE_P(Modes, BillboardModeGL, testing::ValuesIn(kModes), caseName<ModeCase>);

TEST_F(GeometryGL, AQuadOfSizeTwoByHalfCoversItsProjectedRectangleWithTheTextureUpright)
{
    // Field of view 60 at distance 10: a unit spans 24 √3 pixels (the window is 480 high).
    perspectiveView(60);
    // Half the window height over tan 30° over the distance: 240 / 0.577 / 10 is about 41.6
    // pixels. The quad then reaches about 83.1 pixels sideways and 20.8 up and down from the
    // centre.
    const float pixelsPerUnit = 240 / std::tan(kPi / 6) / 10;
    const float halfWidth = 2 * pixelsPerUnit, halfHeight = 0.5f * pixelsPerUnit;
    // Texture (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) yellow.
    const Ref<Rend::Shader> quarters =
        texturedShader("quarters", 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}, false);
    const Ref<SG::Billboard> b = GeometryFixtures::billboard("b", 1, {2, 0.5f}, quarters);
    drawIn(*b, translation(0, 0, -10));

    // Probes 1.5 pixels inside and outside each of the four edges. The margin absorbs the rounding
    // to whole pixels while still pinning the size closely.
    for (float inside : {-1.0f, 1.0f}) {
        EXPECT_TRUE(covered(readPixel(int(320 + inside * (halfWidth - 1.5f)), 240))) << inside;
        EXPECT_FALSE(covered(readPixel(int(320 + inside * (halfWidth + 1.5f)), 240))) << inside;
        EXPECT_TRUE(covered(readPixel(320, int(240 + inside * (halfHeight - 1.5f))))) << inside;
        EXPECT_FALSE(covered(readPixel(320, int(240 + inside * (halfHeight + 1.5f))))) << inside;
    }
    // Halfway from the centre to an edge is the centre of a texel in a 2 × 2 texture, so the
    // colours come out pure even with linear filtering.
    const int right = int(320 + halfWidth / 2), left = int(320 - halfWidth / 2);
    const int top = int(240 + halfHeight / 2), bottom = int(240 - halfHeight / 2);
    // Upright means that texture row 0 is at the top of the quad: red and green above, blue and
    // yellow below.
    EXPECT_TRUE(near(readPixel(right, top), 0, 255, 0)) << show(readPixel(right, top));
    EXPECT_TRUE(near(readPixel(left, top), 255, 0, 0)) << show(readPixel(left, top));
    EXPECT_TRUE(near(readPixel(left, bottom), 0, 0, 255)) << show(readPixel(left, bottom));
    EXPECT_TRUE(near(readPixel(right, bottom), 255, 255, 0)) << show(readPixel(right, bottom));
}

TEST_F(GeometryGL, SeenFromFortyFiveDegreesAboveAnUprightQuadIsFlattenedByCos45)
{
    perspectiveView(60);
    // The node tilted 45° towards the camera: the view of a camera looking down on it.
    Math::Matrix4 tilt;
    Math::Matrix4::rotationX(tilt, kPi / 4);
    // The right-hand matrix acts first, so the node tilts about its own origin and is then moved
    // 10 units away. The reverse order would swing it off the view axis.
    const Math::Matrix4 frame = translation(0, 0, -10) * tilt;
    int height[2] = {};
    // Mode 1 turns to face the viewer and gives the full height as reference; mode 4 keeps the
    // node's Y axis and so is seen foreshortened.
    const int32_t modes[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        // Without this the taller first quad would still fill the column and both heights would be
        // equal.
        glClear(GL_COLOR_BUFFER_BIT);
        drawIn(*GeometryFixtures::billboard("b", modes[i], {1, 1}), frame);
        height[i] = coveredRowsAtCentre();
    }
    // The facing quad is 2 units high, about 83 pixels; the upright one should be near 59. The
    // guard catches a missing reference quad and also keeps the division below away from zero.
    ASSERT_GT(height[0], 70);
    EXPECT_NEAR(std::cos(kPi / 4), float(height[1]) / float(height[0]), 0.05f) << height[1] << " / " << height[0];
}

TEST_F(GeometryGL, ABlendedBillboardIsDrawnAfterTheOpaqueNodes)
{
    Ref<SG::Scene> scene(new SG::Scene);
    Ref<SG::Group> root(new SG::Group);
    scene->setRoot(root);
    // Listed first, nearer, and adding green; the opaque red quad behind it comes later in
    // the list. Drawn in list order the red would cover the green.
    const Ref<SG::Billboard> glow =
        GeometryFixtures::billboard("glow", 2, {1, 1}, texturedShader("green", 1, 1, {0, 255, 0}, true));
    glow->setPosition({0, 0, 0.5f});
    const Ref<SG::Billboard> wall =
        GeometryFixtures::billboard("wall", 2, {2, 2}, texturedShader("red", 1, 1, {255, 0, 0}, false));
    root->addChild(glow);
    root->addChild(wall);
    Ref<SG::PerspectiveCamera> eye(new SG::PerspectiveCamera);
    eye->setPosition({0, 0, 5});
    root->addChild(eye);
    scene->addCameraKey(0, eye);
    // The order under test rests on this split: one node must count as transparent and the other
    // as opaque, or the pixel below proves nothing.
    ASSERT_TRUE(glow->isTransparent());
    ASSERT_FALSE(wall->isTransparent());

    // The update comes first because the collector is built from the camera's world position.
    scene->update(0);
    SG::CameraCollector collector(eye->getWorldPosition());
    scene->render(&collector, &renderer(), false);
    // Yellow needs both steps in the right order: the red wall written first, then the green added
    // to it.
    EXPECT_TRUE(near(readPixel(320, 240), 255, 255, 0)) << show(readPixel(320, 240));
    EXPECT_EQ(2, renderer().getStatistics().billboards);
}

TEST_F(GeometryGL, AnUnlitBillboardTurnsLightingOffForItsQuadOnly)
{
    orthographicView();
    glPushAttrib(GL_LIGHTING_BIT); // the light's colours stay this test's own
    Ref<SG::DirectionalLight> blue(new SG::DirectionalLight);
    blue->setDiffuse({0, 0, 1, 1});
    blue->setAmbient({0, 0, 0, 1});
    // Adding a light switches GL lighting on, as the assertion below confirms. Without that the
    // unlit quad would have nothing to turn off.
    renderer().addLight(blue.get());
    ASSERT_TRUE(glIsEnabled(GL_LIGHTING));

    const Ref<SG::Billboard> unlit = GeometryFixtures::billboard("unlit", 2, {0.5f, 0.5f});
    unlit->setLit(false);
    drawIn(*unlit, translation(-1, 0, 0));
    // The unlit quad must put lighting back, otherwise the lit one drawn next would come out white
    // as well.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    drawIn(*GeometryFixtures::billboard("lit", 2, {0.5f, 0.5f}), translation(1, 0, 0));

    EXPECT_TRUE(near(atUnit(-1, 0), 255, 255, 255)) << show(atUnit(-1, 0));
    const Pixel lit = atUnit(1, 0);
    // Only an upper limit on red, not zero, because GL's global ambient light can add a little of
    // every colour.
    EXPECT_LT(lit[0], 128) << "lit by the blue light alone: " << show(lit);
    // The renderer holds a bare pointer to the light, so it has to let go before `blue` leaves
    // scope. The pop then restores the saved lighting state.
    renderer().removeAllLights();
    glPopAttrib();
}

// ---- clones ----

TEST_F(GeometryGL, ACloneOfAnArrayDrawsTheWholeGridAroundItsOwnOrigin)
{
    orthographicView();
    Ref<SG::Group> root(new SG::Group);
    const Ref<SG::Array> grid = GeometryFixtures::array("grid", GeometryFixtures::cube("c", 0.2f), 3, 2, 1, {1, 1, 1});
    // Far from the clone, so pixels show whether the copies follow the clone's position or the
    // array's.
    grid->setPosition({-3, -2, 0});
    const Ref<SG::Clone> copy = GeometryFixtures::clone("copy", "grid");
    copy->setPosition({1, 1, 0});
    root->addChild(grid);
    root->addChild(copy);
    // Turns the clone's target name into the node itself, so both must already be under the root.
    // The update then gives the world matrix used for drawing.
    root->resolveTree(root);
    root->updateTree(0);

    drawIn(*copy, copy->getWorldMatrix());
    EXPECT_EQ(6, renderer().getStatistics().objects);
    // Offsets x -1, 0, 1 and y -1, 0 around (1, 1).
    for (float x : {0.0f, 1.0f, 2.0f})
        for (float y : {0.0f, 1.0f})
            EXPECT_TRUE(covered(atUnit(x, y))) << x << ", " << y;
    // This point and the next lie one step outside the grid around (1, 1), to the left and above.
    EXPECT_FALSE(covered(atUnit(-1, 1)));
    EXPECT_FALSE(covered(atUnit(1, 2)));
    EXPECT_FALSE(covered(atUnit(-3, -2))) << "the array itself is not drawn";
}

TEST_F(GeometryGL, ACloneOfItsParentModelDrawsTheModelsMesh)
{
    orthographicView();
    Ref<SG::Model> model(new SG::Model);
    model->setName("model");
    model->setMesh(GeometryFixtures::cube("c", 0.3f));
    const Ref<SG::Clone> copy = GeometryFixtures::clone("copy", "model");
    copy->setPosition({2, 0, 0});
    // The clone's target is also its parent, so drawing the target's children would lead back to
    // the clone. The counts of 1 below show that just the model's mesh is drawn.
    model->addChild(copy);
    model->resolveTree(model);
    model->updateTree(0);

    drawIn(*copy, copy->getWorldMatrix());
    EXPECT_EQ(1, renderer().getStatistics().objects);
    EXPECT_EQ(1, renderer().getStatistics().drawCalls);
    EXPECT_TRUE(covered(atUnit(2, 0)));
    EXPECT_FALSE(covered(atUnit(0, 0)));

    // Without a target a clone draws nothing.
    renderer().resetStatistics();
    // The counters were reset just before, so the zero below speaks for this draw alone.
    copy->setTarget(nullptr);
    drawIn(*copy, copy->getWorldMatrix());
    EXPECT_EQ(0, renderer().getStatistics().objects);
}

// ---- bounds ----

// The vertices a drawing sends down, back in eye coordinates: drawn in feedback mode under
// an orthographic box 2L high that clips nothing the tests draw.
std::vector<Vector3> eyeVerticesOf(const std::function<void()>& draw)
{
    // The aspect matches the 640 × 480 window, and the box spans -100 to 100 in depth, so nodes
    // around the origin are visible from any side.
    constexpr float L = 100, aspect = 640.0f / 480.0f;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-L * aspect, L * aspect, -L, L, -L, L);
    // Only the mode changes here. The caller's model-view stays loaded, since that is the view
    // whose eye coordinates are wanted.
    glMatrixMode(GL_MODELVIEW);
    // 262144 floats. A triangle takes 11 of them: token, count and three vertices of three values.
    // The largest case, 100 cubes or 1200 triangles, needs 13200.
    std::vector<GLfloat> buffer(1 << 18);
    // GL requires the buffer to be set before feedback mode is entered. GL_3D records window x, y
    // and depth for each vertex.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of values written, or a negative number on
    // overflow. In that case the loop is skipped and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<Vector3> vertices;
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[size_t(i++)]);
        // Filled triangles and quads arrive as polygon tokens. Other tokens have another layout,
        // so reading on would misplace every later value.
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "feedback token " << token;
            break;
        }
        const GLint count = GLint(buffer[size_t(i++)]);
        for (GLint v = 0; v < count; ++v, i += 3) {
            const float* w = &buffer[size_t(i)];
            // Undoes the viewport and the orthographic projection. Window x 400 gives (400 / 320 -
            // 1) × 133.3, about 33.3; depth 0 is eye z 100, nearest the viewer, and depth 0.5 is
            // 0.
            vertices.emplace_back((w[0] / 320 - 1) * L * aspect, (w[1] / 240 - 1) * L, -(2 * w[2] - 1) * L);
        }
    }
    return vertices;
}

struct BoundsCase {
    const char* name;
    // A factory, not a node: the table is built during static initialisation, before any test has
    // its GL window, and each test then makes its own node.
    std::function<Ref<SG::Node>()> make;
    bool anyRoll; // false: the view keeps the node's Y axis in the vertical plane (upright modes)
    friend void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }
};

class DrawnInsideBounds : public GeometryGL, public testing::WithParamInterface<BoundsCase> {};

TEST_P(DrawnInsideBounds, EveryVertexLiesInTheLocalSphere)
{
    const Ref<SG::Node> node = GetParam().make();
    node->updateTree(0);
    const Vis::BoundingSphere sphere = node->getBoundingSphere();

    // Rigid views: RX(a) · RY(b), plus a roll about the view axis where the mode allows it.
    const float views[][3] = {{0, 0, 0}, {0.5f, 0.9f, 0}, {-1.1f, 3.5f, 0}, {0.3f, -2, 0.7f}, {1.2f, 0.4f, -2.1f}};
    for (const auto& v : views) {
        // Upright modes skip the last two of the five views, the ones with a roll.
        if (v[2] != 0 && !GetParam().anyRoll)
            continue;
        glLoadIdentity();
        // GL multiplies on the right, so the last call acts first on a vertex: turn about Y, then
        // X, then the roll about the view axis.
        glRotatef(v[2] * 180 / kPi, 0, 0, 1);
        glRotatef(v[0] * 180 / kPi, 1, 0, 0);
        glRotatef(v[1] * 180 / kPi, 0, 1, 0);
        const SceneMath::Mat view = SceneMath::glMatrix(GL_MODELVIEW_MATRIX);
        const std::vector<Vector3> drawn = eyeVerticesOf([&] { node->draw(&renderer()); });
        // With no vertices `farthest` would stay 0 and the bound would pass without testing
        // anything.
        ASSERT_FALSE(drawn.empty());
        const Vector3& c = sphere.getCenter();
        // The sphere is local and the vertices are in eye space, so the centre is carried over by
        // the same view. A rotation keeps distances, so the radius needs no change.
        const auto centre = view.apply(c.x, c.y, c.z, 1);
        float farthest = 0;
        for (const Vector3& p : drawn)
            farthest = std::max(farthest, p.distance(Vector3(float(centre[0]), float(centre[1]), float(centre[2]))));
        // The slack, one part in ten thousand plus a thousandth of a unit, covers float rounding
        // on the way through window coordinates and back.
        EXPECT_LE(farthest, sphere.getRadius() * 1.0001f + 1e-3f) << "view " << v[0] << " " << v[1] << " " << v[2];
    }
}

// Puts the target and a clone of it under one root so that the name can be resolved. Any name the
// target had is replaced by "target".
Ref<SG::Node> cloneOf(const Ref<SG::Node>& target)
{
    Ref<SG::Group> root(new SG::Group);
    target->setName("target");
    const Ref<SG::Clone> copy = GeometryFixtures::clone("copy", "target");
    root->addChild(target);
    root->addChild(copy);
    root->resolveTree(root);
    root->updateTree(0);
    return copy;
}

// The cases include grids that are not centred on their origin: ten unit cubes a unit apart run
// from -5.5 to 4.5. The off-centre mesh with negative spacing checks that the sphere follows both
// the mesh's own centre and the reversed direction of the offsets.
const BoundsCase kBounds[] = {
    {"ArrayThreeByOneByTwo", [] { return Ref<SG::Node>(GeometryFixtures::array("a", GeometryFixtures::cube("c", 1), 3, 1, 2, {2, 7, 1})); }, true},
    {"TenByTenUnitCubes", [] { return Ref<SG::Node>(GeometryFixtures::array("a", GeometryFixtures::cube("c", 0.5f), 10, 1, 10, {1, 1, 1})); }, true},
    {"ArrayOfAnOffCentreMeshAndNegativeSpacing",
     [] { return Ref<SG::Node>(GeometryFixtures::array("a", GeometryFixtures::cube("c", 0.4f, {3, -1, 2}), 4, 3, 2, {-1.5f, 2, -0.5f})); }, true},
    {"BillboardFacingTheCamera", [] { return Ref<SG::Node>(GeometryFixtures::billboard("b", 1, {2, 0.5f})); }, true},
    {"BillboardUpright", [] { return Ref<SG::Node>(GeometryFixtures::billboard("b", 4, {2, 0.5f})); }, false},
    {"CloneOfAnArray", [] { return cloneOf(GeometryFixtures::array("a", GeometryFixtures::cube("c", 1), 3, 1, 2, {2, 7, 1})); }, true},
};

INSTANTIATE_TEST_SUITE_P(Nodes, DrawnInsideBounds, testing::ValuesIn(kBounds), caseName<BoundsCase>);

} // namespace
