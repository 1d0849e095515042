// Stencil shadow volumes: the volume each light and mesh gives (sizes worked out by hand
// for the cube from -1 to 1), the light a shadow comes from, the cases that cast nothing,
// and the floor darkened exactly where the cube hides the light, with the GL state, the
// stencil buffer and the client arrays left as they were.
#include "SG/support/DarkScene.h"
#include "SG/support/MeshFixtures.h"

#include "Rend/GLStateProbe.h"
#include "Rend/GLTest.h"
#include "Rend/ProgramText.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/SpotLight.h"
#include "SG/mesh/Model.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using Core::Ref;
using Math::Vector3;
using RendTest::Pixel;

const char* const kPointProgram = "extrude_shadow_point_light.glsl";
const char* const kDirectionalProgram = "extrude_shadow_dir_light.glsl";

// A caster as the mesh resource prepares one: planes, edges, batches, bounds, flags.
Ref<SG::Mesh> caster(Ref<SG::Mesh> mesh, uint16_t flags = 0x149)
{
    mesh->computeNormals();
    mesh->buildEdges();
    mesh->buildBatches();
    mesh->computeBounds();
    mesh->setFlags(flags);
    return mesh;
}

Ref<SG::Model> modelOf(const Ref<SG::Mesh>& mesh)
{
    Ref<SG::Model> model(new SG::Model);
    model->setCastsShadows(true);
    model->setMesh(mesh);
    return model;
}

enum class Kind { Point, Directional, Spot };

struct LightDesc {
    Kind kind;
    Vector3 position;
    Vector3 rotation; // radians; (0, -pi/2, 0) turns the Z axis to (0, 1, 0)
    Vector3 scale{1, 1, 1};
};

Ref<SG::Light> makeLight(const LightDesc& d)
{
    Ref<SG::Light> light;
    switch (d.kind) {
    case Kind::Point: light = Ref<SG::Light>(new SG::PointLight); break;
    case Kind::Directional: light = Ref<SG::Light>(new SG::DirectionalLight); break;
    case Kind::Spot: light = Ref<SG::Light>(new SG::SpotLight); break;
    }
    light->setPosition(d.position);
    light->setRotation(d.rotation);
    light->setScale(d.scale);
    light->updateTree(0);
    return light;
}

class ShadowGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(GLEW_EXT_stencil_two_side);
        ASSERT_TRUE(GLEW_EXT_stencil_wrap);
        lightUnits.emplace(2); // the cases fill at most two slots
        for (const char* name : {kPointProgram, kDirectionalProgram}) {
            while (renderer().findProgram(name)) // left by another test
                renderer().removeProgram(renderer().findProgram(name));
            addShowProgram(name);
        }
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        renderer().resetStatistics();
    }
    void TearDown() override
    {
        __GLEW_EXT_stencil_two_side = extension;
        renderer().removeAllLights();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity(); // the light units' positions go back as they were taken
        lightUnits.reset();
        for (const Ref<Rend::Program>& program : programs)
            renderer().removeProgram(program);
        Math::Matrix4 identity;
        renderer().pushMatrix(Math::Matrix4::identity(identity)); // leave an identity model matrix behind
        renderer().popMatrix();
        glClear(GL_STENCIL_BUFFER_BIT);
    }

    void addShowProgram(const std::string& file)
    {
        const std::string text = RendTest::showProgramText(file);
        ASSERT_FALSE(text.empty()) << file;
        Ref<Rend::GLSLProgram> program = RendTest::programFromText(file, text, RendTest::kShowProgramWeight);
        renderer().addProgram(program);
        programs.push_back(program);
    }

    void removeProgram(const std::string& name)
    {
        renderer().removeProgram(renderer().findProgram(name));
    }

    // The model drawn inside its world matrix, as the scene draws it.
    void drawAt(SG::Model& model, const Vector3& position)
    {
        Math::Matrix4 world;
        Math::Matrix4::translation(world, position);
        renderer().pushMatrix(world);
        model.draw(&renderer());
        renderer().popMatrix();
    }

    std::vector<Ref<Rend::Program>> programs;
    std::optional<SGFixtures::DarkScene> lightUnits; // puts back what the lights loaded into them
    GLboolean extension = __GLEW_EXT_stencil_two_side;
};

struct VolumeCase {
    const char* name;
    bool quad;                      // the one-square grid in the XY plane, else the cube
    std::vector<LightDesc> lights;  // in slot order
    Vector3 at;                     // the model's world position
    int vertices;
    uint16_t flags = 0x149;
    bool lit = true;
    const char* missingProgram = nullptr;
    bool noExtension = false;
    friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
};

const float kQuarterTurn = 1.5707963f;
const LightDesc kPointAbove{Kind::Point, {0, 10, 0}, {}};
const LightDesc kPointNear{Kind::Point, {0, 1.5f, 0}, {}};
// cos(-pi/2) in float is not 0: a zero Z scale drops it from the Z axis, which is then
// exactly (0, 1, 0), so the cube's sides are neither towards the light nor away from it.
const LightDesc kFromAbove{Kind::Directional, {}, {0, -kQuarterTurn, 0}, {1, 1, 0}};

// Point light at (0, 10, 0): the top's 4 edges on the silhouette (24), the top as front cap
// (6), the other ten triangles at infinity (30). Inside the bounding sphere: no back cap.
// Directional from above: 4 edges (24), front cap of the top and the sides (30), every face
// at infinity (36). The quad faces the light at (0.5, 0.5, 10): its 4 open edges (24) and
// itself (6); for a directional light only itself, as it is and at infinity. The cube moved
// to (5, 0, 0) keeps the directional light's 90: taking the move into the direction, as a
// point, would tilt it to (-5, 1, 0) and give 96.
const VolumeCase kVolumeCases[] = {
    {"PointAbove", false, {kPointAbove}, {}, 60},
    {"PointInsideTheBounds", false, {kPointNear}, {}, 30},
    {"DirectionalFromAbove", false, {kFromAbove}, {}, 90},
    {"DirectionalAwayFromTheOrigin", false, {kFromAbove}, {5, 0, 0}, 90},
    {"PointAboveAMovedCube", false, {{Kind::Point, {5, 10, 0}, {}}}, {5, 0, 0}, 60},
    {"QuadPoint", true, {{Kind::Point, {0.5f, 0.5f, 10}, {}}}, {}, 30},
    {"QuadDirectional", true, {{Kind::Directional, {}, {}}}, {}, 12},
    {"SpotThenPoint", false, {{Kind::Spot, {0, 10, 0}, {}}, kPointAbove}, {}, 60},
    {"TwoPointsTheLowerSlot", false, {kPointNear, kPointAbove}, {}, 30},
    {"OnlyASpotLight", false, {{Kind::Spot, {0, 10, 0}, {}}}, {}, 0},
    {"NoLight", false, {}, {}, 0},
    {"NoEdges", false, {kPointAbove}, {}, 0, 0x109},
    {"NoShadowFlag", false, {kPointAbove}, {}, 0, 0x49},
    {"Unlit", false, {kPointAbove}, {}, 0, 0x149, false},
    {"NoPointProgram", false, {kPointAbove}, {}, 0, 0x149, true, kPointProgram},
    {"NoDirectionalProgram", false, {kFromAbove}, {}, 0, 0x149, true, kDirectionalProgram},
    {"NoExtension", false, {kPointAbove}, {}, 0, 0x149, true, nullptr, true},
};

class ShadowVolumeSize : public ShadowGL, public testing::WithParamInterface<VolumeCase> {};

TEST_P(ShadowVolumeSize, CountsTheVolumesTriangles)
{
    const VolumeCase& c = GetParam();
    Ref<SG::Model> model = modelOf(caster(c.quad ? SGTest::makeGrid(1, 1) : SGTest::makeCube(), c.flags));
    model->setLit(c.lit);
    std::vector<Ref<SG::Light>> lights;
    for (const LightDesc& d : c.lights) {
        lights.push_back(makeLight(d));
        renderer().addLight(lights.back().get());
    }
    if (c.missingProgram)
        removeProgram(c.missingProgram);
    if (c.noExtension)
        __GLEW_EXT_stencil_two_side = GL_FALSE;

    drawAt(*model, c.at);
    const int meshTriangles = c.quad ? 2 : 12;
    EXPECT_EQ(renderer().getStatistics().primitives - meshTriangles, c.vertices / 3);
    if (c.vertices > 0) {
        EXPECT_EQ(int(model->getMesh()->getShadowVolume().size()), c.vertices);
    }
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lights, ShadowVolumeSize, testing::ValuesIn(kVolumeCases),
                         [](const testing::TestParamInfo<VolumeCase>& c) { return std::string(c.param.name); });

TEST_F(ShadowGL, TheDirectionalLightPointsFromAbove)
{
    const Ref<SG::Light> light = makeLight(kFromAbove);
    EXPECT_EQ(light->getWorldAxisZ().x, 0.0f);
    EXPECT_EQ(light->getWorldAxisZ().y, 1.0f);
    EXPECT_EQ(light->getWorldAxisZ().z, 0.0f);
}

TEST_F(ShadowGL, BuiltMeshesIndexOnlyTheirOwnVerticesAndFaces)
{
    for (const Ref<SG::Mesh>& mesh : {caster(SGTest::makeCube()), caster(SGTest::makeGrid(3, 2))}) {
        for (const SG::MeshEdge& e : mesh->getEdges()) {
            EXPECT_LT(e.a, mesh->getVertexCount());
            EXPECT_LT(e.b, mesh->getVertexCount());
            EXPECT_GE(e.firstFace, 0);
            EXPECT_LT(e.firstFace, int32_t(mesh->getFaceCount()));
            EXPECT_LT(e.secondFace, int32_t(mesh->getFaceCount()));
        }
        for (const SG::MeshFace& f : mesh->getFaces())
            for (uint32_t i : f.indices)
                EXPECT_LT(i, mesh->getVertexCount());
    }
}

// The floor scene: a perspective view from the front and above, a point light over a lit
// cube that floats above an unlit floor.
struct FloorScene {
    static constexpr int kWidth = 640, kHeight = 480;
    const Vector3 light{0.5f, 6, 0.3f};
    const Vector3 cubeAt{0, 1.5f, 0};
    const Pixel floorColour{200, 160, 120, 255};

    static void view()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(50, double(kWidth) / kHeight, 1, 60);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 7, 9, 0, 0, 0, 0, 1, 0);
    }

    // The floor square from -8 to 8 in X and Z at y = 0, facing up.
    static Ref<SG::Mesh> floorMesh()
    {
        Ref<SG::Mesh> mesh = SGTest::makeGrid(1, 1);
        for (SG::MeshVertex& v : mesh->getVertices())
            v.position.set(16 * v.position.x - 8, 0, 8 - 16 * v.position.y);
        mesh->computeNormals();
        mesh->buildBatches();
        mesh->computeBounds();
        return mesh;
    }

    // Whether the segment from p to the light passes through the cube (slab test).
    bool shadowed(const Vector3& p) const
    {
        float enter = 0, leave = 1;
        for (int axis = 0; axis < 3; ++axis) {
            const float from = p[axis], d = light[axis] - p[axis];
            const float low = cubeAt[axis] - 1, high = cubeAt[axis] + 1;
            if (std::fabs(d) < 1e-9f) {
                if (from < low || from > high)
                    return false;
                continue;
            }
            float t0 = (low - from) / d, t1 = (high - from) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        return enter < leave;
    }
};

TEST_F(ShadowGL, DarkensTheFloorExactlyWhereTheCubeHidesTheLight)
{
    FloorScene scene;
    scene.view();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const Ref<SG::Light> light = makeLight({Kind::Point, scene.light, {}});
    renderer().addLight(light.get());

    Ref<SG::Model> floor = modelOf(FloorScene::floorMesh());
    floor->setLit(false);
    glColor4ub(scene.floorColour[0], scene.floorColour[1], scene.floorColour[2], 255);
    drawAt(*floor, {});

    const RendTest::GLSnapshot before = RendTest::snapshotAll();
    GLboolean colourMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    Ref<SG::Model> cube = modelOf(caster(SGTest::makeCube()));
    drawAt(*cube, scene.cubeAt);
    EXPECT_EQ(RendTest::differences(before, RendTest::snapshotAll()), "");
    GLboolean colourMaskAfter[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMaskAfter);
    EXPECT_TRUE(std::equal(colourMask, colourMask + 4, colourMaskAfter));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST_TWO_SIDE_EXT));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(renderer().getCurrentProgram());
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glError(), 0u);

    // Every floor pixel by the ray cast: 1 lit, 2 in the shadow, 0 not floor.
    const int w = FloorScene::kWidth, h = FloorScene::kHeight;
    std::vector<float> depth(size_t(w) * h);
    std::vector<uint8_t> colour(size_t(w) * h * 4), stencil(size_t(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    glReadPixels(0, 0, w, h, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    EXPECT_EQ(std::count(stencil.begin(), stencil.end(), 0), w * h) << "the stencil is zero again";

    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<uint8_t> kind(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            GLdouble px, py, pz;
            gluUnProject(x + 0.5, y + 0.5, depth[size_t(y) * w + x], model, projection, viewport, &px, &py, &pz);
            if (std::fabs(py) < 0.02 && std::fabs(px) < 8 && std::fabs(pz) < 8)
                kind[size_t(y) * w + x] = scene.shadowed(Vector3(float(px), 0, float(pz))) ? 2 : 1;
        }

    int shadowedPixels = 0, litPixels = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            const uint8_t k = kind[size_t(y) * w + x];
            bool nearOutline = false;
            for (int dy = -2; dy <= 2 && !nearOutline; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    nearOutline |= kind[size_t(y + dy) * w + x + dx] != k;
            if (k == 0 || nearOutline)
                continue;
            const uint8_t* p = &colour[(size_t(y) * w + x) * 4];
            for (int i = 0; i < 3; ++i) {
                const int expected = k == 2 ? (scene.floorColour[i] + 2) / 4 : scene.floorColour[i];
                ASSERT_NEAR(p[i], expected, 2) << "pixel " << x << ", " << y << (k == 2 ? " in" : " out of")
                                               << " the shadow, channel " << i;
            }
            (k == 2 ? shadowedPixels : litPixels) += 1;
        }
    EXPECT_GT(shadowedPixels, 2000);
    EXPECT_GT(litPixels, 20000);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
}

} // namespace
