// The per-pixel-lit scene as "scenes.sg" holds it: the scene's stream form under its own
// class name, with lights and the light and drawable controllers inside.
#include "SG/support/SGFixture.h"

#include "Core/variables/VectorVariable.h"
#include "SG/core/DrawableController.h"
#include "SG/core/Group.h"
#include "SG/light/LightController.h"
#include "SG/light/PointLight.h"
#include "SG/light/PointLightController.h"
#include "SG/light/SpotLight.h"
#include "SG/scene/ScenePPL.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

Core::Ref<SG::Scene> controlledScene()
{
    Core::Ref<SG::Group> root(new SG::Group);
    root->setName("root");
    Core::Ref<SG::PointLight> point(new SG::PointLight);
    point->setName("point");
    Core::Ref<SG::Controller> pulse(new SG::PointLightController);
    Core::refCast<Core::Vector3Variable>(pulse->findVariable("Attenuation"))
        ->setEnvelope(SGFixtures::ramp({1, 0.5f, 0}, {1, 0.25f, 0}));
    point->addController(pulse);
    root->addChild(point);
    Core::Ref<SG::SpotLight> spot(new SG::SpotLight);
    spot->setName("spot");
    spot->addController(Core::Ref<SG::Controller>(new SG::LightController));
    spot->addController(Core::Ref<SG::Controller>(new SG::DrawableController));
    root->addChild(spot);
    Core::Ref<SG::Scene> scene(new SG::ScenePPL);
    scene->setName("lit");
    scene->setRoot(root);
    return scene;
}

TEST_F(SGTest, AScenePPLStreamsAsASceneUnderItsOwnNameAndReadsBackTheSame)
{
    const std::string bytes = SGFixtures::frameOf(controlledScene());
    EXPECT_EQ(0u, bytes.find(std::string("ScenePPL\0", 9)));
    const Core::Ref<SG::Scene> back = SGFixtures::readFrame<SG::Scene>(bytes);
    ASSERT_TRUE(dynamic_cast<SG::ScenePPL*>(back.get()));
    EXPECT_EQ(bytes, SGFixtures::frameOf(back));

    // Its update runs the controllers: the point light's attenuation at the time, the
    // spot's colours black and the spot hidden (both streams left their defaults).
    back->update(1);
    auto point = Core::refCast<SG::PointLight>(back->getRoot()->findNode("point"));
    auto spot = Core::refCast<SG::SpotLight>(back->getRoot()->findNode("spot"));
    ASSERT_TRUE(point && spot);
    float constant, linear, quadratic;
    point->getAttenuation(constant, linear, quadratic);
    EXPECT_FLOAT_EQ(0.25f, linear);
    EXPECT_EQ(0.0f, spot->getDiffuse().x);
    EXPECT_FALSE(spot->isDrawable());
}

TEST_F(SGTest, AScenePPLStreamCutShortIsTheScenesError)
{
    const std::string bytes = SGFixtures::frameOf(controlledScene());
    for (size_t keep : {size_t(9), size_t(20), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        EXPECT_THROW(SGFixtures::readFrame<SG::Scene>(bytes.substr(0, keep)), std::runtime_error);
    }
}

} // namespace
