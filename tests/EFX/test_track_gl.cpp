// A track read from a container and drawn through its render walk in the shared window:
// the names its effects hold are resolved while the resource is read (also a font that
// the same container carries), only the nodes whose interval holds the time draw (a
// group's interval hides its whole subtree), and a later sibling draws over an earlier one.
#include "EFX/EffectGLTest.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/track/Sequence.h"
#include "EFX/image/TextEffect.h"
#include "EFX/track/Track.h"
#include "EFX/TrackFixture.h"
#include "Math/MathRegistration.h"
#include "Rend/fonts/FontResource.h"
#include "Rend/RendRegistration.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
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

class TrackGLTest : public EFXTest::EffectGLTest {
protected:
    void SetUp() override
    {
        EffectGLTest::SetUp();
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        EFX::registerClasses();
        Rend::registerClasses();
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

class TrackWalk : public TrackGLTest, public testing::WithParamInterface<FrameCase> {};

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

// Pixels brighter than mid-grey anywhere in the window.
int brightPixels()
{
    std::vector<Pixel> pixels(640 * 480);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return int(std::count_if(pixels.begin(), pixels.end(), [](const Pixel& p) { return p[0] > 128; }));
}

TEST_F(TrackGLTest, TextPrintsInAFontOfTheSameContainer)
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string fontBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(fontBytes.empty());

    Core::Ref<Core::PPCFormat> written(new Core::PPCFormat);
    Core::Ref<Rend::FontResource> font(new Rend::FontResource);
    font->setName("sans");
    font->setData(fontBytes.data(), uint32_t(fontBytes.size()));
    Core::refCast<Core::IntegerProperty>(font->findProperty("Height"))->setValue(32);
    auto track = TrackFixture::node<EFX::Track>("show", 0, 10);
    for (const char* name : {"sans", "serif"}) { // the container holds no "serif"
        auto text = TrackFixture::node<EFX::TextEffect>(name, 0, 10);
        set<Core::StringVariable>(*text, "Font", name);
        set<Core::StringVariable>(*text, "Text", "Hello");
        track->addChild(text);
    }
    written->add(Core::Ref<Core::Resource>(new EFX::TrackResource(track))); // stored after the font all the same
    written->add(Core::Ref<Core::Resource>(font));
    std::stringstream bytes;
    written->write(bytes);

    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->read(bytes);
    const auto resource = Core::refCast<EFX::TrackResource>(container->find("track.efx"));
    ASSERT_TRUE(resource && resource->getTrack());
    const Core::Node::Children& texts = resource->getTrack()->getChildren();
    ASSERT_EQ(texts.size(), 2u);
    const auto sans = Core::refCast<EFX::TextEffect>(texts[0]), serif = Core::refCast<EFX::TextEffect>(texts[1]);
    ASSERT_TRUE(sans && serif);
    EXPECT_TRUE(sans->getFont());
    EXPECT_FALSE(serif->getFont());

    serif->render(&renderer(), 1);
    EXPECT_EQ(brightPixels(), 0);
    resource->getTrack()->renderTree(&renderer(), 1);
    EXPECT_GT(brightPixels(), 50);
    EXPECT_TRUE(near(screenPixel(20, 20), kBlack));
}

} // namespace
