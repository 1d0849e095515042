// Particle content a demo maker writes often, as a show plays it: each scene is written and
// read back (so its frame cost passes the budget where the show loads it), its systems
// are stepped for two seconds so that they hold what they will, and its frame is then
// drawn without a cut. A scene drawn by several scene effects loads as their track and is
// drawn by each of them.
#include "SG/support/FrameRenderer.h"
#include "SG/support/PPLPrograms.h"
#include "SG/support/ParticleContentScenes.h"
#include "SG/support/SceneGLTest.h"
#include "SG/support/StreamFixtures.h"

#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Sequence.h"
#include "EFX/track/TrackBudget.h"
#include "SG/scene/CameraCollector.h"
#include "SG/scene/SceneLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Core::Ref;

using ParticleContent::Content;

class ParticleContentRow : public SceneGLTest, public testing::WithParamInterface<Content> {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        EFX::registerClasses();
        renderer().applyDefaultStates();
        programs = std::make_unique<SGFixtures::PPLPrograms>(renderer());
        ParticleContent::addMeshes();
    }
    void TearDown() override
    {
        programs.reset();
        renderer().resetStateMask();
        SG::SceneLibrary::destroyInstance();
        SG::MeshLibrary::destroyInstance();
        SceneGLTest::TearDown();
    }

    // Two seconds of updates at 30 a second, stepped by a renderer of that frame time.
    static void stepTwoSeconds(SG::Scene& scene)
    {
        Rend::Renderer* const drawing = Rend::currentRenderer;
        {
            SGFixtures::FrameRenderer stepper(1.0 / 30);
            Rend::currentRenderer = &stepper;
            for (int frame = 1; frame <= 60; ++frame)
                scene.update(float(frame) / 30);
        }
        Rend::currentRenderer = drawing;
    }

    std::unique_ptr<SGFixtures::PPLPrograms> programs;
};

TEST_P(ParticleContentRow, LoadsAndItsFrameIsDrawnWithoutACut)
{
    const Content& content = GetParam();
    Ref<SG::Scene> scene;
    ASSERT_NO_THROW(scene = SGFixtures::readFrame<SG::Scene>(SGFixtures::frameOf(content.make())));
    stepTwoSeconds(*scene);

    renderer().resetStatistics();
    if (content.effects == 0) {
        SG::CameraCollector collector(Math::Vector3{0, 1, 8});
        scene->render(&collector, &renderer(), false);
    } else {
        SG::SceneLibrary::instance().add(scene);
        Ref<EFX::Sequence> track = SGFixtures::namedNode<EFX::Sequence>("track");
        track->setTimeInterval(EFX::TimeInterval(0, 10));
        std::vector<Ref<EFX::SceneEffect>> effects;
        for (int i = 0; i < content.effects; ++i) {
            Ref<EFX::SceneEffect> effect = SGFixtures::namedNode<EFX::SceneEffect>("view " + std::to_string(i));
            effect->setTimeInterval(EFX::TimeInterval(0, 10));
            Core::refCast<Core::StringVariable>(effect->findVariable("Scene"))->setValue(scene->getName());
            track->addChild(effect);
            effects.push_back(effect);
        }
        ASSERT_NO_THROW(EFX::TrackBudget::initWithinMemory(*track));
        ASSERT_NO_THROW(EFX::TrackBudget::check(*track));
        for (const Ref<EFX::SceneEffect>& effect : effects)
            effect->render(&renderer(), 2);
    }
    EXPECT_FALSE(renderer().isFrameCut());
    EXPECT_GT(renderer().getStatistics().particles, 0);
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ParticleContentRow, testing::ValuesIn(ParticleContent::kContent),
                         [](const testing::TestParamInfo<Content>& info) { return std::string(info.param.name); });

} // namespace
