// A track read from a container and drawn through its render walk in the shared window:
// the names its effects hold are resolved while the resource is read, only the nodes
// whose interval holds the time draw (a group's interval hides its whole subtree), and a
// later sibling draws over an earlier one.
#include "EFX/EffectGLTest.h"

#include "Core/ClassRegistry.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/ImageEffect.h"
#include "EFX/Sequence.h"
#include "EFX/Track.h"
#include "EFX/TrackFixture.h"
#include "Math/MathRegistration.h"

#include <array>
#include <ostream>
#include <vector>

namespace {

using EFXTest::near;
using EFXTest::Pixel;
using EFXTest::rgba;
using EFXTest::show;

const Pixel kBlack = rgba(0, 0, 0), kRed = rgba(255, 0, 0), kGreen = rgba(0, 255, 0);

struct FrameCase {
    const char* name;
    float timeSec;
    Pixel centre, corner; // at (320, 240) and (20, 20) of the virtual screen
};

void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

// show [0, 20]
//   backdrop [0, 10]: the whole screen in the texture "red"
//   later [5, 20]: patch [5, 20], green, the default rectangle around the centre
//   gone [30, 40]: hidden [0, 20], blue over everything
const FrameCase kFrames[] = {
    {"BackdropAlone", 2, kRed, kRed},
    {"PatchOverBackdrop", 7, kGreen, kRed},
    {"BothEndsCount", 10, kGreen, kRed},
    {"PatchAlone", 15, kGreen, kBlack},
    {"RootOutsideItsIntervalDrawsNothing", 25, kBlack, kBlack},
};

class TrackWalk : public EFXTest::EffectGLTest, public testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override
    {
        EffectGLTest::SetUp();
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        EFX::registerClasses();
    }
    void TearDown() override
    {
        Core::ClassRegistry::destroyInstance();
        EffectGLTest::TearDown();
    }

    static Core::Ref<EFX::Track> writeAndRead()
    {
        using TrackFixture::node;
        auto track = node<EFX::Track>("show", 0, 20);
        auto backdrop = node<EFX::ImageEffect>("backdrop", 0, 10);
        set<Core::StringVariable>(*backdrop, "Texture", "red");
        set<Core::IntegerVariable>(*backdrop, "Width", 640);
        set<Core::IntegerVariable>(*backdrop, "Height", 480);
        auto later = node<EFX::Sequence>("later", 5, 20);
        auto patch = node<EFX::ImageEffect>("patch", 5, 20);
        set<Core::Vector4Variable>(*patch, "Color", Math::Vector4(0, 1, 0, 1));
        later->addChild(patch);
        auto gone = node<EFX::Sequence>("gone", 30, 40);
        auto hidden = node<EFX::ImageEffect>("hidden", 0, 20);
        set<Core::Vector4Variable>(*hidden, "Color", Math::Vector4(0, 0, 1, 1));
        gone->addChild(hidden);
        track->addChild(backdrop);
        track->addChild(later);
        track->addChild(gone);
        return TrackFixture::readTrack(TrackFixture::containerBytes(track));
    }
};

TEST_P(TrackWalk, DrawsTheActiveNodesInListOrder)
{
    addImageTexture("red", 1, 1, {kRed}); // in the library before the track is read
    const Core::Ref<EFX::Track> track = writeAndRead();
    ASSERT_TRUE(track);
    const FrameCase& c = GetParam();
    track->updateTree(c.timeSec);
    track->renderTree(&renderer(), c.timeSec);
    EXPECT_TRUE(near(screenPixel(320, 240), c.centre)) << show(screenPixel(320, 240));
    EXPECT_TRUE(near(screenPixel(20, 20), c.corner)) << show(screenPixel(20, 20));
}

INSTANTIATE_TEST_SUITE_P(Frames, TrackWalk, testing::ValuesIn(kFrames), EFXTest::caseName<FrameCase>);

} // namespace
