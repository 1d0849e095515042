// Feeds arbitrary bytes to the scene readers. The first byte picks the path: one node
// object, a container holding "scenes.sg", or a bare scene-resource frame. Every node that
// reads is resolved, updated at a few times (NaN among them), walked for drawing without a
// renderer, asked for its frustum planes when it is a camera, run through the detail
// selection, index build and normals when it is a terrain, collected against a fixed
// frustum, sorted in draw order and written back; every scene is updated, collected,
// sorted and written back the same way. The mesh library, made afresh for each input,
// holds a deformable cube that casts shadows and "grid", a small deformable sheet for
// models, particle meshes and reflecting meshes; the renderer's frame time is fixed, so
// particle systems step. Any exception other than std::runtime_error, or any sanitizer
// report, is a bug.
#include "FuzzBudget.h"
#include "AnimationBudgetSeeds.h"
#include "GeometryBudgetSeeds.h"
#include "ParameterCostSeeds.h"
#include "ReflectionSeeds.h"
#include "SceneSeedContainer.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/FuzzSeeds.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "Img/ImageLibrary.h"
#include "Core/stream/Stream.h"
#include "EFX/EFXRegistration.h"
#include "Math/MathRegistration.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/SGRegistration.h"
#include "SG/core/DrawableController.h"
#include "SG/core/Group.h"
#include "SG/core/TransformController.h"
#include "SG/deform/edit/MorphController.h"
#include "SG/deform/TwistController.h"
#include "SG/geometry/Terrain.h"
#include "SG/light/LightController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/light/SpotLight.h"
#include "SG/mesh/MSHFormat.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/Model.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/DrawOrder.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"
#include "SG/support/EdgeFixtures.h"
#include "SG/support/LwoFixtures.h"
#include "SG/scene/ScenePPL.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/GeometryFixtures.h"
#include "SG/support/IKChains.h"
#include "SG/support/MeshFixtures.h"
#include "SG/support/MorphFixtures.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/PipeFixtures.h"
#include "SG/support/SceneTreeFixture.h"
#include "SG/support/StreamFixtures.h"
#include "SG/support/TerrainFixtures.h"
#include "show/SampleScenes.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <sstream>

namespace {

enum Path : uint8_t { kNode, kContainer, kResource, kPathCount };

const float kTimes[] = {0.0f, 0.5f, 5.0f, -3.0f, 1e9f, 1e30f, std::numeric_limits<float>::quiet_NaN()};

// The renderer the camera collector tests against, a box 100 units wide around the origin;
// particle systems step by its frame time.
void setUpRenderer()
{
    static SGFixtures::FrameRenderer renderer(1.0 / 30);
    const Math::Plane planes[] = {{1, 0, 0, 50}, {-1, 0, 0, 50}, {0, -1, 0, 50},
                                  {0, 1, 0, 50}, {0, 0, 1, 50},  {0, 0, -1, 50}};
    for (int i = 0; i < Vis::Frustum::PlaneCount; ++i)
        renderer.getFrustum().setPlane(i, planes[i]);
}

const char* const kMeshName = "cube.msh";

// The cube as a mesh resource prepares a deformable caster: planes, edges, bounds, flags
// 0x150 (client arrays, edges, shadow casting).
void addLibraryMesh()
{
    Core::Ref<SG::Mesh> cube = SGTest::makeCube();
    cube->setName(kMeshName);
    cube->computeNormals();
    cube->buildEdges();
    cube->computeBounds();
    cube->setFlags(0x150);
    SG::MeshLibrary::instance().add(cube);

    // 3 x 3 vertices over [0, 2]^2 at z = 0; small, as a reflecting mesh tests every
    // particle against every face each frame.
    Core::Ref<SG::Mesh> grid = SGTest::makeGrid(2, 2);
    grid->setName("grid");
    grid->setFlags(SG::Mesh::kNormals | SG::Mesh::kTexCoords | SG::Mesh::kClientArrays);
    grid->computeNormals();
    grid->computeBounds();
    SG::MeshLibrary::instance().add(grid);
}

// A group of three models: one twisting the library's cube, one naming a mesh the library
// lacks and one naming none.
Core::Ref<SG::Node> makeModels()
{
    Core::Ref<SG::Group> group(new SG::Group);
    group->setName("models");
    for (const char* mesh : {kMeshName, "absent.msh", ""}) {
        Core::Ref<SG::Model> model(new SG::Model);
        model->setName(std::string("model ") + mesh);
        model->setCastsShadows(true);
        model->setMesh(SG::MeshLibrary::instance().find(mesh));
        if (model->getMesh())
            model->addController(Core::Ref<SG::Controller>(new SG::TwistController));
        group->addChild(model);
    }
    return group;
}

// A group holding one model of "grid" per mesh deformer, each set to move vertices.
Core::Ref<SG::Node> deformedGrids()
{
    const struct {
        const char* kind;
        const char* amount; // the parameter that is 0, and stops the deformer, by default
    } deformers[] = {{"BendController", "Angle"},      {"Pole1DController", "Factor"},
                     {"Pole2DController", "FactorB"},  {"Taper1DController", "Factor"},
                     {"Taper2DController", "FactorA"}, {"TwistController", "Angle"},
                     {"VortexController", "Angle"}};
    const Core::Ref<SG::Mesh> grid = SG::MeshLibrary::instance().find("grid");
    Core::Ref<SG::Node> root = IKChains::sceneNode("deformers");
    for (const auto& d : deformers) {
        Core::Ref<SG::Controller> deformer = SGTest::makeController(d.kind);
        SGTest::setFloat(*deformer, "Radius", 2);
        SGTest::setFloat(*deformer, d.amount, 1.5f);
        root->addChild(SGTest::modelWith(grid, {deformer}));
    }
    return root;
}

// Every emitter kind (one with the emitter controller) and every operator before a
// particle system that names them all, a second system drawing "grid" copies, and a
// particle mesh of "grid".
Core::Ref<SG::Node> particleScene()
{
    const Core::Ref<SG::Mesh> grid = SG::MeshLibrary::instance().find("grid");
    Core::Ref<SG::Node> root = IKChains::sceneNode("particles");
    Core::Ref<SG::Particles> sprites = SGFixtures::namedNode<SG::Particles>("sprites");
    Core::Ref<SG::Particles> copies = SGFixtures::namedNode<SG::Particles>("copies");
    copies->setMesh(grid);
    int n = 0;
    for (const char* kind : {"BubbleEmitter", "FireEmitter", "NewtonEmitter", "RainEmitter", "SmokeEmitter",
                             "SphereEmitter", "BrownianEmitter", "SplineEmitter"}) {
        Core::Ref<SG::ParticleEmitter> emitter(
            dynamic_cast<SG::ParticleEmitter*>(Core::ClassRegistry::instance().create(kind).get()));
        emitter->setName("emitter " + std::to_string(n++));
        SGFixtures::setSteady(*emitter, 30, 1, SG::ParticleEmitterProps::kRecycle);
        if (n == 1)
            emitter->addController(Core::Ref<SG::Controller>(new SG::ParticleEmitterController));
        root->addChild(emitter);
        sprites->addEmitter(emitter);
        copies->addEmitter(emitter);
    }
    for (const char* kind : {"RadialForce", "ReflectionPlane", "ReflectionSphere", "ReflectionMesh", "Force",
                             "VortexForce", "ForceToVelocity"}) {
        Core::Ref<SG::ParticleOperator> op(
            dynamic_cast<SG::ParticleOperator*>(Core::ClassRegistry::instance().create(kind).get()));
        op->setName(kind);
        if (auto* reflector = dynamic_cast<SG::ReflectionMesh*>(op.get()))
            reflector->setMesh(grid);
        root->addChild(op);
        sprites->addOperator(op);
    }
    root->addChild(sprites);
    root->addChild(copies);
    Core::Ref<SG::ParticleMesh> cloud = SGFixtures::namedNode<SG::ParticleMesh>("cloud");
    cloud->setMesh(grid);
    cloud->setShader(SceneTreeFixture::flareShader());
    root->addChild(cloud);
    return root;
}

// Every emitter kind with a spawn credit of 1e30 (beyond any float step of 1) and a spawn
// rate of 2e12, the spline one without the path it spawns on, all named by one particle
// system: every spawn loop must end.
Core::Ref<SG::Node> hugeCredits()
{
    Core::Ref<SG::Node> root = IKChains::sceneNode("huge credits");
    Core::Ref<SG::Particles> system = SGFixtures::namedNode<SG::Particles>("system");
    for (const char* kind : {"BubbleEmitter", "FireEmitter", "NewtonEmitter", "RainEmitter", "SmokeEmitter",
                             "SphereEmitter", "BrownianEmitter", "SplineEmitter"}) {
        Core::Ref<SG::ParticleEmitter> emitter(
            dynamic_cast<SG::ParticleEmitter*>(Core::ClassRegistry::instance().create(kind).get()));
        emitter->setName(kind);
        SGFixtures::setSteady(*emitter, 2e12f, 1, SG::ParticleEmitterProps::kRecycle);
        emitter->getProps().accumulator = 1e30f;
        root->addChild(emitter);
        system->addEmitter(emitter);
    }
    root->addChild(system);
    return root;
}

void collectAndSort(const Core::Ref<SG::Node>& root)
{
    SG::CameraCollector collector(Math::Vector3(1, 2, 3));
    collector.setRoot(root);
    SG::Collector::NodeList list;
    collector.collect(list);
    std::sort(list.begin(), list.end(), SG::DrawOrder()); // strays out of bounds unless a strict weak order
    std::stable_sort(list.begin(), list.end(), SG::DrawOrder());
}

// Small height maps the terrain seeds name; the library keeps them for every run.
void addHeightMaps()
{
    for (int32_t width : {9, 33}) {
        Core::Ref<Img::Image2D> image = TerrainFixtures::hillsImage(width);
        image->setName("terrain" + std::to_string(width));
        Img::ImageLibrary::instance().addImage(image);
    }
}

void visitKinds(SG::Node& node)
{
    if (auto* camera = dynamic_cast<SG::Camera*>(&node)) {
        Vis::Frustum frustum;
        camera->computeFrustumPlanes(frustum);
    }
    if (auto* terrain = dynamic_cast<SG::Terrain*>(&node)) {
        static const Vis::Frustum everything;
        Math::Matrix4 identity;
        terrain->selectLOD(everything, Math::Vector3(3, 20, -5), Math::Matrix4::identity(identity));
        terrain->buildIndices();
        terrain->computeNormals();
    }
    for (size_t i = 0; i < node.getChildren().size(); ++i)
        if (SG::Node* child = node.getSceneChild(i))
            visitKinds(*child);
}

void exercise(const Core::Ref<SG::Node>& node)
{
    node->resolveTree(node);
    for (float t : kTimes) {
        node->updateTree(t);
        collectAndSort(node);
    }
    node->drawTree(nullptr);
    visitKinds(*node);
    std::ostringstream out;
    Core::writeObject(out, node);
}

void exerciseLibrary()
{
    for (const Core::Ref<SG::Scene>& scene : SG::SceneLibrary::instance().getScenes()) {
        for (float t : kTimes) {
            scene->update(t);
            scene->getCameraAt(t);
            collectAndSort(scene->getRoot());
        }
        std::ostringstream out;
        Core::writeObject(out, scene);
    }
    std::ostringstream out;
    SG::SceneResource().write(out);
}

// A container with an LWO2 mesh with edges (deformable) and a scene of the nodes that
// draw and move its edges, with their controllers.
void writeEdgeSeed(const std::string& folder)
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->add(Core::Ref<Core::Resource>(EdgeFixtures::resource(LwoFixtures::cube().bytes(), 0x50, "edges.lwo")));
    SG::SceneLibrary::instance().add(EdgeFixtures::edgeScene("edges.lwo", "flare"));
    container->add(Core::Ref<Core::Resource>(new SG::SceneResource));
    std::ostringstream bytes;
    container->write(bytes);
    FuzzSeeds::writeSeed(folder, "edges", char(kContainer), bytes.str());
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
}

// A group named "root" holding an array of the library's cube, a blended billboard, a
// clone of the array and a clone of the root.
Core::Ref<SG::Node> geometryTree()
{
    Core::Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    root->addChild(GeometryFixtures::array("grid", SG::MeshLibrary::instance().find(kMeshName), 3, 1, 2, {2, 7, 1}));
    root->addChild(GeometryFixtures::billboard("sprite", 4, {2, 0.5f}, SceneTreeFixture::flareShader()));
    root->addChild(GeometryFixtures::clone("copy", "grid"));
    root->addChild(GeometryFixtures::clone("whole", "root"));
    root->resolveTree(root); // clones write the names of the targets they found
    return root;
}

// A container holding a deformable lattice and a scene with one model of it per deformer
// class, each deformer set to move it and the model turning and flying.
std::string deformerContainer()
{
    Core::Ref<SG::MeshResource> lattice(new SG::MeshResource);
    lattice->setName("lattice.msh");
    std::ostringstream msh;
    SG::writeMSH(msh, *SGTest::makeLattice());
    const std::string bytes = msh.str();
    lattice->setData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    lattice->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(SG::Mesh::kClientArrays);
    lattice->loadMesh();

    Core::Ref<SG::Group> root(new SG::Group);
    const char* const deformers[] = {"SinWaveController",  "WaveController",        "SinNormalController",
                                     "PerlinController",   "MeltController",        "VectorSlimeController",
                                     "LazyPointsController", "BendController",      "TwistController"};
    for (const char* className : deformers) {
        Core::Ref<SG::TransformController> transform(new SG::TransformController);
        dynamic_cast<Core::Vector3Variable&>(*transform->findVariable("Rotation"))
            .setEnvelope(SGFixtures::ramp({0, 0, 0}, {1, 0.5f, 0}));
        dynamic_cast<Core::Vector3Variable&>(*transform->findVariable("Position"))
            .setEnvelope(SGFixtures::ramp({0, 0, 0}, {2, 0, 1}));
        Core::Ref<SG::Controller> deformer = SGTest::makeController(className);
        for (const auto& [key, variable] : deformer->getVariables())
            if (auto* number = dynamic_cast<Core::FloatVariable*>(variable.get()))
                number->setValue(0.7f);
        root->addChild(SGTest::modelWith(lattice->getMesh(), {transform, deformer}));
    }
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("deformers");
    scene->setRoot(root);
    SG::SceneLibrary::instance().add(scene);

    return sceneContainerBytes(lattice);
}

// A per-pixel-lit scene whose lights and a group are animated by the light, point-light
// and drawable controllers.
Core::Ref<SG::Scene> makeControlledScene()
{
    Core::Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    Core::Ref<SG::PointLight> point(new SG::PointLight);
    point->setName("point");
    point->setShader(SceneTreeFixture::flareShader());
    Core::Ref<SG::Controller> pulse(new SG::PointLightController);
    dynamic_cast<Core::Vector3Variable&>(*pulse->findVariable("Attenuation"))
        .setEnvelope(SGFixtures::ramp({1, 0.5f, 0}, {0, 0, 0}));
    dynamic_cast<Core::Vector4Variable&>(*pulse->findVariable("Diffuse"))
        .setEnvelope(SGFixtures::ramp(Math::Vector4{1, 0, 0, 1}, Math::Vector4{0, 0, 1, 1}));
    point->addController(pulse);
    root->addChild(point);
    Core::Ref<SG::SpotLight> spot(new SG::SpotLight);
    spot->setName("spot");
    Core::Ref<SG::Controller> colours(new SG::LightController);
    dynamic_cast<Core::Vector4Variable&>(*colours->findVariable("Ambient")).setValue({0.2f, 0.1f, 0, 1});
    spot->addController(colours);
    root->addChild(spot);
    Core::Ref<SG::Group> blinking(new SG::Group);
    blinking->setName("blinking");
    Core::Ref<SG::Controller> blink(new SG::DrawableController);
    dynamic_cast<Core::IntegerVariable&>(*blink->findVariable("Drawable")).setValue(1);
    blinking->addController(blink);
    root->addChild(blinking);
    Core::Ref<SG::Scene> scene(new SG::ScenePPL);
    scene->setName("controlled");
    scene->setRoot(root);
    return scene;
}

// A model on "grid" with stored bevel and extrude operations and a morph through three
// shapes of the grid; and the morph alone, its counts pushed to the largest in turn.
void writeMeshControllerSeeds(const std::string& folder)
{
    const Core::Ref<SG::Mesh> grid = SG::MeshLibrary::instance().find("grid");
    const std::string envelope = SGFixtures::frameOf(SGTest::linearEnvelope(0, 1));
    Core::Ref<SG::Model> model(new SG::Model);
    model->setName("shaped");
    model->setMesh(grid);
    model->addController(SGFixtures::readFrame<SG::Controller>(SGTest::operationControllerFrame(
        "BevelController", "Bevel", 2,
        SGTest::operationBytes(0, 0, 0, 1, envelope + envelope) +
            SGTest::operationBytes(5, 0, 1, 0, envelope + envelope))));
    model->addController(SGFixtures::readFrame<SG::Controller>(SGTest::operationControllerFrame(
        "ExtrudeController", "Extrude", 1, SGTest::operationBytes(3, 0, 0, 1, envelope))));
    Core::Ref<SG::MorphController> morph(new SG::MorphController);
    morph->addTarget(SGTest::targetOf("flat", *grid, [](const Math::Vector3& p) { return p; }));
    morph->addTarget(SGTest::targetOf("wave", *grid, [](const Math::Vector3& p) {
        return Math::Vector3(p.x, p.y, 0.5f * (p.x - p.y));
    }));
    morph->addTarget(SGTest::targetOf("tall", *grid, [](const Math::Vector3& p) { return p * 2.0f; }));
    model->addController(morph);
    FuzzSeeds::writeSeed(folder, "mesh-controllers", char(kNode), SGFixtures::frameOf(model));

    while (model->getControllerCount() > 0)
        model->removeController(model->getControllers().front());
    model->addController(morph);
    const std::string morphOnly = SGFixtures::frameOf(model);
    const size_t counts = morphOnly.find(std::string("Morph") + '\0') + 6; // V and T follow the name
    FuzzSeeds::writeLargestFieldSeeds(folder, "morph", char(kNode), morphOnly, counts, counts + 5);
}

// The sample show's scene in a container, as a bare resource frame, and as node objects
// the scene-tree fixture, models, deformed, morphed and extruded grids, particle
// systems (hostile spawn credits and a crowd of systems among them), geometry nodes, a
// joint chain, pipes and terrains.
void writeSeeds(const std::string& folder)
{
    FuzzSeeds::writeSeed(folder, "tree", char(kNode), SGFixtures::frameOf(SceneTreeFixture::makeTree()));
    addLibraryMesh();
    FuzzSeeds::writeSeed(folder, "models", char(kNode), SGFixtures::frameOf(makeModels()));
    FuzzSeeds::writeSeed(folder, "deformers", char(kNode), SGFixtures::frameOf(deformedGrids()));
    FuzzSeeds::writeSeed(folder, "particles", char(kNode), SGFixtures::frameOf(particleScene()));
    FuzzSeeds::writeSeed(folder, "particles-huge-credits", char(kNode), SGFixtures::frameOf(hugeCredits()));
    // Many systems, each asking for every particle there is.
    FuzzSeeds::writeSeed(folder, "particles-crowd", char(kNode), SGFixtures::frameOf(SGFixtures::crowdedScene(24)));
    writeMeshControllerSeeds(folder);
    FuzzSeeds::writeSeed(folder, "geometry", char(kNode), SGFixtures::frameOf(geometryTree()));
    // An array whose three counts are all 2^31 - 1: refused.
    std::string huge = SGFixtures::frameOf(GeometryFixtures::array("huge", nullptr, 1, 1, 1, {1, 1, 1}));
    huge.replace(huge.size() - 12, 12, std::string("\xff\xff\xff\x7f\xff\xff\xff\x7f\xff\xff\xff\x7f", 12));
    FuzzSeeds::writeSeed(folder, "geometry-huge-array", char(kNode), huge);
    SG::MeshLibrary::destroyInstance();
    FuzzSeeds::writeSeed(folder, "ik_chain", char(kNode), SGFixtures::frameOf(IKChains::tenBones({2.5f, 1, 0}).root));
    Core::Ref<SG::Node> pipe = PipeFixtures::handTube();
    pipe->addChild(PipeFixtures::handTube()); // and one below another
    FuzzSeeds::writeSeed(folder, "pipe", char(kNode), SGFixtures::frameOf(pipe));
    for (int32_t width : {9, 33}) {
        Core::Ref<SG::Terrain> terrain(new SG::Terrain);
        terrain->setPatchSize(width == 9 ? 9 : 17);
        terrain->setHeightMap(
            Core::refCast<Img::Image2D>(Img::ImageLibrary::instance().findImage("terrain" + std::to_string(width))));
        FuzzSeeds::writeSeed(folder, "terrain" + std::to_string(width), char(kNode), SGFixtures::frameOf(terrain));
    }
    SG::SceneLibrary::instance().add(Show::makeSampleScene(Show::makeFlareShader()));
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->add(Core::Ref<Core::Resource>(new SG::SceneResource));
    std::ostringstream containerBytes;
    container->write(containerBytes);
    FuzzSeeds::writeSeed(folder, "container", char(kContainer), containerBytes.str());
    FuzzSeeds::writeSeed(folder, "resource", char(kResource),
                         SGFixtures::frameOf(Core::Ref<SG::SceneResource>(new SG::SceneResource)));
    SG::SceneLibrary::destroyInstance();
    SG::SceneLibrary::instance().add(makeControlledScene());
    FuzzSeeds::writeSeed(folder, "controlled", char(kResource),
                         SGFixtures::frameOf(Core::Ref<SG::SceneResource>(new SG::SceneResource)));
    SG::SceneLibrary::destroyInstance();
    FuzzSeeds::writeSeed(folder, "deformers", char(kContainer), deformerContainer());
    writeEdgeSeed(folder);
    GeometryBudgetSeeds::write(folder, char(kContainer));
    AnimationBudgetSeeds::write(folder, char(kResource), char(kContainer));
    ReflectionSeeds::write(folder, char(kContainer));
    ParameterCostSeeds::write(folder, char(kResource));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    EFX::registerClasses(); // so that a track node below a scene node reads, and is refused
    SceneTreeFixture::flareShader();
    addHeightMaps();
    setUpRenderer();
    FuzzSeeds::writeIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    addLibraryMesh();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        switch (data[0] % kPathCount) {
        case kNode:
            exercise(Core::readObject<SG::Node>(in));
            break;
        case kContainer:
            Core::Ref<Core::PPCFormat>(new Core::PPCFormat)->read(in);
            exerciseLibrary();
            break;
        default:
            Core::readObject<SG::SceneResource>(in);
            exerciseLibrary();
            break;
        }
    } catch (const std::runtime_error&) {
    }
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance(); // meshes a container brought
    return 0;
}
