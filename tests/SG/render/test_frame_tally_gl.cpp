// The load-time frame cost checked against what the renderer really submits. Every class
// the scene graph and the effects register is either built here and drawn for one frame
// with the real renderer, or listed, in one place, as drawing nothing of its own. A drawing
// class is drawn alone, cloned, inside a scene effect and in a per-pixel-lit scene (a scene
// node), or alone in a track (an effect); its load-time cost (Scene::frameCost,
// TrackBudget::worstFrame) must be at least the renderer's tally in draws, triangles,
// vertices and fill. A class registered later without a case here fails the first test.
// A second witness is the GL itself: an occlusion query around the frame counts the
// samples that passed the depth and stencil tests the draws set, and the tally's fill, in
// pixels, must cover them.
#include "Rend/GLTest.h"
#include "SG/support/GeometryFixtures.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/PPLPrograms.h"
#include "SG/support/ShowPrograms.h"
#include "SG/support/PipeFixtures.h"
#include "SG/support/SphereMesh.h"
#include "SG/support/TerrainFixtures.h"

#include "show/Meshes.h"

#include "Core/budget/FrameBudget.h"
#include "Core/container/Resource.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Effect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackBudget.h"
#include "Img/Image2D.h"
#include "Math/MathRegistration.h"
#include "Rend/ProgramText.h"
#include "Rend/fonts/Font.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Billboard.h"
#include "SG/geometry/Clone.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/Pipe.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/geometry/Terrain.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/render/ShadowVolume.h"
#include "SG/SGRegistration.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/ScenePPL.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Core::Ref;

// Registered classes that draw nothing of their own, each with its reason.
const std::map<std::string, const char*> kDrawsNothing = {
    {"Group", "a container: its children draw"},
    {"Switch", "a container: its selected child draws"},
    {"Mesh", "geometry: drawn by the model, array, clone or particles that show it"},
    {"MeshResource", "a resource: its mesh is drawn by nodes"},
    {"Scene", "a scene: every case here draws in one"},
    {"ScenePPL", "a per-pixel-lit scene: every scene-node case draws in one"},
    {"SceneResource", "a resource: its scenes are drawn by scene effects"},
    {"PerspectiveCamera", "a camera: sets the view only"},
    {"OrthographicCamera", "a camera: sets the view only"},
    {"DirectionalLight", "a light: takes a light unit only"},
    {"SpotLight", "a light: takes a light unit only"},
    {"ProjectiveLight", "a light: holds its unit without drawing"},
    {"IKGoal", "a target the solver reads"},
    {"IKJoint", "a joint the solver moves"},
    {"BubbleEmitter", "an emitter: its particles are drawn by their system"},
    {"FireEmitter", "an emitter: its particles are drawn by their system"},
    {"NewtonEmitter", "an emitter: its particles are drawn by their system"},
    {"RainEmitter", "an emitter: its particles are drawn by their system"},
    {"SmokeEmitter", "an emitter: its particles are drawn by their system"},
    {"SphereEmitter", "an emitter: its particles are drawn by their system"},
    {"BrownianEmitter", "an emitter: its particles are drawn by their system"},
    {"SplineEmitter", "an emitter: its particles are drawn by their system"},
    {"RadialForce", "a particle operator: moves particles"},
    {"ReflectionPlane", "a particle operator: moves particles"},
    {"ReflectionSphere", "a particle operator: moves particles"},
    {"ReflectionMesh", "a particle operator: moves particles"},
    {"Force", "a particle operator: moves particles"},
    {"ForceToVelocity", "a particle operator: moves particles"},
    {"VortexForce", "a particle operator: moves particles"},
    {"IKController", "a controller: moves joints"},
    {"BendController", "a deformer: moves its node's vertices, which the node draws"},
    {"BevelController", "a mesh edit: changes its node's mesh, which the node draws"},
    {"ExtrudeController", "a mesh edit: changes its node's mesh, which the node draws"},
    {"MorphController", "a mesh edit: changes its node's mesh, which the node draws"},
    {"Pole1DController", "a deformer: moves its node's vertices, which the node draws"},
    {"Pole2DController", "a deformer: moves its node's vertices, which the node draws"},
    {"Taper1DController", "a deformer: moves its node's vertices, which the node draws"},
    {"Taper2DController", "a deformer: moves its node's vertices, which the node draws"},
    {"TwistController", "a deformer: moves its node's vertices, which the node draws"},
    {"SinWaveController", "a deformer: moves its node's vertices, which the node draws"},
    {"VortexController", "a deformer: moves its node's vertices, which the node draws"},
    {"SinNormalController", "a deformer: moves its node's vertices, which the node draws"},
    {"WaveController", "a deformer: moves its node's vertices, which the node draws"},
    {"PerlinController", "a deformer: moves its node's vertices, which the node draws"},
    {"MeltController", "a deformer: moves its node's vertices, which the node draws"},
    {"VectorSlimeController", "a deformer: moves its node's vertices, which the node draws"},
    {"LazyPointsController", "a deformer: moves its node's vertices, which the node draws"},
    {"FieldOfViewController", "a controller: animates a camera"},
    {"TransformController", "a controller: animates a transform"},
    {"ParticleEmitterController", "a controller: animates an emitter"},
    {"SplineOutlineController", "a controller: animates an outline, which draws"},
    {"LightShaftController", "a controller: animates a light shaft, which draws"},
    {"TerrainController", "a controller: animates a terrain, which draws"},
    {"DrawableController", "a controller: switches its node's drawing"},
    {"LightController", "a controller: animates a light"},
    {"PointLightController", "a controller: animates a point light"},
    {"Track", "the track's root: its effects draw"},
    {"Sequence", "a track container: its effects draw"},
    {"TrackResource", "a resource: its track's effects draw"},
    {"RenderTargetEffect", "switches the render target and clears it: no geometry"},
    {"CopyTextureEffect", "copies the frame into a texture: no geometry"},
};

constexpr const char* kMaterial = "tally material";
constexpr const char* kPicture = "tally picture";
constexpr const char* kTarget = "tally target";
constexpr const char* kFont = "tally font";
constexpr const char* kShownScene = "tally shown";
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Ref<Rend::Shader> material()
{
    Rend::ShaderLibrary& shaders = Rend::ShaderLibrary::instance();
    if (!shaders.findShader(kMaterial))
        shaders.addShader(Ref<Rend::Shader>(new Rend::Shader(kMaterial)));
    return shaders.findShader(kMaterial);
}

// A sphere of 10,000 triangles on the material, at the size given.
Ref<SG::Mesh> sphere(float radius)
{
    Ref<SG::Mesh> mesh = SGTest::makeSphere(100, 51, radius);
    for (SG::MeshFace& face : mesh->getFaces())
        face.material = material();
    mesh->buildBatches();
    mesh->computeBounds();
    return mesh;
}

// A program that folds its red `steps` times a pixel, `folds` times a step.
Ref<Rend::GLSLProgram> loopingProgram(const std::string& name, int steps, int folds)
{
    return RendTest::programFromText(name, RendTest::foldingProgramText(steps, folds, {"Texture"}));
}

template <class T>
Ref<T> named(const std::string& name, const Math::Vector3& position = {})
{
    Ref<T> node(new T);
    node->setName(name);
    node->setPosition(position);
    return node;
}

template <class T>
Ref<T> subject(const Math::Vector3& position = {0, 0, -5})
{
    return named<T>("subject", position);
}

// A lit model of the mesh that casts shadows, at `at`.
Ref<SG::Model> caster(const std::string& name, const Ref<SG::Mesh>& mesh, const Math::Vector3& at)
{
    Ref<SG::Model> model = named<SG::Model>(name, at);
    model->setCastsShadows(true);
    model->setMesh(mesh);
    return model;
}

const std::initializer_list<const char*> kShadowPrograms = {"extrude_shadow_point_light.glsl",
                                                            "extrude_shadow_dir_light.glsl"};

// One scene-graph class built near its limits: `build` adds the node "subject" (and what
// it needs) to the root of a scene whose camera sits at the origin looking down -Z.
struct NodeCase {
    const char* name;      // the registered class drawn
    const char* variant;   // what about it
    std::function<void(SG::Group& root)> build;
};

const std::vector<NodeCase>& nodeCases()
{
    static const std::vector<NodeCase> cases = {
        {"Model", "AFullViewSphere", [](SG::Group& root) {
             Ref<SG::Model> model = subject<SG::Model>({0, 0, -2});
             model->setMesh(sphere(1.5f));
             root.addChild(model);
         }},
        {"Array", "CubesAroundTheCamera", [](SG::Group& root) {
             // Every cell a cube that fills the view (the camera inside the grid).
             root.addChild(GeometryFixtures::array("subject", GeometryFixtures::cube("cell", 4), 24, 24, 24, {1, 1, 1}));
         }},
        {"Array", "SpheresInView", [](SG::Group& root) {
             Ref<SG::Array> array = GeometryFixtures::array("subject", sphere(0.4f), 4, 4, 2, {1, 1, 1});
             array->setPosition({0, 0, -6});
             root.addChild(array);
         }},
        {"Clone", "OfAModel", [](SG::Group& root) {
             Ref<SG::Model> model = named<SG::Model>("target", {0, 0, -4});
             model->setMesh(sphere(1));
             root.addChild(model);
             root.addChild(GeometryFixtures::clone("subject", "target"));
         }},
        {"Billboard", "LargerThanTheView", [](SG::Group& root) {
             Ref<SG::Billboard> board = GeometryFixtures::billboard("subject", 0, {20, 20}, material());
             board->setPosition({0, 0, -3});
             root.addChild(board);
         }},
        {"Particles", "Quads", [](SG::Group& root) {
             Ref<SG::SphereEmitter> emitter = named<SG::SphereEmitter>("spray", {0, 0, -4});
             emitter->getProps().accumulator = 3000;
             emitter->getProps().timeLeft = {100, 0};
             Ref<SG::Particles> particles = subject<SG::Particles>({0, 0, 0});
             particles->setShader(material());
             particles->addEmitter(emitter);
             root.addChild(emitter);
             root.addChild(particles);
         }},
        {"Particles", "DrawnWithAMesh", [](SG::Group& root) {
             Ref<SG::SphereEmitter> emitter = named<SG::SphereEmitter>("spray", {0, 0, -4});
             emitter->getProps().accumulator = 300;
             emitter->getProps().timeLeft = {100, 0};
             Ref<SG::Particles> particles = subject<SG::Particles>({0, 0, 0});
             particles->setMesh(sphere(0.2f));
             particles->addEmitter(emitter);
             root.addChild(emitter);
             root.addChild(particles);
         }},
        {"ParticleMesh", "OfASphere", [](SG::Group& root) {
             Ref<SG::ParticleMesh> cloud = subject<SG::ParticleMesh>();
             cloud->setMesh(sphere(1));
             cloud->setShader(material());
             cloud->setScale(0.3f);
             root.addChild(cloud);
         }},
        {"Pipe", "ManyRings", [](SG::Group& root) {
             // Its window ends before the frame: the whole path is built, 10 units along X.
             Ref<SG::Pipe> pipe = PipeFixtures::pipe(-10, 0, 400, 32, 0.5f);
             PipeFixtures::moveAlongX(pipe, {5, 0, -8});
             pipe->setName("subject");
             pipe->setShader(material());
             root.addChild(pipe);
         }},
        {"Terrain", "Hills", [](SG::Group& root) {
             Ref<SG::Terrain> terrain = TerrainFixtures::terrainOf(TerrainFixtures::hillsImage(129), 17);
             terrain->setName("subject");
             terrain->setShader(material());
             terrain->setPosition({-64, -8, -140});
             root.addChild(terrain);
         }},
        {"SoftMesh", "Sphere", [](SG::Group& root) {
             Ref<SG::SoftMesh> soft = subject<SG::SoftMesh>({0, 0, -4});
             soft->setMesh(sphere(1));
             root.addChild(soft);
         }},
        {"SplineOutline", "OfACube", [](SG::Group& root) {
             Ref<SG::SplineOutline> outline = subject<SG::SplineOutline>({0, 0, -4});
             Ref<SG::Mesh> mesh = GeometryFixtures::cube("edges", 1); // sharp edges only
             mesh->buildEdges();
             outline->setMesh(mesh);
             outline->setShader(material());
             outline->setMorphFactor(2);
             root.addChild(outline);
         }},
        {"LightShaft", "OfACube", [](SG::Group& root) {
             Ref<SG::LightShaft> shaft = subject<SG::LightShaft>({0, 0, -4});
             Ref<SG::Mesh> mesh = GeometryFixtures::cube("edges", 1); // sharp edges only
             mesh->buildEdges();
             shaft->setMesh(mesh);
             shaft->setShader(material());
             shaft->setLength(1);
             root.addChild(shaft);
         }},
        {"PointLight", "AFlareOverTheView", [](SG::Group& root) {
             Ref<SG::PointLight> lamp = subject<SG::PointLight>({0, 0, -2});
             lamp->setShader(material());
             lamp->setAttenuation(1, 0.1f, 0); // a flare of half-size 10
             root.addChild(lamp);
         }},
    };
    return cases;
}

// The settings a scene node is drawn in.
enum class Setting { Alone, Cloned, InASceneEffect, PerPixelLit };

const char* settingName(Setting s)
{
    switch (s) {
    case Setting::Alone:
        return "Alone";
    case Setting::Cloned:
        return "Cloned";
    case Setting::InASceneEffect:
        return "InASceneEffect";
    case Setting::PerPixelLit:
        return "PerPixelLit";
    }
    return "";
}

// What a scene's geometry, its particles and its flares cover depends on where the eye is,
// which a scene does not know when it loads: their fill is bounded where they are drawn (by
// the frame's fill budget, particle quads and flares by the particle share of it), and the
// load-time cost counts fill only for what is certain at load (array copies that can hold
// the eye, 2D effects).
bool fillBoundedWhereDrawn(const std::string& what)
{
    static const char* const kByTheEye[] = {"Model",        "Clone",       "Billboard", "Pipe",
                                            "Terrain",      "SoftMesh",    "SplineOutline", "LightShaft",
                                            "ParticleMesh", "SceneEffect", "Particles", "PointLight"};
    for (const char* name : kByTheEye)
        if (what.rfind(std::string(name) + " ", 0) == 0 || what == name)
            return true;
    return false;
}

// The samples that pass the depth and stencil tests between construction and count().
class SamplesPassed {
public:
    SamplesPassed()
    {
        glGenQueries(1, &query_);
        glBeginQuery(GL_SAMPLES_PASSED, query_);
    }
    ~SamplesPassed() { glDeleteQueries(1, &query_); }
    SamplesPassed(const SamplesPassed&) = delete;
    SamplesPassed& operator=(const SamplesPassed&) = delete;

    double count()
    {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &samples);
        return double(samples);
    }

private:
    GLuint query_ = 0;
};

// What one frame drew: the renderer's tally and the GL's count of samples passed.
struct FrameDrawn {
    Rend::Renderer::FrameTally tally;
    bool cut = false; // the frame passed a budget
    double samples = 0;
    double samplesPerView = 0; // the window's pixels times its samples per pixel
};

// The tally's fill, as many views as it says of the window's samples, covers the samples
// the GL let through.
void expectSamplesCovered(const FrameDrawn& drawn, const std::string& what)
{
    EXPECT_GE(drawn.tally.fill * drawn.samplesPerView, drawn.samples)
        << what << ": the tally counts " << drawn.tally.fill << " views, the GL passed "
        << drawn.samples / drawn.samplesPerView << " views of samples";
}

// The four parts the renderer tallies, each at most what the load-time cost says.
void expectCovered(const Core::FrameCost& cost, const Rend::Renderer::FrameTally& tally, const std::string& what)
{
    EXPECT_GE(cost.draws, tally.draws) << what << ": draws";
    EXPECT_GE(cost.triangles, tally.triangles) << what << ": triangles";
    EXPECT_GE(cost.vertices, tally.vertices) << what << ": vertices";
    if (fillBoundedWhereDrawn(what))
        EXPECT_LE(tally.fill, Core::FrameBudget::fill()) << what << ": fill, bounded where drawn";
    else
        EXPECT_GE(cost.fill * (1 + 1e-9), tally.fill) << what << ": fill"; // the same product, in another order
}

class FrameTallyTest : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        RendTest::GLTest::SetUp();
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
        EFX::registerClasses();
        renderer().resetStateMask();
        renderer().applyDefaultStates();
        Core::FrameBudget::setScale(0.25); // a frame cut sooner: the sanitizer build stays fast
    }
    void TearDown() override
    {
        Core::FrameBudget::setScale(1);
        programs_.reset();
        SG::SceneLibrary::destroyInstance();
        Rend::TextureLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
        renderer().unbindAllTextures();
        renderer().resetStateMask();
        renderer().setCamera(nullptr);
        renderer().removeAllLights();
        renderer().resetViewport();
        Core::ClassRegistry::destroyInstance();
    }

    // The tally and samples of one frame drawn by `draw`, after `warmUp` frames (particles
    // spawn).
    template <class Draw>
    FrameDrawn frameDrawn(Draw&& draw, int warmUp = 2)
    {
        for (int i = 0; i < warmUp; ++i)
            draw(0.1f * float(i));
        renderer().resetStatistics();
        FrameDrawn drawn;
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        drawn.samplesPerView =
            double(renderer().getWindowWidth()) * double(renderer().getWindowHeight()) * double(std::max(samples, 1));
        {
            SamplesPassed passed;
            draw(0.1f * float(warmUp));
            drawn.samples = passed.count();
        }
        drawn.tally = renderer().getFrameTally();
        drawn.cut = renderer().isFrameCut();
        renderer().resetStatistics();
        return drawn;
    }
    template <class Draw>
    Rend::Renderer::FrameTally frame(Draw&& draw, int warmUp = 2)
    {
        return frameDrawn(std::forward<Draw>(draw), warmUp).tally;
    }

    std::unique_ptr<SGFixtures::PPLPrograms> programs_;
};

// ---- The registry: every class drawn here or listed as drawing nothing.

TEST_F(FrameTallyTest, EveryRegisteredClassIsDrawnHereOrListedAsDrawingNothing)
{
    Core::ClassRegistry::destroyInstance();
    SG::registerClasses();
    EFX::registerClasses();
    std::set<std::string> covered;
    for (const NodeCase& c : nodeCases())
        covered.insert(c.name);
    for (const std::string& name : Core::ClassRegistry::instance().classNames()) {
        const bool listed = kDrawsNothing.count(name) != 0;
        const Ref<Core::Streamable> made = Core::ClassRegistry::instance().create(name);
        const bool effect = Core::refCast<EFX::Effect>(made) && !listed; // each drawn by the effect table
        EXPECT_TRUE(covered.count(name) || listed || effect) << name << " is neither drawn here nor listed";
        EXPECT_FALSE(covered.count(name) && listed) << name << " is both drawn and listed as drawing nothing";
    }
}

// ---- Scene nodes, in each setting.

struct NodeParam {
    const NodeCase* node;
    Setting setting;
};

std::vector<NodeParam> nodeParams()
{
    std::vector<NodeParam> params;
    for (const NodeCase& c : nodeCases())
        for (Setting s : {Setting::Alone, Setting::Cloned, Setting::InASceneEffect, Setting::PerPixelLit})
            params.push_back({&c, s});
    return params;
}

class NodeTally : public FrameTallyTest, public testing::WithParamInterface<NodeParam> {};

TEST_P(NodeTally, LoadTimeCostCoversTheFrameDrawn)
{
    const NodeCase& c = *GetParam().node;
    const Setting setting = GetParam().setting;
    const bool lit = setting == Setting::PerPixelLit;
    if (lit)
        programs_.reset(new SGFixtures::PPLPrograms(renderer()));

    Ref<SG::Scene> scene(lit ? new SG::ScenePPL : new SG::Scene);
    scene->setName(kShownScene);
    Ref<SG::Group> root = named<SG::Group>("root");
    Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye");
    root->addChild(eye);
    c.build(*root);
    if (setting == Setting::Cloned)
        for (int i = 0; i < 3; ++i)
            root->addChild(GeometryFixtures::clone("copy " + std::to_string(i), "subject"));
    if (lit) {
        root->addChild(named<SG::DirectionalLight>("sun"));
        root->addChild(named<SG::PointLight>("lamp", {0, 1, -1}));
    }
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    scene->setRoot(root);
    scene->addCameraKey(0, eye);
    SG::SceneLibrary::instance().add(scene);

    Core::FrameCost cost;
    FrameDrawn drawn;
    if (setting == Setting::InASceneEffect) {
        Ref<EFX::SceneEffect> effect(new EFX::SceneEffect);
        Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue(kShownScene);
        effect->setTimeInterval(EFX::TimeInterval(0, 10));
        effect->init();
        cost = EFX::TrackBudget::worstFrame(*effect);
        drawn = frameDrawn([&](float t) { effect->render(&renderer(), t); });
    } else {
        cost = scene->frameCost();
        drawn = frameDrawn([&](float t) {
            scene->update(t);
            SG::CameraCollector collector(Math::Vector3{});
            scene->render(&collector, &renderer(), false);
        });
    }
    EXPECT_GT(drawn.tally.draws, 0) << "the case draws nothing: it proves nothing";
    const std::string what = std::string(c.name) + " " + c.variant + " " + settingName(setting);
    expectCovered(cost, drawn.tally, what);
    expectSamplesCovered(drawn, what);
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SG, NodeTally, testing::ValuesIn(nodeParams()), [](const auto& info) {
    return std::string(info.param.node->name) + info.param.node->variant + settingName(info.param.setting);
});

// ---- Effects: every registered effect, its resources all given, alone in a track.

// The resources an effect's parameters can name, made once per test. The show's programs are
// given their weight: `provide` takes sizes to their largest, and a weight timed on a busy
// machine could put such a frame past the fill budget, which would then draw nothing.
class EffectResources : public FrameTallyTest {
protected:
    void SetUp() override
    {
        FrameTallyTest::SetUp();
        Ref<Rend::TextureImage> picture(new Rend::TextureImage);
        picture->setImage(pictureImage());
        Rend::TextureLibrary::instance().addTexture(picture);
        Ref<Rend::InternalTexture> target(new Rend::InternalTexture);
        target->setName(kTarget);
        target->setSize(256, 256, Img::RGBA);
        Rend::TextureLibrary::instance().addTexture(target);

        std::ifstream in(kFontPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << kFontPath;
        Ref<Core::Resource> resource(new Core::Resource);
        resource->setName(kFont);
        resource->setData(bytes.data(), uint32_t(bytes.size()));
        Ref<Rend::Font> font(new Rend::Font);
        font->loadFromMemory(resource, 48);
        Rend::FontLibrary::instance().addFont(font);

        for (const char* file : {"blur.glsl", "glow.glsl", "displacement.glsl", "dither_average.glsl",
                                 "dither_awp.glsl", "dither_ordered.glsl", "dither_random.glsl", "edges.glsl",
                                 "pixelate.glsl", "posterize.glsl", "screenmix.glsl", "tonemapping.glsl"}) {
            programs.push_back(
                RendTest::programFromText(file, RendTest::showProgramText(file), RendTest::kShowProgramWeight));
            renderer().addProgram(programs.back());
        }

        // The scene a scene effect shows: a sphere filling the view.
        Ref<SG::Scene> shown(new SG::Scene);
        shown->setName(kShownScene);
        Ref<SG::Group> root = named<SG::Group>("root");
        Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye");
        root->addChild(eye);
        Ref<SG::Model> model = named<SG::Model>("ball", {0, 0, -3});
        model->setMesh(sphere(1.5f));
        root->addChild(model);
        root->resolveTree(Core::Ref<Core::Node>(root.get()));
        shown->setRoot(root);
        shown->addCameraKey(0, eye);
        SG::SceneLibrary::instance().add(shown);
    }
    void TearDown() override
    {
        for (const Ref<Rend::Program>& program : programs)
            renderer().removeProgram(program);
        FrameTallyTest::TearDown();
    }

    static Ref<Img::Image2D> pictureImage()
    {
        const size_t size = size_t(64) * 64 * 4;
        std::unique_ptr<uint8_t[]> texels(new uint8_t[size]);
        for (size_t i = 0; i < size; ++i)
            texels[i] = uint8_t(i * 7);
        Ref<Img::Image2D> image(new Img::Image2D);
        image->setName(kPicture);
        image->setData(64, 64, Img::RGBA, std::move(texels));
        return image;
    }

    // Every name parameter pointed at the resource of its kind; sizes at their largest.
    static void provide(EFX::Effect& effect)
    {
        for (const auto& entry : effect.getVariables()) {
            const std::string& key = entry.first;
            auto* text = dynamic_cast<Core::StringVariable*>(entry.second.get());
            if (text) {
                const std::string& kind = text->getDescription();
                if (kind == "texture")
                    text->setValue(kPicture);
                else if (kind == "internal texture")
                    text->setValue(kTarget);
                else if (kind == "font")
                    text->setValue(kFont);
                else if (kind == "3d scene")
                    text->setValue(kShownScene);
                else if (kind == "program")
                    text->setValue(key == "Blender" ? "screenmix.glsl" : "edges.glsl");
                else if (key == "Text")
                    text->setValue(std::string(400, 'W'));
            }
            if (auto* count = dynamic_cast<Core::IntegerVariable*>(entry.second.get()))
                if (key == "Radius" || key == "Resolution")
                    count->setValue(256);
        }
    }

    std::vector<Ref<Rend::Program>> programs;
};

class EffectTally : public EffectResources, public testing::WithParamInterface<std::string> {};

std::vector<std::string> effectClasses()
{
    Core::ClassRegistry::destroyInstance();
    EFX::registerClasses();
    std::vector<std::string> names;
    for (const std::string& name : Core::ClassRegistry::instance().classNames())
        if (!kDrawsNothing.count(name) && Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create(name)))
            names.push_back(name);
    Core::ClassRegistry::destroyInstance();
    return names;
}

TEST_P(EffectTally, LoadTimeCostCoversTheFrameDrawn)
{
    const Ref<EFX::Effect> effect = Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create(GetParam()));
    ASSERT_TRUE(effect) << GetParam();
    provide(*effect);
    effect->setTimeInterval(EFX::TimeInterval(0, 10));
    effect->init();
    const Core::FrameCost cost = EFX::TrackBudget::worstFrame(*effect);
    const FrameDrawn drawn = frameDrawn([&](float t) {
        effect->update(t);
        effect->render(&renderer(), t);
    });
    EXPECT_GT(drawn.tally.draws, 0) << "the case draws nothing: it proves nothing";
    expectCovered(cost, drawn.tally, GetParam());
    expectSamplesCovered(drawn, GetParam());
    effect->release();
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EFX, EffectTally, testing::ValuesIn(effectClasses()),
                         [](const auto& info) { return info.param; });

// ---- Shows that passed the load-time budget yet took seconds a frame, at a reduced size:
// many effects of one kind active at once in one track.

struct CrowdCase {
    const char* name;
    const char* effect; // the registered class
    int count;          // effects active at once
};

const std::vector<CrowdCase> kCrowds = {
    {"DiffusionsAtResolution256", "DiffusionEffect", 12},
    {"TextEffects", "TextEffect", 40},
    {"RadialBlursOfRadius256", "RadialBlurEffect", 12},
};

class CrowdTally : public EffectResources, public testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdTally, LoadTimeCostCoversTheFrameDrawn)
{
    const CrowdCase& crowd = GetParam();
    Ref<EFX::Track> track(new EFX::Track);
    track->setTimeInterval(EFX::TimeInterval(0, 10));
    for (int i = 0; i < crowd.count; ++i) {
        const Ref<EFX::Effect> effect = Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create(crowd.effect));
        ASSERT_TRUE(effect) << crowd.effect;
        provide(*effect);
        effect->setTimeInterval(EFX::TimeInterval(0, 10));
        effect->init();
        track->addChild(effect);
    }
    const Core::FrameCost cost = EFX::TrackBudget::worstFrame(*track);
    const FrameDrawn drawn = frameDrawn([&](float t) {
        track->updateTree(t);
        track->renderTree(&renderer(), t);
    });
    EXPECT_GT(drawn.tally.draws, 0) << "the case draws nothing: it proves nothing";
    expectCovered(cost, drawn.tally, crowd.name);
    expectSamplesCovered(drawn, crowd.name);
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EFX, CrowdTally, testing::ValuesIn(kCrowds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Hostile frames: work the tally must count in full, cut where it is done. Each frame
// would take many times the fill budget; the tally stops inside the budget, the frame is
// cut, and the GL passes no more samples than the budget's views hold.

constexpr const char* kHugeTarget = "tally huge target";     // 2048 x 2048
constexpr const char* kLevelledTarget = "tally level target"; // 1024 x 1024, mipmapped
constexpr const char* kLevelledTexture = "tally level texture";

Ref<EFX::Effect> renderTarget(const std::string& target, int clearMask)
{
    Ref<EFX::Effect> effect = Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create("RenderTargetEffect"));
    Core::refCast<Core::StringVariable>(effect->findVariable("RenderTarget"))->setValue(target);
    Core::refCast<Core::EnumVariable>(effect->findVariable("ClearMask"))->setValue(clearMask);
    return effect;
}

struct HostileCase {
    const char* name;
    int count; // effects in the track, or quads in the model
    // Builds the track's i-th effect; null: the case is a model of view-filling quads
    // stacked in depth instead, through a program that loops millions of times a pixel
    // when `heavy` (fixed function otherwise).
    Ref<EFX::Effect> (*effect)(int i);
    bool heavy = false;
    float startSec = 0; // where the effects' interval starts (the frame is drawn at 0)
    // Set: the case is a scene of `count` nodes this adds to the root instead (the eye at
    // the origin looking down -Z, the shadow programs loaded).
    void (*scene)(SG::Group& root, int count) = nullptr;
};

// Shadow casters lined up between a point light and the eye: every volume wraps the eye,
// so each covers the whole view.
void casterLineBeforeTheEye(SG::Group& root, int count)
{
    root.addChild(named<SG::PointLight>("lamp", {0, 0, -40}));
    const Ref<SG::Mesh> cube = SGTest::castingShadows(GeometryFixtures::cube("part", 0.3f));
    for (int i = 0; i < count; ++i)
        root.addChild(caster("part " + std::to_string(i), cube, {0, 0, -4 - 0.1f * float(i)}));
}

const std::vector<HostileCase> kHostile = {
    {"StackedQuadsInOneModel", 20000, nullptr},
    {"HeavyProgramModel", 1, nullptr, true},
    {"TunnelsIntoAHugeTarget", 250,
     [](int i) {
         return i == 0 ? renderTarget(kHugeTarget, 0)
                       : Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create("TunnelEffect"));
     }},
    {"ClearsOfAHugeTarget", 400, [](int) { return renderTarget(kHugeTarget, 7); }},
    {"MipmappedTargetsEnded", 400, [](int i) { return renderTarget(i % 2 ? "screen" : kLevelledTarget, 0); }},
    {"CopiesIntoAMipmappedTexture", 400,
     [](int) {
         Ref<EFX::Effect> effect =
             Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create("CopyTextureEffect"));
         Core::refCast<Core::StringVariable>(effect->findVariable("Destination"))->setValue(kLevelledTexture);
         return effect;
     }},
    // A stamp every hundredth of a second for the ten seconds before the frame, each larger
    // than the view: a thousand views in one draw.
    {"BrushOfAThousandStampsOverTheView", 1,
     [](int) {
         Ref<EFX::Effect> effect =
             Core::refCast<EFX::Effect>(Core::ClassRegistry::instance().create("SplineBrushEffect"));
         Core::refCast<Core::FloatVariable>(effect->findVariable("Segments"))->setValue(100);
         Core::refCast<Core::FloatVariable>(effect->findVariable("BrushSize"))->setValue(400);
         return effect;
     },
     false, -10},
    {"ShadowVolumesWrappingTheEye", 200, nullptr, false, 0, casterLineBeforeTheEye},
};

class HostileFrame : public EffectResources, public testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override
    {
        EffectResources::SetUp();
        // Held by the shared renderer for the rest of the binary: made once.
        if (!renderer().findRenderTarget(kHugeTarget))
            renderer().createRenderTarget(kHugeTarget, 2048, 2048, false);
        if (!renderer().findRenderTarget(kLevelledTarget))
            renderer().createRenderTarget(kLevelledTarget, 1024, 1024, true);
        Ref<Rend::InternalTexture> levelled(new Rend::InternalTexture);
        levelled->setName(kLevelledTexture);
        levelled->setSize(1024, 1024, Img::RGBA);
        levelled->setFilter(5); // linear-mipmap-linear: the driver makes the levels after each copy
        Rend::TextureLibrary::instance().addTexture(levelled);
    }
    void TearDown() override
    {
        renderer().setRenderTarget("screen");
        EffectResources::TearDown();
    }
};

TEST_P(HostileFrame, IsCutWhereItsWorkPassesTheFillBudget)
{
    const HostileCase& c = GetParam();
    std::function<void(float)> draw;
    Ref<SG::Scene> scene(new SG::Scene);
    Ref<EFX::Track> track(new EFX::Track);
    const SGFixtures::ShowPrograms shadowPrograms(renderer(), kShadowPrograms, c.scene != nullptr);
    if (!c.effect) {
        Ref<SG::Group> root = named<SG::Group>("root");
        Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye");
        root->addChild(eye);
        if (c.scene) {
            c.scene(*root, c.count);
        } else {
            Ref<SG::Model> model = named<SG::Model>("stack", {0, 0, -2});
            Ref<Rend::Shader> surface = material();
            if (c.heavy) {
                // Four million folds a pixel: the largest weight, a view of it far past the budget.
                const Ref<Rend::GLSLProgram> program = loopingProgram("tally heavy", 60000, 64);
                ASSERT_GT(program->getWeight(), Core::FrameBudget::fill()) << c.name;
                surface = GeometryFixtures::programShader("tally heavy material", program);
            }
            model->setMesh(GeometryFixtures::stackedQuads(uint32_t(c.count), 4, surface));
            root->addChild(model);
        }
        root->resolveTree(Core::Ref<Core::Node>(root.get()));
        scene->setRoot(root);
        scene->addCameraKey(0, eye);
        draw = [&](float t) {
            scene->update(t);
            SG::CameraCollector collector(Math::Vector3{});
            scene->render(&collector, &renderer(), false);
        };
    } else {
        track->setTimeInterval(EFX::TimeInterval(0, 10));
        for (int i = 0; i < c.count; ++i) {
            const Ref<EFX::Effect> effect = c.effect(i);
            ASSERT_TRUE(effect);
            provide(*effect);
            effect->setTimeInterval(EFX::TimeInterval(c.startSec, 10));
            effect->init();
            track->addChild(effect);
        }
        draw = [&](float t) {
            track->updateTree(t);
            track->renderTree(&renderer(), t);
            renderer().setRenderTarget("screen");
        };
    }
    const FrameDrawn drawn = frameDrawn(draw, 0);
    EXPECT_TRUE(drawn.cut) << c.name << ": the frame was not cut";
    EXPECT_LE(drawn.tally.fill, Core::FrameBudget::fill()) << c.name;
    EXPECT_LE(drawn.samples, Core::FrameBudget::fill() * drawn.samplesPerView) << c.name;
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileFrame, testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Program weights: a scene-graph draw counts its fill times the weight of the program
// it runs, whether its shader binds the program or a per-pixel-lit pass does. Each case
// draws a small subject through a program that loops 20,000 times a pixel, then through
// none: the first frame's fill is the program's weight times the second's.

struct WeightCase {
    const char* name;
    bool lit; // the program is the per-pixel-lit pass's; else the subject's shader binds it
    // Adds the subject, on `surface`, to the root of a scene seen from the origin down -Z.
    std::function<void(SG::Group& root, const Ref<Rend::Shader>& surface)> build;
};

const WeightCase kWeightCases[] = {
    {"AModelsMaterial", false,
     [](SG::Group& root, const Ref<Rend::Shader>& surface) {
         Ref<SG::Model> model = subject<SG::Model>({0, 0, -2});
         model->setMesh(GeometryFixtures::stackedQuads(1, 0.05f, surface));
         root.addChild(model);
     }},
    {"ABillboardsShader", false,
     [](SG::Group& root, const Ref<Rend::Shader>& surface) {
         Ref<SG::Billboard> board = GeometryFixtures::billboard("subject", 0, {0.05f, 0.05f}, surface);
         board->setPosition({0, 0, -2});
         root.addChild(board);
     }},
    // An array: its fill is counted at load too, where the lit scene counts the weight.
    {"APerPixelLitPass", true, [](SG::Group& root, const Ref<Rend::Shader>& surface) {
         Ref<SG::Array> array =
             GeometryFixtures::array("subject", GeometryFixtures::stackedQuads(1, 0.05f, surface), 1, 1, 1, {1, 1, 1});
         array->setPosition({0, 0, -2});
         root.addChild(array);
         root.addChild(named<SG::DirectionalLight>("sun"));
     }},
};

class WeightTally : public FrameTallyTest, public testing::WithParamInterface<WeightCase> {
protected:
    void SetUp() override
    {
        FrameTallyTest::SetUp();
        // A program's measured weight may reach the largest on a busy machine: the budget
        // holds the subject's area at that weight, so no frame here is cut.
        Core::FrameBudget::setScale(4);
    }

    // The frame of the case's scene, its subject on `surface`; and the scene's load-time cost.
    FrameDrawn drawnOn(const Ref<Rend::Shader>& surface, Core::FrameCost& cost)
    {
        Ref<SG::Scene> scene(GetParam().lit ? new SG::ScenePPL : new SG::Scene);
        Ref<SG::Group> root = named<SG::Group>("root");
        Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye");
        root->addChild(eye);
        GetParam().build(*root, surface);
        root->resolveTree(Core::Ref<Core::Node>(root.get()));
        scene->setRoot(root);
        scene->addCameraKey(0, eye);
        cost = scene->frameCost();
        return frameDrawn([&](float t) {
            scene->update(t);
            SG::CameraCollector collector(Math::Vector3{});
            scene->render(&collector, &renderer(), false);
        });
    }
};

TEST_P(WeightTally, CountsTheProgramsWeightTimesTheArea)
{
    const WeightCase& c = GetParam();
    programs_.reset(new SGFixtures::PPLPrograms(renderer(), false)); // no lighting program: fixed function
    const Ref<Rend::GLSLProgram> heavy = loopingProgram(c.lit ? "ppl_dirlight.glsl" : "tally heavy", 20000, 1);
    ASSERT_GT(heavy->getWeight(), 1) << "the program was not weighed: the case proves nothing";

    Core::FrameCost plainCost, heavyCost;
    const FrameDrawn plain = drawnOn(material(), plainCost);
    if (c.lit)
        renderer().addProgram(heavy);
    const FrameDrawn weighed = drawnOn(c.lit ? material() : GeometryFixtures::programShader("tally heavy material", heavy), heavyCost);
    if (c.lit)
        renderer().removeProgram(heavy);

    ASSERT_GT(plain.tally.fill, 0) << c.name << ": the subject is not in view";
    ASSERT_LT(Rend::ProgramWeight::kMaxWeight * plain.tally.fill, Core::FrameBudget::fill()) << c.name;
    EXPECT_FALSE(plain.cut || weighed.cut) << c.name;
    EXPECT_NEAR(weighed.tally.fill, heavy->getWeight() * plain.tally.fill, 1e-9 * weighed.tally.fill) << c.name;
    EXPECT_EQ(weighed.tally.draws, plain.tally.draws) << c.name;
    expectSamplesCovered(weighed, c.name);
    if (c.lit) {
        EXPECT_GE(plainCost.fill * (1 + 1e-9), plain.tally.fill) << c.name;
        EXPECT_GE(heavyCost.fill * (1 + 1e-9), weighed.tally.fill) << c.name;
        EXPECT_NEAR(heavyCost.fill, heavy->getWeight() * plainCost.fill, 1e-9 * heavyCost.fill) << c.name;
    }
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SG, WeightTally, testing::ValuesIn(kWeightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Shadow volumes: built and tallied where they are drawn. A caster counts at load only
// what its pass does wherever the light is (two draws, a look at each face and edge); the
// renderer counts the volume's triangles, vertices and fill as it builds them.

struct ShadowCase {
    const char* name;
    bool directional;     // a directional light turned by `light` (radians), else a point light there
    Math::Vector3 light;
    Math::Vector3 at;     // the cube's centre
    float half;           // the cube's half-size
    bool small = false;   // its volume reaches away from the eye: well under a view
};

const ShadowCase kShadowCases[] = {
    {"PointLightAbove", false, {0, 3, -8}, {0, 0, -8}, 0.5f},
    {"PointLightInsideTheCastersBounds", false, {0, 0.6f, -8}, {0, 0, -8}, 0.5f},
    {"DirectionalLight", true, {0.4f, -0.3f, 0}, {0.5f, 0, -6}, 0.5f},
    {"EyeInTheShadow", false, {0, 0, -30}, {0, 0, -8}, 0.5f},
    {"SmallCasterAwayFromTheEye", false, {1, 0.5f, -3}, {1, 0.5f, -12}, 0.2f, true},
};

class ShadowTally : public FrameTallyTest, public testing::WithParamInterface<ShadowCase> {
protected:
    // The frame of the case's cube over a floor, casting its shadow or not; `volume` gets the
    // size of the volume it built.
    FrameDrawn drawn(bool casts, size_t& volume)
    {
        const ShadowCase& c = GetParam();
        Ref<SG::Scene> scene(new SG::Scene);
        Ref<SG::Group> root = named<SG::Group>("root");
        Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye");
        root->addChild(eye);
        if (c.directional) {
            Ref<SG::DirectionalLight> sun = named<SG::DirectionalLight>("sun");
            sun->setRotation(c.light);
            root->addChild(sun);
        } else
            root->addChild(named<SG::PointLight>("lamp", c.light));
        Ref<SG::Model> floor = named<SG::Model>("floor", {0, -2, -10});
        floor->setMesh(GeometryFixtures::cube("floor", 6)); // no edges: casts nothing
        floor->setScale({1, 0.01f, 1});
        root->addChild(floor);
        const Ref<SG::Model> cube =
            caster("cube", SGTest::castingShadows(GeometryFixtures::cube("cube", c.half)), c.at);
        cube->setCastsShadows(casts);
        root->addChild(cube);
        root->resolveTree(Core::Ref<Core::Node>(root.get()));
        scene->setRoot(root);
        scene->addCameraKey(0, eye);
        const FrameDrawn frame = frameDrawn([&](float t) {
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            scene->update(t);
            SG::CameraCollector collector(Math::Vector3{});
            scene->render(&collector, &renderer(), false);
        });
        volume = cube->getMesh()->getShadowVolume().size();
        return frame;
    }
};

TEST_P(ShadowTally, CountsTheVolumeItBuiltAndCoversWhatTheGLDrew)
{
    const SGFixtures::ShowPrograms programs(renderer(), kShadowPrograms);
    size_t volume = 0, none = 0;
    const FrameDrawn plain = drawn(false, none);
    const FrameDrawn shadowed = drawn(true, volume);
    const char* name = GetParam().name;
    ASSERT_GT(volume, 0u) << name << ": no volume built: the case proves nothing";
    ASSERT_FALSE(plain.cut || shadowed.cut) << name;
    // The volume drawn twice, its vertices built once.
    EXPECT_EQ(shadowed.tally.draws - plain.tally.draws, 2) << name;
    EXPECT_EQ(shadowed.tally.triangles - plain.tally.triangles, 2.0 * double(volume / 3)) << name;
    EXPECT_EQ(shadowed.tally.vertices - plain.tally.vertices, double(volume)) << name;
    // The GL's witness: the samples its two passes let through, within the fill it counted.
    const double fill = shadowed.tally.fill - plain.tally.fill;
    EXPECT_GT(shadowed.samples, plain.samples) << name << ": the volume passed no samples";
    EXPECT_GE(fill * shadowed.samplesPerView, shadowed.samples - plain.samples)
        << name << ": the tally counts " << fill << " views, the GL passed "
        << (shadowed.samples - plain.samples) / shadowed.samplesPerView << " views of samples";
    expectSamplesCovered(shadowed, name);
    if (GetParam().small) // its bounds' rectangle, not the whole view, in each layer of each pass
        EXPECT_LT(fill, 0.25 * 4 * SGTest::castingShadows(GeometryFixtures::cube("cube", 1))->getLayers()) << name;
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SG, ShadowTally, testing::ValuesIn(kShadowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTallyTest, AShadowVolumePastTheBudgetIsCutWhileItIsBuilt)
{
    const SGFixtures::ShowPrograms programs(renderer(), kShadowPrograms);
    // Room for the sphere, not for its volume (about as many triangles again, drawn twice).
    Core::FrameBudget::setScale(0.01);
    Ref<SG::Scene> scene(new SG::Scene);
    Ref<SG::Group> root = named<SG::Group>("root");
    Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye");
    root->addChild(eye);
    // Far off, lit from near the eye, the volume covers little of the view: its triangles pass
    // the budget first.
    const Math::Vector3 lamp{0, 0, -5}, at{0, 0, -20};
    root->addChild(named<SG::PointLight>("lamp", lamp));
    const Ref<SG::Mesh> mesh = SGTest::castingShadows(sphere(1));
    root->addChild(caster("ball", mesh, at));
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    scene->setRoot(root);
    scene->addCameraKey(0, eye);
    const FrameDrawn drawn = frameDrawn([&](float t) {
        scene->update(t);
        SG::CameraCollector collector(Math::Vector3{});
        scene->render(&collector, &renderer(), false);
    }, 0);
    const size_t built = mesh->getShadowVolume().size();
    SG::buildPointLightShadowVolume(*mesh, lamp - at);
    const size_t whole = mesh->getShadowVolume().size();

    EXPECT_TRUE(drawn.cut);
    EXPECT_GT(built, 6u) << "refused before the build: the case proves nothing";
    EXPECT_LT(built, whole) << "the volume was built whole";
    EXPECT_EQ(drawn.tally.vertices, double(built)) << "what was built is counted";
    EXPECT_EQ(drawn.tally.triangles, double(mesh->getFaceCount())) << "the volume is not drawn";
    EXPECT_EQ(drawn.tally.draws, 1);
    EXPECT_LE(drawn.tally.triangles, Core::FrameBudget::triangles());
    EXPECT_LE(drawn.samples, Core::FrameBudget::fill() * drawn.samplesPerView);
    EXPECT_EQ(glError(), 0u);
}

// A torus of 100,000 triangles casting its shadow on a floor, per-pixel lit by point
// lights: it loads (its volumes' triangles are not counted then) and its frame is drawn
// whole, each volume tallied as built.
class LitTorusShadows : public FrameTallyTest, public testing::WithParamInterface<int> {};

TEST_P(LitTorusShadows, LoadsAndIsDrawnWhole)
{
    Core::FrameBudget::setScale(1);
    const int lights = GetParam();
    const SGFixtures::PPLPrograms ppl(renderer());
    const SGFixtures::ShowPrograms shadowPrograms(renderer(), kShadowPrograms);
    Show::TorusDesc desc;
    desc.rings = 250;
    desc.sides = 200;
    const std::vector<uint8_t> bytes = Show::torusMsh(desc);
    Ref<SG::Mesh> torus = SG::readMSH("torus", bytes.data(), bytes.size());
    ASSERT_TRUE(torus);
    SGTest::castingShadows(torus);
    ASSERT_EQ(torus->getFaceCount(), 100000u);
    Ref<SG::Mesh> floorMesh = GeometryFixtures::cube("floor", 1);
    Ref<SG::Scene> scene(new SG::ScenePPL);
    Ref<SG::Group> root = named<SG::Group>("root");
    Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye", {0, 2, 0});
    eye->setRotation({0, -0.3f, 0});
    root->addChild(eye);
    Ref<SG::Model> floor = named<SG::Model>("floor", {0, -1.5f, -7});
    floor->setMesh(floorMesh);
    floor->setScale({6, 0.05f, 6});
    root->addChild(floor);
    root->addChild(caster("torus", torus, {0, 0, -7}));
    for (int i = 0; i < lights; ++i)
        root->addChild(named<SG::PointLight>("lamp " + std::to_string(i), {float(i) * 2 - 3, 4, -6}));
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    scene->setRoot(root);
    scene->addCameraKey(0, eye);

    const Core::FrameCost cost = scene->frameCost();
    EXPECT_NO_THROW(Core::FrameBudget::check(cost, "the lit torus"));
    const double meshes = double(torus->getFaceCount() + floorMesh->getFaceCount());
    EXPECT_EQ(cost.triangles, lights * meshes) << "the volumes' triangles are counted where they are drawn";
    const FrameDrawn drawn = frameDrawn([&](float t) {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene->update(t);
        SG::CameraCollector collector(eye->getWorldPosition());
        scene->render(&collector, &renderer(), false);
    }, 0);
    EXPECT_FALSE(drawn.cut);
    ASSERT_GT(drawn.tally.vertices, 0) << "no volume built";
    // Every light's volume, drawn twice, as built.
    EXPECT_EQ(drawn.tally.triangles, lights * meshes + 2 * drawn.tally.vertices / 3);
    EXPECT_GE(cost.draws, drawn.tally.draws);
    expectSamplesCovered(drawn, "the lit torus");
    RecordProperty("load-time triangles", std::to_string(cost.triangles));
    RecordProperty("tallied triangles", std::to_string(drawn.tally.triangles));
    std::printf("%d lights: load-time triangles %.0f, tallied %.0f\n", lights, cost.triangles, drawn.tally.triangles);
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SG, LitTorusShadows, testing::Values(3, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Lights"; });

// ---- The frame cut: a show past its estimate draws a partial frame.

TEST_F(FrameTallyTest, AFramePastTheFillBudgetIsCutAndTheRestSkipped)
{
    Ref<SG::Scene> scene(new SG::Scene);
    Ref<SG::Group> root = named<SG::Group>("root");
    Ref<SG::PerspectiveCamera> eye = named<SG::PerspectiveCamera>("eye");
    root->addChild(eye);
    // 30 x 30 x 30 cubes of side 8 around the camera: each fills the view.
    root->addChild(GeometryFixtures::array("cubes", GeometryFixtures::cube("cell", 4), 30, 30, 30, {1, 1, 1}));
    root->resolveTree(Core::Ref<Core::Node>(root.get()));
    scene->setRoot(root);
    scene->addCameraKey(0, eye);

    testing::internal::CaptureStderr();
    const Rend::Renderer::FrameTally tally = frame([&](float t) {
        scene->update(t);
        SG::CameraCollector collector(Math::Vector3{});
        scene->render(&collector, &renderer(), false);
    }, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LE(tally.fill, Core::FrameBudget::fill());
    EXPECT_GE(tally.fill, Core::FrameBudget::fill() - 1);
    EXPECT_LT(tally.draws, 30.0 * 30 * 30);
    // Said once per run: empty when an earlier test of this binary already cut a frame.
    if (!said.empty())
        EXPECT_NE(said.find("frame cut: it would cover"), std::string::npos) << said;
}

} // namespace
