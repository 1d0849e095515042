// What a frame of each track effect costs: every effect class of the registry, built with
// what it draws from (textures, internal textures, programs, a font, a scene), reports a
// cost that grows with its size; and the tracks that would stall a frame (hundreds of
// full-resolution diffusions, a thousand texts, thousands of deep radial blurs) fail to
// load, naming the track and the resource, while content like the sample show's loads.
#include "EFX/CostScene.h"
#include "EFX/EFXFixture.h"
#include "EFX/PostEffectFixture.h"
#include "EFX/OrdinaryTrackContent.h"
#include "EFX/TrackFixture.h"

#include "Core/Spectrum.h"
#include "Core/budget/FrameBudget.h"
#include "Core/container/Resource.h"
#include "Core/Spectrum.h"
#include "Core/stream/ClassRegistry.h"
#include "EFX/EFXRegistration.h"
#include "EFX/track/DrawModes.h"
#include "EFX/track/Effect.h"
#include "EFX/track/TrackBudget.h"
#include "Math/MathRegistration.h"
#include "Math/VectorEnvelope.h"
#include "Rend/fonts/Font.h"
#include "Rend/fonts/FontLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace PostEffectTesting;
using Core::Ref;
using TrackFixture::parameter;

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int twoPassMode()
{
    for (int mode = 0; mode < EFX::kDrawModeCount; ++mode)
        if (EFX::kDrawModes[mode].twoPass)
            return mode;
    return 0;
}

void setString(EFX::Node& effect, const char* key, const std::string& value)
{
    parameter<Core::StringVariable>(effect, key)->setValue(value);
}
void setInteger(EFX::Node& effect, const char* key, int value)
{
    parameter<Core::IntegerVariable>(effect, key)->setValue(value);
}
void setMode(EFX::Node& effect, bool twoPass)
{
    parameter<Core::EnumVariable>(effect, "DrawMode")->setValue(twoPass ? twoPassMode() : 0);
}

// How a class is given what it draws from, small or large: a larger size, or the same
// picture drawn in a two-pass mode where the class has no size of its own.
using Setup = std::function<void(EFX::Node& effect, bool large)>;

class EffectCostTest : public PostEffectTest {
protected:
    void SetUp() override
    {
        PostEffectTest::SetUp();
        if (IsSkipped())
            return;
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        EFX::registerClasses();

        const PixelAt plain = [](int x, int y) { return grey((x * 7 + y * 3) & 0xff); };
        addImage("picture", 64, 64, plain);
        addImage("small picture", 8, 8, plain);
        addInternal("target", 256, 256);
        addInternal("small target", 32, 32);
        addInternal("screen", 640, 480);
        for (const char* file : {"blur.glsl", "glow.glsl", "displacement.glsl", "dither_average.glsl", "edges.glsl",
                                 "screenmix.glsl", "tonemapping.glsl", "pixelate.glsl", "posterize.glsl"})
            addShowProgram(file);

        std::ifstream in(kFontPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << kFontPath;
        Ref<Core::Resource> resource(new Core::Resource);
        resource->setName("sans");
        resource->setData(bytes.data(), uint32_t(bytes.size()));
        Ref<Rend::Font> font(new Rend::Font);
        font->loadFromMemory(resource, 24);
        Rend::FontLibrary::instance().addFont(font);
    }

    void TearDown() override
    {
        Rend::FontLibrary::destroyInstance();
        SG::SceneLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
        PostEffectTest::TearDown();
    }

    // A fresh object of the registered class, as a container read makes it, playing over
    // [0, 10]; null when the class is not a track node.
    static Ref<EFX::Node> create(const std::string& className)
    {
        Ref<EFX::Node> node = Core::refCast<EFX::Node>(Core::ClassRegistry::instance().create(className));
        if (node)
            node->setTimeInterval(EFX::TimeInterval(0, 10));
        return node;
    }

    static Core::FrameCost costOf(EFX::Node& effect)
    {
        effect.init();
        EFX::Node::SharedCosts shared;
        return effect.frameCost(shared);
    }
};

// Each effect class and how it is set up; the registry's classes that draw nothing (groups,
// the track resource) are absent.
const std::map<std::string, Setup>& setups()
{
    static const std::map<std::string, Setup> table = {
        {"ImageEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Width", large ? 320 : 32);
         }},
        {"TextEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Font", "sans");
             setString(e, "Text", large ? "a longer line\nand another" : "ab");
         }},
        {"RenderTargetEffect", [](EFX::Node&, bool) {}},
        {"CopyTextureEffect",
         [](EFX::Node& e, bool large) { setString(e, "Destination", large ? "target" : "small target"); }},
        {"BoxBlurEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Source", "picture");
             setString(e, "Destination", "target");
             setInteger(e, "Radius", large ? 64 : 2);
         }},
        {"RadialBlurEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Source", "picture");
             setString(e, "Destination", "target");
             setInteger(e, "Radius", large ? 256 : 2);
         }},
        {"SpiralBlurEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Source", "picture");
             setString(e, "Destination", "target");
             setInteger(e, "Radius", large ? 256 : 2);
         }},
        {"BlurEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Source", "picture");
             setString(e, "Destination", "target");
             setInteger(e, "Iterations", large ? 8 : 1);
         }},
        {"GlowEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Source", "picture");
             setString(e, "Destination", "target");
             setInteger(e, "Iterations", large ? 8 : 1);
         }},
        {"DiffusionEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Resolution", large ? 64 : 8);
         }},
        {"DistortEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Rows", large ? 64 : 8);
             setInteger(e, "Cols", large ? 64 : 8);
         }},
        {"DeformerEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Rows", large ? 64 : 8);
             setInteger(e, "Cols", large ? 64 : 8);
         }},
        {"BlocksEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Rows", large ? 32 : 4);
             setInteger(e, "Cols", large ? 32 : 4);
         }},
        {"TunnelEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Rows", large ? 64 : 8);
             setInteger(e, "Cols", large ? 64 : 8);
         }},
        {"CreationRaysEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             parameter<Core::FloatVariable>(e, "Frequency")->setValue(large ? 20.0f : 2.0f);
         }},
        {"CreationQuadsEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             parameter<Core::FloatVariable>(e, "Frequency")->setValue(large ? 20.0f : 2.0f);
         }},
        {"BitmapExplosionEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", large ? "picture" : "small picture");
             setString(e, "Particle", "picture");
         }},
        {"KnifeExplosionEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Knives", large ? 16 : 2);
         }},
        {"SplineBrushEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setString(e, "Brush", "small picture");
             parameter<Core::FloatVariable>(e, "Segments")->setValue(large ? 64.0f : 4.0f);
         }},
        {"TentacleEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Num. Joints", large ? 32 : 4);
         }},
        {"SceneEffect",
         [](EFX::Node& e, bool large) { setString(e, "Scene", large ? "large" : "small"); }},
        {"DisplacementEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setString(e, "Displacement Map", "picture");
             setMode(e, large);
         }},
        {"DitherEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setInteger(e, "Rect. Width", large ? 640 : 64);
         }},
        {"FilterEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setString(e, "Filter", "edges.glsl");
             setInteger(e, "Rect. Width", large ? 640 : 64);
         }},
        {"BlendEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Base", "picture");
             setString(e, "Decal", "picture");
             setString(e, "Blender", "screenmix.glsl");
             setMode(e, large);
         }},
        {"NoiseEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Noise", "picture");
             setMode(e, large);
         }},
        {"DissolveEffect",
         [](EFX::Node& e, bool) {
             setString(e, "Texture", "picture");
             setString(e, "Pattern", "picture");
         }},
        {"TonemappingEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setMode(e, large);
         }},
        {"PixelateEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setMode(e, large);
         }},
        {"PosterizeEffect",
         [](EFX::Node& e, bool large) {
             setString(e, "Texture", "picture");
             setMode(e, large);
         }},
    };
    return table;
}

// Classes with nothing to size: the same cost either way.
bool hasNoSize(const std::string& className)
{
    return className == "RenderTargetEffect" || className == "DissolveEffect";
}

// Every part at least the other's, one of them above it.
bool grows(const Core::FrameCost& small, const Core::FrameCost& large)
{
    const double s[] = {small.triangles, small.draws, small.vertices, small.updates, small.bytes, small.fill};
    const double l[] = {large.triangles, large.draws, large.vertices, large.updates, large.bytes, large.fill};
    bool above = false;
    for (int i = 0; i < 6; ++i) {
        if (l[i] < s[i])
            return false;
        above = above || l[i] > s[i];
    }
    return above;
}

bool isZero(const Core::FrameCost& c)
{
    return c.triangles == 0 && c.draws == 0 && c.vertices == 0 && c.updates == 0 && c.bytes == 0 && c.fill == 0;
}

// Every registered class that draws (an EFX::Effect) has a row, reports a cost once it has
// what it draws from, and more of it when larger; and nothing before it has anything.
TEST_F(EffectCostTest, EveryEffectClassReportsACostThatGrowsWithItsSize)
{
    CostScene::add("small", CostScene::triangles(10));
    CostScene::add("large", CostScene::triangles(1000));
    int effects = 0;
    for (const std::string& className : EFX::classNames()) {
        SCOPED_TRACE(className);
        const Ref<EFX::Node> probe = create(className);
        if (!dynamic_cast<EFX::Effect*>(probe.get()))
            continue; // a group, the track, the track's resource
        ++effects;
        const auto row = setups().find(className);
        ASSERT_NE(row, setups().end()) << "no cost row for this effect class";

        const Ref<EFX::Node> small = create(className), large = create(className);
        row->second(*small, false);
        row->second(*large, true);
        const Core::FrameCost smallCost = costOf(*small), largeCost = costOf(*large);
        EXPECT_FALSE(isZero(smallCost));
        if (hasNoSize(className))
            EXPECT_EQ(largeCost.fill, smallCost.fill);
        else
            EXPECT_TRUE(grows(smallCost, largeCost))
                << "fill " << smallCost.fill << " -> " << largeCost.fill << ", triangles " << smallCost.triangles
                << " -> " << largeCost.triangles << ", updates " << smallCost.updates << " -> " << largeCost.updates;
    }
    EXPECT_EQ(size_t(effects), setups().size()) << "a row for a class the registry lacks";
}

// A parameter that an envelope or a function animates counts at what it reaches while the
// effect is active, and at most at the effect's bound: a radius that a curve takes from 1 to 2
// is two passes, one a function drives to 10^12 the bound's 31 (2^30); a text scale pulsing
// to 1.3 covers 1.69 times the steady text, one growing without end the draw-time bound.
TEST_F(EffectCostTest, AnimatedSizesCountAtWhatTheyReach)
{
    const Ref<EFX::Node> steady = create("RadialBlurEffect"), curved = create("RadialBlurEffect"),
                         driven = create("RadialBlurEffect");
    for (const Ref<EFX::Node>& blur : {steady, curved, driven})
        setups().at("RadialBlurEffect")(*blur, true);
    parameter<Core::IntegerVariable>(*curved, "Radius")->setEnvelope(TrackFixture::linearEnvelope(0, 1, 10, 2));
    parameter<Core::IntegerVariable>(*driven, "Radius")->setFunction(TrackFixture::sine(1, 0, 1e12f));
    const double views = 256.0 * 256.0 / (640.0 * 480.0);
    EXPECT_DOUBLE_EQ(costOf(*steady).fill, 9 * 2 * views); // passes 1 .. 256, each drawn and copied
    EXPECT_DOUBLE_EQ(costOf(*curved).fill, 2 * 2 * views); // 1, 2
    EXPECT_DOUBLE_EQ(costOf(*driven).fill, 31 * 2 * views); // 1 .. 2^30

    const Ref<EFX::Node> text = create("TextEffect");
    setups().at("TextEffect")(*text, true);
    const double steadyFill = costOf(*text).fill;
    EXPECT_LT(steadyFill, 1);
    const Ref<Core::Vector2Variable> scale = parameter<Core::Vector2Variable>(*text, "Scale");
    scale->setFunction(0, TrackFixture::sine(1, 0, 0.3f));
    scale->setFunction(1, TrackFixture::sine(1, 0, 0.3f));
    EXPECT_NEAR(costOf(*text).fill, steadyFill * 1.3 * 1.3, 1e-3 * steadyFill);
    scale->setFunction(1, TrackFixture::expression("1 / (time - 5)"));
    EXPECT_EQ(costOf(*text).fill, EFX::TextEffect::kMaxFillViews); // the draw-time bound
}

// Read back through the track resource, which checks the worst frame: what it throws.
std::string loadError(const Ref<EFX::Track>& track)
{
    try {
        TrackFixture::readTrack(TrackFixture::containerBytes(track));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

struct HostileCase {
    const char* name;
    const char* className;
    int count;
    std::function<void(EFX::Node&)> setup;
    const char* resource; // the budget's wording of what is over
};

class HostileTracks : public EffectCostTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTracks, FailToLoadNamingTheTrackAndTheResource)
{
    const HostileCase& c = GetParam();
    const std::string error = loadError(TrackFixture::trackOf(c.className, c.count, c.setup));
    EXPECT_EQ(error.rfind("resource \"track.efx\": track \"show\": a frame would ", 0), 0u) << error;
    EXPECT_NE(error.find(c.resource), std::string::npos) << error;
    EXPECT_NE(error.find("over the budget of"), std::string::npos) << error;
}

const HostileCase kHostile[] = {
    {"FiveHundredFullResolutionDiffusions", "DiffusionEffect", 500,
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setInteger(e, "Resolution", 256);
     },
     "triangles"},
    {"AThousandTexts", "TextEffect", 1000,
     [](EFX::Node& e) {
         setString(e, "Font", "sans");
         setString(e, "Text", std::string(400, 'M'));
     },
     "draw calls"},
    {"TwoThousandRadialBlursOfRadius256", "RadialBlurEffect", 2000,
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "screen");
         setInteger(e, "Radius", 256);
     },
     "views of the screen"},
    // A function that drives a size to huge values counts at the effect's bound.
    {"SevenHundredRadialBlursWhoseRadiusAFunctionDrivesHuge", "RadialBlurEffect", 700,
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "screen");
         setInteger(e, "Radius", 1);
         parameter<Core::IntegerVariable>(e, "Radius")->setFunction(TrackFixture::sine(0.5f, 0, 1e12f));
     },
     "views of the screen"},
};
INSTANTIATE_TEST_SUITE_P(Rows, HostileTracks, ::testing::ValuesIn(kHostile), ::caseName<HostileCase>);

// What a demo maker often writes (OrdinaryTrackContent.h): each loads, its animated sizes
// counted at what they reach, and its frame where they peak, with the music at its bound in
// every band, is drawn whole.
class OrdinaryTracks : public EffectCostTest, public ::testing::WithParamInterface<TrackContent::Row> {
protected:
    void TearDown() override
    {
        std::fill_n(Core::musicGetSpectrum(), Core::spectrumSize, 0.0f);
        EffectCostTest::TearDown();
    }
};

TEST_P(OrdinaryTracks, LoadsAndItsPeakFrameIsDrawnWithoutACut)
{
    const TrackContent::Row& row = GetParam();
    addInternal("512 target", 512, 512);
    Ref<EFX::Track> track;
    ASSERT_NO_THROW(track = TrackFixture::readTrack(TrackFixture::containerBytes(
                        TrackFixture::trackOf(row.className, row.count, row.setup))));
    const Core::FrameCost worst = EFX::TrackBudget::worstFrame(*track);
    std::printf("%-40s fill %6.2f views (%5.2f %%)\n", row.name, worst.fill, 100 * worst.fill / Core::FrameBudget::fill());

    std::fill_n(Core::musicGetSpectrum(), Core::spectrumSize, Core::spectrumBound);
    renderer().resetStatistics();
    track->updateTree(row.peakSec);
    track->renderTree(&renderer(), row.peakSec);
    EXPECT_FALSE(renderer().isFrameCut());
    EXPECT_GT(renderer().getFrameTally().draws, 0) << "the frame draws nothing: it proves nothing";
    // The tally adds the same views in another order: it may pass the estimate by rounding.
    EXPECT_LE(renderer().getFrameTally().fill, worst.fill * (1 + 1e-9));
    EXPECT_EQ(glError(), 0u);
    renderer().resetStatistics();
}
INSTANTIATE_TEST_SUITE_P(Rows, OrdinaryTracks, ::testing::ValuesIn(TrackContent::kRows), ::caseName<TrackContent::Row>);

// Eight box blurs whose radius is 100 times a band: at the spectrum's bound (a radius of
// 200, 8 doublings) or a loud music's peak (90, 7) their frame passes the fill budget; at a
// quiet or silent music's peak it is far inside. A read with no music measured counts the
// bound, as every reader but the player does.
struct SpectrumReachCase {
    const char* name;
    float peak; // the band's measured peak; negative: no music measured
    bool refused;
};

class SpectrumDrivenBlurs : public EffectCostTest, public ::testing::WithParamInterface<SpectrumReachCase> {
protected:
    void TearDown() override
    {
        Core::clearSpectrumReach();
        EffectCostTest::TearDown();
    }
};

TEST_P(SpectrumDrivenBlurs, CountAtWhatTheBandReaches)
{
    const SpectrumReachCase& c = GetParam();
    constexpr int kBand = 12;
    if (c.peak >= 0) {
        float peaks[kBand + 1] = {};
        peaks[kBand] = c.peak;
        Core::setSpectrumReach(peaks, kBand + 1);
    }
    const std::string error = loadError(TrackFixture::trackOf("BoxBlurEffect", 8, [](EFX::Node& e) {
        setString(e, "Source", "picture");
        setString(e, "Destination", "screen");
        setInteger(e, "Radius", 0);
        parameter<Core::IntegerVariable>(e, "Radius")->setFunction(TrackContent::spectrumBand(kBand, 100));
    }));
    if (c.refused)
        EXPECT_NE(error.find("views of the screen, over the budget of"), std::string::npos) << error;
    else
        EXPECT_EQ(error, "");
}

const SpectrumReachCase kSpectrumReaches[] = {
    {"NoMusicMeasured", -1, true},
    {"LoudMusic", 0.9f, true},
    {"QuietMusic", 0.01f, false},
    {"SilentMusic", 0, false},
};
INSTANTIATE_TEST_SUITE_P(Music, SpectrumDrivenBlurs, ::testing::ValuesIn(kSpectrumReaches),
                         ::caseName<SpectrumReachCase>);

// Ordinary content: one effect of every class, each at the larger of its table's sizes, all
// active at once, loads (the sample show's own track is checked against a tenth of the
// budget where the show is written and played).
TEST_F(EffectCostTest, OneOfEveryEffectAtOnceLoads)
{
    CostScene::add("large", CostScene::triangles(1000));
    Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("show", 0, 10);
    for (const auto& [className, setup] : setups()) {
        Ref<EFX::Node> effect = create(className);
        effect->setName(className);
        setup(*effect, true);
        track->addChild(effect);
    }
    EXPECT_EQ(loadError(track), "");
}

} // namespace
