// The light and drawable controllers: their parameters as scenes store them, what each
// writes into each kind of owner, and streams that leave out or retype a parameter.
#include "SG/support/SGFixture.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/DrawableController.h"
#include "SG/core/Group.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/LightController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Core::Ref;

Ref<SG::Controller> makeController(const std::string& className)
{
    // Creating by name keeps the tables below plain data: a row holds a class name and needs no
    // type of its own.
    return Core::refCast<SG::Controller>(Core::ClassRegistry::instance().create(className));
}

// Both a missing key and a variable of another type end in a null cast and throw, so a test fails
// with the key in the message instead of using a null pointer. The reference stays valid only as
// long as the controller keeps that variable.
template <class V>
V& variable(SG::Controller& controller, const char* key)
{
    V* found = dynamic_cast<V*>(controller.findVariable(key).get());
    if (!found)
        throw std::logic_error(std::string("no variable ") + key);
    return *found;
}

// Compares exactly, without a tolerance, so it suits values that are copied and not computed. The
// label and index in the message show which component differs.
void expectColour(const Math::Vector4& expected, const Math::Vector4& actual, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], actual[i]) << what << " component " << i;
}

void expectVector(const Math::Vector3& expected, const Math::Vector3& actual, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expected[i], actual[i]) << what << " component " << i;
}

// ---- Parameters: keys, kinds, descriptions, defaults, flags; byte-exact round trips.

struct Parameter {
    const char* key;
    char kind; // 'i' integer, '3' Vector3, '4' Vector4
    const char* description;
};

// What a freshly created controller must look like. The name is the one the controller gives
// itself, which differs from the class name it is created by.
struct ControllerClass {
    const char* className;
    const char* controllerName;
    std::vector<Parameter> parameters;
    friend void PrintTo(const ControllerClass& c, std::ostream* os) { *os << c.className; }
};

// The test finds parameters by key and compares their number, so a missing or extra one fails,
// while the order within a row is not checked.
const ControllerClass kClasses[] = {
    {"DrawableController", "Drawable", {{"Drawable", 'i', "drawable"}}},
    {"LightController", "Light", {{"Ambient", '4', "color"}, {"Diffuse", '4', "color"}, {"Specular", '4', "color"}}},
    {"PointLightController",
     "PointLight",
     {{"Ambient", '4', "color"}, {"Diffuse", '4', "color"}, {"Specular", '4', "color"},
      {"Attenuation", '3', "attenuation"}}},
};

class ControllerParameters : public SGTest, public testing::WithParamInterface<ControllerClass> {};

TEST_P(ControllerParameters, AreDeclaredWithTheTypesDefaultsAndStreamBackToTheSameBytes)
{
    const ControllerClass& c = GetParam();
    const Ref<SG::Controller> controller = makeController(c.className);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->getName(), c.controllerName);
    EXPECT_EQ(controller->getVariables().size(), c.parameters.size());
    for (const Parameter& p : c.parameters) {
        // Adds the key to each failure message of this pass, since the checks below are the same
        // for all parameters.
        SCOPED_TRACE(p.key);
        const Ref<Core::Variable> v = controller->findVariable(p.key);
        // An assertion and not an expectation, because the next lines use the pointer.
        ASSERT_TRUE(v);
        EXPECT_EQ(v->getDescription(), p.description);
        EXPECT_EQ(0, v->getFlag1());
        EXPECT_EQ(0, v->getNotify());
        EXPECT_EQ(0, v->getFlag3());
        // variable<> throws when the type does not match, so reading the default also checks the
        // parameter's kind.
        if (p.kind == 'i') {
            EXPECT_EQ(0, variable<Core::IntegerVariable>(*controller, p.key).getValue());
        } else if (p.kind == '3') {
            expectVector({0, 0, 0}, variable<Core::Vector3Variable>(*controller, p.key).getValue(), "default");
        } else {
            // A colour starts as black with a last component of 1, unlike the attenuation, which
            // starts with all components at 0.
            expectColour({0, 0, 0, 1}, variable<Core::Vector4Variable>(*controller, p.key).getValue(), "default");
        }
    }

    const std::string bytes = SGFixtures::frameOf(controller);
    // Comparing bytes covers whatever the controller writes, including fields that have no check
    // above.
    EXPECT_EQ(SGFixtures::frameOf(SGFixtures::readFrame<SG::Controller>(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(SG, ControllerParameters, testing::ValuesIn(kClasses),
                         [](const testing::TestParamInfo<ControllerClass>& c) { return std::string(c.param.className); });

// ---- What each controller writes into each kind of owner.

const Math::Vector4 kAmbient{0.1f, 0.2f, 0.3f, 0.4f};
// The three colours differ from each other, from the default black and from the grey the owner
// test sets first. A swapped, skipped or default write therefore shows.
const Math::Vector4 kDiffuse{0.5f, 0.6f, 0.7f, 0.8f};
const Math::Vector4 kSpecular{0.9f, 0.25f, 0.125f, 0.5f};
// No component equals the 1, 0, 0 that a new point light is expected to hold.
const Math::Vector3 kAttenuation{2, 0.5f, 0.25f};

// Fills in only the parameters the class has, so one helper serves all three controllers.
Ref<SG::Controller> configured(const char* className)
{
    Ref<SG::Controller> controller = makeController(className);
    if (controller->findVariable("Drawable"))
        variable<Core::IntegerVariable>(*controller, "Drawable").setValue(7); // any non-zero value shows
    // Ambient stands for all three colours, because the classes in kClasses have either all of
    // them or none. A class with Ambient alone would make variable<> throw on the next key.
    if (controller->findVariable("Ambient")) {
        variable<Core::Vector4Variable>(*controller, "Ambient").setValue(kAmbient);
        variable<Core::Vector4Variable>(*controller, "Diffuse").setValue(kDiffuse);
        variable<Core::Vector4Variable>(*controller, "Specular").setValue(kSpecular);
    }
    if (controller->findVariable("Attenuation"))
        variable<Core::Vector3Variable>(*controller, "Attenuation").setValue(kAttenuation);
    return controller;
}

struct OwnerCase {
    const char* name;
    const char* controller;
    // A factory and not a node, so each test builds a fresh owner and no state passes from one
    // case to the next.
    std::function<Ref<SG::Node>()> makeOwner;
    // The writes expected from the controller. Where a flag is false, the owner's earlier value
    // must survive the update.
    bool setsDrawable, setsColours, setsAttenuation;
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
};

template <class T>
std::function<Ref<SG::Node>()> maker()
{
    return [] { return Ref<SG::Node>(new T); };
}

// DrawableController works on each kind of node listed, and LightController on all four lights but
// not on a group. PointLightController needs a point light: on the other lights it leaves even the
// colours alone, although they have them.
const OwnerCase kOwners[] = {
    {"DrawableOnGroup", "DrawableController", maker<SG::Group>(), true, false, false},
    {"DrawableOnSpotLight", "DrawableController", maker<SG::SpotLight>(), true, false, false},
    {"DrawableOnCamera", "DrawableController", maker<SG::PerspectiveCamera>(), true, false, false},
    {"LightOnSpotLight", "LightController", maker<SG::SpotLight>(), false, true, false},
    {"LightOnPointLight", "LightController", maker<SG::PointLight>(), false, true, false},
    {"LightOnDirectionalLight", "LightController", maker<SG::DirectionalLight>(), false, true, false},
    {"LightOnProjectiveLight", "LightController", maker<SG::ProjectiveLight>(), false, true, false},
    {"LightOnGroup", "LightController", maker<SG::Group>(), false, false, false},
    {"PointLightOnPointLight", "PointLightController", maker<SG::PointLight>(), false, true, true},
    {"PointLightOnDirectionalLight", "PointLightController", maker<SG::DirectionalLight>(), false, false, false},
    {"PointLightOnSpotLight", "PointLightController", maker<SG::SpotLight>(), false, false, false},
    {"PointLightOnGroup", "PointLightController", maker<SG::Group>(), false, false, false},
};

class ControllerOwner : public SGTest, public testing::WithParamInterface<OwnerCase> {};

TEST_P(ControllerOwner, WritesOnlyIntoTheKindOfNodeItAnimates)
{
    const OwnerCase& c = GetParam();
    const Ref<SG::Node> owner = c.makeOwner();
    // Starts as false so that the configured 7 shows up as a change to true.
    owner->setDrawable(false);
    // Null for groups and cameras; the colour checks are then skipped, and the drawable and radius
    // checks remain.
    auto* light = dynamic_cast<SG::Light*>(owner.get());
    const Math::Vector4 before{0.3f, 0.3f, 0.3f, 1};
    if (light) {
        light->setAmbient(before);
        light->setDiffuse(before);
        light->setSpecular(before);
    }
    auto* point = dynamic_cast<SG::PointLight*>(owner.get());
    const float radius = owner->getBoundingSphere().getRadius();

    owner->addController(configured(c.controller));
    // Attaching a controller is not enough; its values reach the owner during the update, so the
    // checks come after this call.
    owner->updateTree(0);

    EXPECT_EQ(c.setsDrawable, owner->isDrawable());
    if (light) {
        expectColour(c.setsColours ? kAmbient : before, light->getAmbient(), "ambient");
        expectColour(c.setsColours ? kDiffuse : before, light->getDiffuse(), "diffuse");
        expectColour(c.setsColours ? kSpecular : before, light->getSpecular(), "specular");
    }
    if (point) {
        float constant, linear, quadratic;
        point->getAttenuation(constant, linear, quadratic);
        // The test sets no attenuation on the light, so without a write the starting values 1, 0,
        // 0 are expected.
        const Math::Vector3 expected = c.setsAttenuation ? kAttenuation : Math::Vector3(1, 0, 0);
        expectVector(expected, {constant, linear, quadratic}, "attenuation");
    }
    EXPECT_EQ(radius, owner->getBoundingSphere().getRadius()); // no controller touches the bounds
}

INSTANTIATE_TEST_SUITE_P(SG, ControllerOwner, testing::ValuesIn(kOwners), caseName<OwnerCase>);

TEST_F(SGTest, WithoutAnOwnerTheControllersDoNothing)
{
    // There is nothing to compare here: the test passes if apply returns without a crash or an
    // exception for each class.
    for (const ControllerClass& c : kClasses)
        configured(c.className)->apply(1); // nothing to write into, nothing to fail
}

TEST_F(SGTest, DrawableFollowsAStepCurveExactlyOnItsInterval)
{
    // 1 before 2 s, 0 on [2, 3), 1 from 3 s.
    Ref<Math::Envelope> curve(new Math::Envelope);
    // The arguments are the value and then the time, so the three keys are 1 at 0 s, 0 at 2 s and
    // 1 at 3 s.
    curve->insertKey(Math::Envelope::makeSteppedKey(1, 0));
    curve->insertKey(Math::Envelope::makeSteppedKey(0, 2));
    curve->insertKey(Math::Envelope::makeSteppedKey(1, 3));
    Ref<SG::Controller> blink = makeController("DrawableController");
    variable<Core::IntegerVariable>(*blink, "Drawable").setEnvelope(curve);
    Ref<SG::Group> node(new SG::Group);
    node->addController(blink);

    // The times lie on both sides of each step: 1.99 still has the old value and 2 already the new
    // one. At 10 s, past the last key, the last value holds.
    const struct {
        float t;
        bool drawable;
    } kTimes[] = {{0, true}, {1.99f, true}, {2, false}, {2.99f, false}, {3, true}, {10, true}};
    // One node goes through all the times, so the controller must also switch it back on at 3 s
    // after switching it off at 2 s.
    for (const auto& step : kTimes) {
        node->updateTree(step.t);
        EXPECT_EQ(step.drawable, node->isDrawable()) << "t = " << step.t;
    }
}

TEST_F(SGTest, AnAnimatedAttenuationReachesThePointLightAtTheTime)
{
    Ref<SG::Controller> pulse = makeController("PointLightController");
    variable<Core::Vector3Variable>(*pulse, "Attenuation")
        .setEnvelope(SGFixtures::ramp({1, 0, 0}, {1, 1, 0.5f}));
    Ref<SG::PointLight> light(new SG::PointLight);
    light->addController(pulse);
    light->updateTree(0.5f);
    float constant, linear, quadratic;
    light->getAttenuation(constant, linear, quadratic);
    // At 0.5 s the values are halfway along the ramp: linear from 0 to 1 gives 0.5 and quadratic
    // from 0 to 0.5 gives 0.25, while the constant part stays 1. They are interpolated, hence the
    // float comparison with a tolerance.
    EXPECT_FLOAT_EQ(1, constant);
    EXPECT_FLOAT_EQ(0.5f, linear);
    EXPECT_FLOAT_EQ(0.25f, quadratic);
    // The bounds keep the fixed light reach even when the attenuation changes.
    EXPECT_EQ(SG::kLightReach, light->getBoundingSphere().getRadius());
}

// ---- Streams that leave out or retype a parameter.

// A controller frame whose variables are replaced: `drop` keys are removed, `retype` keys
// get a float variable of value 0.75 instead.
Ref<SG::Controller> reread(Ref<SG::Controller> written, const std::vector<const char*>& drop,
                           const std::vector<const char*>& retype)
{
    // Changes the passed controller itself, as the Ref shares the object. Callers hand in a fresh
    // one from configured().
    for (const char* key : drop)
        written->removeVariable(written->findVariable(key));
    for (const char* key : retype) {
        // The old variable goes first, so the key is free and a later lookup by key finds the
        // float.
        written->removeVariable(written->findVariable(key));
        Ref<Core::FloatVariable> other(new Core::FloatVariable);
        other->setValue(0.75f);
        written->addVariable(key, other, "retyped");
    }
    // The changed controller is written and read again, so the tests see how a controller behaves
    // after meeting such a stream and not just after an edit in memory.
    return SGFixtures::readFrame<SG::Controller>(SGFixtures::frameOf(written));
}

TEST_F(SGTest, AColourTheStreamLeavesOutTurnsBlack)
{
    Ref<SG::Controller> read = reread(configured("LightController"), {"Diffuse"}, {});
    Ref<SG::SpotLight> light(new SG::SpotLight);
    light->addController(read);
    light->updateTree(0);
    expectColour(kAmbient, light->getAmbient(), "ambient");
    // The missing parameter does not leave the light's own diffuse in place: the default black is
    // written, while the colours on either side arrive as configured.
    expectColour({0, 0, 0, 1}, light->getDiffuse(), "diffuse");
    expectColour(kSpecular, light->getSpecular(), "specular");
}

TEST_F(SGTest, AParameterOfAnotherKindLeavesItsValueAsItWas)
{
    Ref<SG::PointLight> light(new SG::PointLight);
    // Differs from the configured diffuse and from black, so the later check can tell an untouched
    // value from either of them.
    const Math::Vector4 own{0.3f, 0.3f, 0.3f, 1};
    light->setDiffuse(own);
    // Set apart from both the starting 1, 0, 0 and the configured attenuation, for the same
    // reason.
    light->setAttenuation(1, 0.25f, 0);
    light->addController(reread(configured("PointLightController"), {}, {"Diffuse", "Attenuation"}));
    Ref<SG::Group> node(new SG::Group);
    node->setDrawable(true);
    node->addController(reread(configured("DrawableController"), {}, {"Drawable"}));

    light->updateTree(0);
    node->updateTree(0);
    expectColour(kAmbient, light->getAmbient(), "ambient");
    expectColour(own, light->getDiffuse(), "diffuse"); // neither the ambient value nor black
    expectColour(kSpecular, light->getSpecular(), "specular");
    float constant, linear, quadratic;
    light->getAttenuation(constant, linear, quadratic);
    expectVector({1, 0.25f, 0}, {constant, linear, quadratic}, "attenuation");
    // Cut down to an integer, 0.75 would be 0 and would switch the node off. Staying true shows
    // that no such value was written.
    EXPECT_TRUE(node->isDrawable());
}

} // namespace
