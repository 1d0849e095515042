// The registry's scene-graph rows: every one of the 68 class names, built or not yet.
#include "DynamicType.h"
#include "Core/stream/ClassRegistry.h"
#include "SG/camera/FieldOfViewController.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/DrawableController.h"
#include "SG/core/Group.h"
#include "SG/core/Switch.h"
#include "SG/core/TransformController.h"
#include "SG/deform/BendController.h"
#include "SG/deform/edit/BevelController.h"
#include "SG/deform/edit/ExtrudeController.h"
#include "SG/deform/LazyPointsController.h"
#include "SG/deform/MeltController.h"
#include "SG/deform/edit/MorphController.h"
#include "SG/deform/PerlinController.h"
#include "SG/deform/Pole1DController.h"
#include "SG/deform/Pole2DController.h"
#include "SG/deform/SinNormalController.h"
#include "SG/deform/SinWaveController.h"
#include "SG/deform/Taper1DController.h"
#include "SG/deform/Taper2DController.h"
#include "SG/deform/TwistController.h"
#include "SG/deform/VectorSlimeController.h"
#include "SG/deform/VortexController.h"
#include "SG/deform/WaveController.h"
#include "SG/geometry/Array.h"
#include "SG/geometry/Billboard.h"
#include "SG/geometry/Clone.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/LightShaftController.h"
#include "SG/geometry/Pipe.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/geometry/SplineOutlineController.h"
#include "SG/geometry/Terrain.h"
#include "SG/geometry/TerrainController.h"
#include "SG/ik/IKController.h"
#include "SG/ik/IKGoal.h"
#include "SG/ik/IKJoint.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/LightController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshResource.h"
#include "SG/mesh/Model.h"
#include "SG/particles/emitters/BrownianEmitter.h"
#include "SG/particles/emitters/BubbleEmitter.h"
#include "SG/particles/emitters/FireEmitter.h"
#include "SG/particles/operators/Force.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/emitters/NewtonEmitter.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/particles/operators/RadialForce.h"
#include "SG/particles/emitters/RainEmitter.h"
#include "SG/particles/operators/ReflectionMesh.h"
#include "SG/particles/operators/ReflectionPlane.h"
#include "SG/particles/operators/ReflectionSphere.h"
#include "SG/particles/emitters/SmokeEmitter.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/emitters/SplineEmitter.h"
#include "SG/particles/operators/VortexForce.h"
#include "SG/scene/Scene.h"
#include "SG/scene/ScenePPL.h"
#include "SG/scene/SceneResource.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

// The class each name creates; null while its class is not built, which makes a stream
// that names it fail with the registry's error. Each class takes its row when it is built.
struct Row {
    // Serves as the key given to the registry, as the expected first bytes of a written frame and
    // as the suffix of the test's name. The last use limits it to letters, digits and underscores,
    // and makes it unique within the table.
    const char* name;
    // Points at an object that typeid keeps alive for the whole program, so the row owns nothing.
    // Null selects the branch of the test that expects creation to fail.
    const std::type_info* type;
    // googletest finds this through argument-dependent lookup when it prints a parameter. Without
    // it the row would be shown as raw bytes, which here are pointer values that can differ from
    // build to build.
    friend void PrintTo(const Row& c, std::ostream* os) { *os << c.name; }
};

// A new class needs its header included above, because typeid wants a complete type, then a row
// here and a new count in the assertion below. The order of the rows has no effect on what is
// checked.
const Row kRows[] = {
    {"Array", &typeid(SG::Array)},
    {"Billboard", &typeid(SG::Billboard)},
    {"Clone", &typeid(SG::Clone)},
    {"PerspectiveCamera", &typeid(SG::PerspectiveCamera)},
    {"OrthographicCamera", &typeid(SG::OrthographicCamera)},
    {"Particles", &typeid(SG::Particles)},
    {"Mesh", &typeid(SG::Mesh)},
    {"Model", &typeid(SG::Model)},
    {"Pipe", &typeid(SG::Pipe)},
    {"SplineOutline", &typeid(SG::SplineOutline)},
    {"LightShaft", &typeid(SG::LightShaft)},
    {"SoftMesh", &typeid(SG::SoftMesh)},
    {"Terrain", &typeid(SG::Terrain)},
    {"ParticleMesh", &typeid(SG::ParticleMesh)},
    {"DirectionalLight", &typeid(SG::DirectionalLight)},
    {"SpotLight", &typeid(SG::SpotLight)},
    {"PointLight", &typeid(SG::PointLight)},
    {"ProjectiveLight", &typeid(SG::ProjectiveLight)},
    {"Switch", &typeid(SG::Switch)},
    {"Group", &typeid(SG::Group)},
    {"IKController", &typeid(SG::IKController)},
    {"IKGoal", &typeid(SG::IKGoal)},
    {"IKJoint", &typeid(SG::IKJoint)},
    {"BendController", &typeid(SG::BendController)},
    {"BevelController", &typeid(SG::BevelController)},
    {"ExtrudeController", &typeid(SG::ExtrudeController)},
    {"Pole1DController", &typeid(SG::Pole1DController)},
    {"Pole2DController", &typeid(SG::Pole2DController)},
    {"Taper1DController", &typeid(SG::Taper1DController)},
    {"Taper2DController", &typeid(SG::Taper2DController)},
    {"TwistController", &typeid(SG::TwistController)},
    {"SinWaveController", &typeid(SG::SinWaveController)},
    {"VortexController", &typeid(SG::VortexController)},
    {"SinNormalController", &typeid(SG::SinNormalController)},
    {"WaveController", &typeid(SG::WaveController)},
    {"FieldOfViewController", &typeid(SG::FieldOfViewController)},
    {"TransformController", &typeid(SG::TransformController)},
    {"PerlinController", &typeid(SG::PerlinController)},
    {"MeltController", &typeid(SG::MeltController)},
    {"VectorSlimeController", &typeid(SG::VectorSlimeController)},
    {"LazyPointsController", &typeid(SG::LazyPointsController)},
    {"Scene", &typeid(SG::Scene)},
    {"ScenePPL", &typeid(SG::ScenePPL)},
    {"SceneResource", &typeid(SG::SceneResource)},
    {"MeshResource", &typeid(SG::MeshResource)},
    {"RadialForce", &typeid(SG::RadialForce)},
    {"ReflectionPlane", &typeid(SG::ReflectionPlane)},
    {"ReflectionSphere", &typeid(SG::ReflectionSphere)},
    {"ReflectionMesh", &typeid(SG::ReflectionMesh)},
    {"Force", &typeid(SG::Force)},
    {"ForceToVelocity", &typeid(SG::ForceToVelocity)},
    {"BubbleEmitter", &typeid(SG::BubbleEmitter)},
    {"FireEmitter", &typeid(SG::FireEmitter)},
    {"NewtonEmitter", &typeid(SG::NewtonEmitter)},
    {"RainEmitter", &typeid(SG::RainEmitter)},
    {"SmokeEmitter", &typeid(SG::SmokeEmitter)},
    {"SphereEmitter", &typeid(SG::SphereEmitter)},
    {"BrownianEmitter", &typeid(SG::BrownianEmitter)},
    {"SplineEmitter", &typeid(SG::SplineEmitter)},
    {"MorphController", &typeid(SG::MorphController)},
    {"ParticleEmitterController", &typeid(SG::ParticleEmitterController)},
    {"SplineOutlineController", &typeid(SG::SplineOutlineController)},
    {"LightShaftController", &typeid(SG::LightShaftController)},
    {"TerrainController", &typeid(SG::TerrainController)},
    {"DrawableController", &typeid(SG::DrawableController)},
    {"LightController", &typeid(SG::LightController)},
    {"PointLightController", &typeid(SG::PointLightController)},
    {"VortexForce", &typeid(SG::VortexForce)},
};

// Adding or dropping a row stops the build until the count is changed with it. Only the number of
// rows is checked here; a name entered twice gets past this line and is rejected by googletest
// when it registers the tests.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 68, "one row per scene-graph class name");

// Gives each instance a readable suffix, so the first row runs as
// SG/Registration.NameCreatesItsClassOrFailsWithTheRegistrysError/Array and not as number 0, and
// one class can be picked with a test filter.
std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// SGTest is already a googletest fixture, so only the parameter interface is added. Deriving from
// TestWithParam as well would bring in a second Test base.
class Registration : public SGTest, public ::testing::WithParamInterface<Row> {};

TEST_P(Registration, NameCreatesItsClassOrFailsWithTheRegistrysError)
{
    const Row& row = GetParam();
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    if (row.type) {
        // Two objects are made from the same name so that the pointers can be compared below: a
        // registry that handed out one shared instance would fail there.
        Core::Ref<Core::Streamable> first = registry.create(row.name);
        Core::Ref<Core::Streamable> second = registry.create(row.name);
        // This has to be an ASSERT, since the lines after it dereference the object and a null
        // would crash the whole run instead of failing one row.
        ASSERT_TRUE(first);
        // type_info objects are compared by value, not by address. The match is exact, so a name
        // registered for a base or a derived class of the expected one fails.
        EXPECT_EQ(*row.type, dynamicType(*first));
        EXPECT_NE(first.get(), second.get());
        // The local reference must be the sole owner. A count of 2 would mean that something else
        // still held the new object and would keep it alive after the caller let go.
        EXPECT_EQ(1, first->getRefCount());
        const std::string frame = SGFixtures::frameOf(first);
        // The comparison takes in the zero byte after the name, hence the size plus one. Without
        // the terminator a frame starting with "ForceToVelocity" would also pass for the row
        // "Force".
        EXPECT_EQ(std::string(row.name) + '\0', frame.substr(0, std::string(row.name).size() + 1));
    } else {
        // Asking the registry directly for a name it cannot create gives null and does not throw;
        // the exception is expected only from reading a stream.
        EXPECT_FALSE(registry.create(row.name));
        // The shortest input that names a class: the same name and zero byte that open a written
        // frame, with no object data after them.
        std::string frame = std::string(row.name) + '\0';
        try {
            SGFixtures::readFrame<Core::Streamable>(frame);
            // Reached only if the read returned normally. FAIL records the failure and leaves the
            // test; by default it does not throw, so the handler below does not swallow it.
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            // A position of 0 means that the message begins with these words. Text further along
            // is left open, and the whole message is printed on a mismatch.
            EXPECT_EQ(0u, std::string(e.what()).find("unable to read ")) << e.what();
        }
    }
}

// ValuesIn copies the rows, and rowName turns each copy into the test's suffix.
INSTANTIATE_TEST_SUITE_P(SG, Registration, ::testing::ValuesIn(kRows), rowName);

TEST_F(SGTest, BaseClassNamesCreateNothing)
{
    // None of these four names has a row in the table, and asking for them must give null. EXPECT
    // lets the loop go on after a failure, and the streamed name tells which one it was.
    for (const char* name : {"Node", "Light", "Camera", "Controller"})
        EXPECT_FALSE(Core::ClassRegistry::instance().create(name)) << name;
}

} // namespace
