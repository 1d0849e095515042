// Camera setters and the field-of-view controller: one table of what each leaves.
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "SG/camera/FieldOfViewController.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/light/SpotLight.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A field-of-view controller on the camera whose "Field Of View" holds `degrees`.
void animate(SG::PerspectiveCamera& camera, float degrees)
{
    // The value does not reach the camera when it is set: updateTree() runs the controller, which
    // then hands its variable's value to the camera.
    Core::Ref<SG::FieldOfViewController> controller(new SG::FieldOfViewController);
    Core::refCast<Core::FloatVariable>(controller->findVariable("Field Of View"))->setValue(degrees);
    camera.addController(controller);
    camera.updateTree(0);
}

// An action on a fresh camera and the three values it must leave, including those it should not
// touch.
struct LimitCase {
    const char* name;
    std::function<void(SG::PerspectiveCamera&)> act;
    float nearDistance, farDistance, fieldOfView;
    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

// Near starts at 1, so a far of 0.5 is raised to 1 + 1 = 2. The controller's values meet the same
// limits as the setter's, 1 to 179 degrees: 200 ends at 179 and -5 at 1.
const LimitCase kLimits[] = {
    {"Defaults", [](SG::PerspectiveCamera&) {}, 1, 256, 45},
    {"FarAtLeastNearPlusOne", [](SG::PerspectiveCamera& c) { c.setFar(0.5f); }, 1, 2, 45},
    {"NearAtLeastAMillionth", [](SG::PerspectiveCamera& c) { c.setNear(0); }, 0.000001f, 256, 45},
    {"RangeSwapsItsEnds", [](SG::PerspectiveCamera& c) { c.setRange(100, 10); }, 10, 100, 45},
    {"FieldOfViewAtLeastOne", [](SG::PerspectiveCamera& c) { c.setFieldOfView(0); }, 1, 256, 1},
    {"FieldOfViewAtMost179", [](SG::PerspectiveCamera& c) { c.setFieldOfView(180); }, 1, 256, 179},
    {"ControllerAt200", [](SG::PerspectiveCamera& c) { animate(c, 200); }, 1, 256, 179},
    {"ControllerAtMinus5", [](SG::PerspectiveCamera& c) { animate(c, -5); }, 1, 256, 1},
    {"ControllerAtHalf", [](SG::PerspectiveCamera& c) { animate(c, 0.5f); }, 1, 256, 1},
    {"ControllerAt60", [](SG::PerspectiveCamera& c) { animate(c, 60); }, 1, 256, 60},
    {"ControllerWithoutItsVariable",
     [](SG::PerspectiveCamera& c) {
         Core::Ref<SG::FieldOfViewController> controller(new SG::FieldOfViewController);
         // With nothing to read, the camera ends at the lower limit of 1 degree; it does not keep
         // its default of 45.
         controller->removeVariable(controller->findVariable("Field Of View"));
         c.addController(controller);
         c.updateTree(0);
     },
     1, 256, 1},
    {"ControllerWithAnIntegerVariable",
     [](SG::PerspectiveCamera& c) {
         Core::Ref<SG::FieldOfViewController> controller(new SG::FieldOfViewController);
         // A variable of the right name but not a float one must have the same outcome as a
         // missing one, 1 degree, rather than have its integer used or misread.
         controller->addVariable("Field Of View", Core::Ref<Core::Variable>(new Core::IntegerVariable), "");
         c.addController(controller);
         c.updateTree(0);
     },
     1, 256, 1},
};

class CameraLimits : public SGTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CameraLimits, KeepTheCameraInsideItsRange)
{
    // Each case gets its own camera, so no action sees what another has left. The floats are
    // compared within a few units in the last place, which still separates 0.000001 from 0.
    Core::Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    GetParam().act(*camera);
    EXPECT_FLOAT_EQ(GetParam().nearDistance, camera->getNear());
    EXPECT_FLOAT_EQ(GetParam().farDistance, camera->getFar());
    EXPECT_FLOAT_EQ(GetParam().fieldOfView, camera->getFieldOfView());
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraLimits, ::testing::ValuesIn(kLimits), caseName<LimitCase>);

TEST_F(SGTest, FieldOfViewControllerLeavesOtherOwnersAlone)
{
    Core::Ref<SG::FieldOfViewController> controller(new SG::FieldOfViewController);
    EXPECT_EQ("FOV", controller->getName());
    // A controller may be applied before it is added to any node and must then do nothing, not
    // follow a null owner.
    controller->apply(0); // no owner

    Core::Ref<SG::OrthographicCamera> orthographic(new SG::OrthographicCamera);
    Core::Ref<SG::SpotLight> light(new SG::SpotLight);
    Core::Ref<SG::Node> node(new SG::Node);
    // One controller serves all three owners in turn, so it is removed from each before the next
    // takes it. The list is typed as plain nodes because the loop needs one common type.
    for (Core::Ref<SG::Node> owner : {Core::Ref<SG::Node>(orthographic), Core::Ref<SG::Node>(light), node}) {
        owner->addController(controller);
        owner->updateTree(0);
        owner->removeController(controller);
    }
    // Both figures are what the objects started with: neither the other kind of camera nor the
    // light, which has an angle of its own, may take the field of view.
    EXPECT_EQ(256.0f, orthographic->getWidth());
    EXPECT_EQ(90.0f, light->getCutoff());
}

TEST_F(SGTest, OrthographicExtentsStayAtLeastOne)
{
    Core::Ref<SG::OrthographicCamera> camera(new SG::OrthographicCamera);
    EXPECT_EQ(256.0f, camera->getDepth());
    // Zero and negative sizes both rise to 1, so a projection built from them never divides by a
    // zero width or height. A depth of 50 is in range and passes unchanged.
    camera->setWidth(0);
    camera->setHeight(-3);
    camera->setDepth(50);
    EXPECT_EQ(1.0f, camera->getWidth());
    EXPECT_EQ(1.0f, camera->getHeight());
    EXPECT_EQ(50.0f, camera->getDepth());
    EXPECT_FALSE(camera->isDrawable());
}

} // namespace
