// What one frame of a track can cost: the sweep over its nodes' intervals (nested ones
// clipped by their ancestors), and the load that fails when the worst frame passes the
// frame budget.
#include "EFX/CostScene.h"
#include "EFX/EFXFixture.h"
#include "EFX/TrackFixture.h"

#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/scene/SceneEffect.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "EFX/track/Sequence.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackBudget.h"
#include "Math/FFTFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Core::Ref;

constexpr float kNaN = NAN;

class TrackBudgetTest : public EFXTest {
protected:
    void SetUp() override
    {
        EFXTest::SetUp();
        CostScene::add("one", CostScene::triangles(1));
        CostScene::add("ten", CostScene::triangles(10));
    }
    void TearDown() override
    {
        SG::SceneLibrary::destroyInstance();
        EFXTest::TearDown();
    }
};

// A node of a test track: under the node of index `parent` (-1: the track), a scene effect
// showing `scene`, or a group when `scene` is null.
struct Placed {
    int parent;
    float start, end;
    const char* scene;
};

Ref<EFX::Track> makeTrack(const std::vector<Placed>& placed)
{
    Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("show", 0, 100);
    std::vector<Ref<EFX::Node>> nodes;
    for (const Placed& p : placed) {
        Ref<EFX::Node> node;
        if (p.scene) {
            auto effect = TrackFixture::node<EFX::SceneEffect>("effect", p.start, p.end);
            TrackFixture::parameter<Core::StringVariable>(*effect, "Scene")->setValue(p.scene);
            node = effect;
        } else {
            node = TrackFixture::node<EFX::Sequence>("group", p.start, p.end);
        }
        (p.parent < 0 ? Ref<EFX::Node>(track) : nodes.at(size_t(p.parent)))->addChild(node);
        nodes.push_back(node);
    }
    track->initTree();
    return track;
}

struct SweepCase {
    const char* name;
    std::vector<Placed> nodes;
    double worstTriangles;
};

class TrackSweep : public TrackBudgetTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(TrackSweep, WorstFrameIsTheLargestSumAtOneInstant)
{
    EXPECT_EQ(EFX::TrackBudget::worstFrame(*makeTrack(GetParam().nodes)).triangles, GetParam().worstTriangles);
}

const SweepCase kSweeps[] = {
    {"DisjointEffectsDoNotAdd", {{-1, 0, 1, "ten"}, {-1, 2, 3, "ten"}}, 10},
    {"OverlappingEffectsAdd", {{-1, 0, 2, "ten"}, {-1, 1, 3, "one"}}, 11},
    {"EffectsMeetingAtAnEndAreBothActiveThere", {{-1, 0, 1, "ten"}, {-1, 1, 2, "one"}}, 11},
    {"EffectsSharingASceneEachCountIt", {{-1, 0, 1, "ten"}, {-1, 0, 1, "ten"}, {-1, 0, 1, "ten"}}, 30},
    {"WorstOfSeveralInstants", {{-1, 0, 4, "one"}, {-1, 1, 2, "ten"}, {-1, 3, 5, "ten"}, {-1, 3.5f, 6, "ten"}}, 21},
    // Unclipped, the child [0, 10] would meet "one" at [5, 6].
    {"ParentClipsItsChild", {{-1, 0, 1, nullptr}, {0, 0, 10, "ten"}, {-1, 5, 6, "one"}}, 10},
    {"GrandparentClipsTheGrandchild",
     {{-1, 0, 1, nullptr}, {0, 0, 10, nullptr}, {1, 0, 10, "ten"}, {-1, 5, 6, "one"}},
     10},
    {"ChildOutsideItsParentNeverRuns", {{-1, 0, 1, nullptr}, {0, 2, 3, "ten"}}, 0},
    {"EffectInsideAnEmptyGroupNeverRuns", {{-1, 1, 0, nullptr}, {0, 0, 1, "ten"}}, 0},
    {"ReversedOrNaNIntervalsNeverRun",
     {{-1, 1, 0, "ten"}, {-1, kNaN, 1, "ten"}, {-1, 0, kNaN, "ten"}, {-1, 0, 0, "one"}},
     1},
    {"UnknownSceneCostsNothing", {{-1, 0, 1, "none such"}}, 0},
};
INSTANTIATE_TEST_SUITE_P(Intervals, TrackSweep, ::testing::ValuesIn(kSweeps), caseName<SweepCase>);

// The updates of one evaluation of the parameters of `effects` scene effects that show
// nothing, running together in the track, and of the track's own.
double parameterUpdates(int effects)
{
    return EFX::TrackBudget::worstFrame(*makeTrack(std::vector<Placed>(size_t(effects), {-1, 0, 1, "none such"}))).updates;
}

// Each part of the cost peaks on its own: the triangles of one effect and the updates of
// another that never runs with it; each effect also counts one draw of its own set-up.
TEST_F(TrackBudgetTest, EachPartPeaksAtItsOwnInstant)
{
    Core::FrameCost busy;
    busy.updates = 7;
    CostScene::add("busy", busy);
    const Core::FrameCost worst =
        EFX::TrackBudget::worstFrame(*makeTrack({{-1, 0, 1, "ten"}, {-1, 2, 3, "busy"}, {-1, 2, 3, "busy"}}));
    EXPECT_EQ(worst.triangles, 10);
    EXPECT_EQ(worst.updates, 14 + parameterUpdates(2)) << "and the parameters of the two and the track";
    EXPECT_EQ(worst.draws, 2);
    EXPECT_EQ(worst.vertices, 0);
    EXPECT_EQ(worst.bytes, 0);
}

// A scene's memory is held once, however many effects show it and however their
// intervals lie; the work of drawing it is each effect's.
struct HeldCase {
    const char* name;
    std::vector<Placed> nodes;
    double worstBytes, worstTriangles;
};

class HeldMemory : public TrackBudgetTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    void SetUp() override
    {
        TrackBudgetTest::SetUp();
        Core::FrameCost held;
        held.bytes = 1000;
        held.triangles = 1;
        CostScene::add("held", held);
        CostScene::add("other", held);
    }
};

TEST_P(HeldMemory, SceneMemoryCountsOnceWhileAnyEffectShowsIt)
{
    const Core::FrameCost worst = EFX::TrackBudget::worstFrame(*makeTrack(GetParam().nodes));
    EXPECT_EQ(worst.bytes, GetParam().worstBytes);
    EXPECT_EQ(worst.triangles, GetParam().worstTriangles);
}

const HeldCase kHeld[] = {
    {"ThreeEffectsAtOnce", {{-1, 0, 1, "held"}, {-1, 0, 1, "held"}, {-1, 0, 1, "held"}}, 1000, 3},
    {"OverlappingEffects", {{-1, 0, 2, "held"}, {-1, 1, 3, "held"}}, 1000, 2},
    {"EffectsMeetingAtAnEnd", {{-1, 0, 1, "held"}, {-1, 1, 2, "held"}, {-1, 2, 3, "held"}}, 1000, 2},
    {"DisjointEffects", {{-1, 0, 1, "held"}, {-1, 2, 3, "held"}}, 1000, 1},
    {"TwoScenesEachOnce", {{-1, 0, 1, "held"}, {-1, 0, 1, "other"}, {-1, 0, 1, "held"}}, 2000, 3},
    {"NestedEffectsOfOneScene", {{-1, 0, 5, nullptr}, {0, 0, 5, "held"}, {-1, 1, 2, "held"}}, 1000, 2},
};
INSTANTIATE_TEST_SUITE_P(Scenes, HeldMemory, ::testing::ValuesIn(kHeld), caseName<HeldCase>);

// The budget's message for the track "show", from the budget's own figures.
std::string trackOver(const char* verb, double value, const char* noun, double limit)
{
    char message[160];
    std::snprintf(message, sizeof message, "track \"show\": a frame would %s %.0f %s, over the budget of %.0f",
                  verb, value, noun, limit);
    return message;
}

struct LoadCase {
    const char* name;
    std::vector<Placed> nodes;
    std::string error; // empty: the track loads
};

class TrackBudgetLoad : public TrackBudgetTest, public ::testing::WithParamInterface<LoadCase> {
protected:
    void SetUp() override
    {
        TrackBudgetTest::SetUp();
        CostScene::add("quarter", CostScene::triangles(Core::FrameBudget::kTriangles / 4));
        // Two at once, with their parameters, make the budget exactly.
        Core::FrameCost half;
        half.updates = (Core::FrameBudget::updates() - parameterUpdates(2)) / 2;
        CostScene::add("half the updates", half);
    }
};

// Read back from a container: the track resource counts the frame once the scenes are found,
// and the container names the resource that failed.
TEST_P(TrackBudgetLoad, TrackOverTheBudgetFailsToLoad)
{
    const std::string bytes = TrackFixture::containerBytes(makeTrack(GetParam().nodes));
    if (GetParam().error.empty()) {
        EXPECT_TRUE(TrackFixture::readTrack(bytes));
        return;
    }
    try {
        TrackFixture::readTrack(bytes);
        ADD_FAILURE() << "the track loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "resource \"track.efx\": " + GetParam().error); // the container names it
    }
}

const LoadCase kLoads[] = {
    {"TrianglesAtTheBudgetLoad",
     {{-1, 0, 1, "quarter"}, {-1, 0, 1, "quarter"}, {-1, 0, 1, "quarter"}, {-1, 0, 1, "quarter"}, {-1, 1.5f, 2, "one"}},
     ""},
    {"OneTriangleOverFails",
     {{-1, 0, 1, "quarter"}, {-1, 0, 1, "quarter"}, {-1, 0, 1, "quarter"}, {-1, 0, 1, "quarter"}, {-1, 1, 2, "one"}},
     trackOver("draw", Core::FrameBudget::kTriangles + 1, "triangles", Core::FrameBudget::kTriangles)},
    {"UpdatesAtTheBudgetLoad", {{-1, 0, 1, "half the updates"}, {-1, 0, 1, "half the updates"}}, ""},
};
INSTANTIATE_TEST_SUITE_P(Budget, TrackBudgetLoad, ::testing::ValuesIn(kLoads), caseName<LoadCase>);

// Three of the halves at once: the count names their updates and their parameters'.
TEST_F(TrackBudgetLoad, UpdatesOverFail)
{
    const std::vector<Placed> three = {{-1, 0, 1, "half the updates"}, {-1, 0, 1, "half the updates"},
                                       {-1, 1, 2, "half the updates"}};
    const double updates = 3 * (Core::FrameBudget::updates() - parameterUpdates(2)) / 2 + parameterUpdates(3);
    try {
        TrackFixture::readTrack(TrackFixture::containerBytes(makeTrack(three)));
        ADD_FAILURE() << "the track loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "resource \"track.efx\": " + trackOver("make", updates, "element updates", Core::FrameBudget::updates()));
    }
}

Ref<Core::Function> longestSpectrum()
{
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    return fft;
}

// A running effect counts one evaluation of each parameter: a spectrum function of the
// longest history costs its history while the effect runs, and nothing before.
TEST_F(TrackBudgetTest, RunningEffectsCountTheirParameters)
{
    const Ref<EFX::Track> track = makeTrack({{-1, 0, 1, "ten"}, {-1, 2, 3, "ten"}});
    const double plain = EFX::TrackBudget::worstFrame(*track).updates;
    EFX::Node& late = dynamic_cast<EFX::Node&>(*track->getChildren()[1]);
    const Ref<Core::FloatVariable> offset = TrackFixture::parameter<Core::FloatVariable>(late, "Time Offset");
    const double before = offset->evaluationCost().updates;
    offset->setFunction(longestSpectrum());
    const Core::FrameCost worst = EFX::TrackBudget::worstFrame(*track);
    EXPECT_EQ(worst.updates - plain, offset->evaluationCost().updates - before);
    EXPECT_GT(worst.updates - plain, 4096);
    EXPECT_EQ(worst.bytes, Math::FFTFunction::maxHistoryLength * sizeof(float));
}

// 20,000 effects outside the track's time never run, so the frame budget never counts them,
// but their histories would be 5 GB: the read is refused once they pass the memory budget
// (here a hundredth of it, 40 histories, so that the test holds little).
TEST_F(TrackBudgetTest, HistoriesOfEffectsThatNeverRunAreRefusedAsTheyAreRead)
{
    struct Scale {
        Scale() { Core::FrameBudget::setScale(0.01); }
        ~Scale() { Core::FrameBudget::setScale(1); }
    } scale;
    const Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("show", 0, 10);
    const Ref<Core::Function> shared = longestSpectrum(); // written once per effect
    for (int i = 0; i < 20000; ++i) {
        auto effect = TrackFixture::node<EFX::SceneEffect>("never", 20, 30);
        TrackFixture::parameter<Core::FloatVariable>(*effect, "Time Offset")->setFunction(shared);
        track->addChild(effect);
    }
    try {
        TrackFixture::readTrack(TrackFixture::containerBytes(track));
        ADD_FAILURE() << "the track loaded";
    } catch (const std::runtime_error& e) {
        char figures[200];
        std::snprintf(figures, sizeof figures,
                      "FFTFunction: history of 65536 samples: 262144 bytes more would make the show hold %.0f bytes, "
                      "over the budget of %.0f",
                      41 * 262144.0, Core::MemoryBudget::bytes());
        EXPECT_EQ(std::string(e.what()), std::string("resource \"track.efx\": ") + figures);
    }
}

// A deformer effect plans its offsets when it is read (32 MB at its limit), whether or not
// it runs: at a tenth of the budget, 107 MB, the fourth such plan is refused before it is taken.
TEST_F(TrackBudgetTest, DeformerPlansAreRefusedPastTheMemoryBudgetAsTheyAreRead)
{
    struct Scale {
        Scale() { Core::FrameBudget::setScale(0.1); }
        ~Scale() { Core::FrameBudget::setScale(1); }
    } scale;
    const Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("show", 0, 10);
    for (int i = 0; i < 100; ++i) {
        // Planned empty while the segments are set (setting them plans anew), then given its interval.
        auto effect = TrackFixture::node<EFX::DeformerEffect>("never", 20, 20);
        TrackFixture::parameter<Core::FloatVariable>(*effect, "Segments")->setValue(1e8f); // the most deformations
        effect->getTimeInterval().setEnd(22);
        track->addChild(effect);
    }
    try {
        TrackFixture::readTrack(TrackFixture::containerBytes(track));
        ADD_FAILURE() << "the track loaded";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("resource \"track.efx\": deformer effect 'never': a plan of 4194", 0), 0u) << message;
        char budget[80];
        std::snprintf(budget, sizeof budget, "over the budget of %.0f", Core::MemoryBudget::bytes());
        EXPECT_NE(message.find(budget), std::string::npos) << message;
    }
}

// A file may hold the track before its scenes: the track then reads without a cost, and the
// player's second init walk finds the scenes, after which the same check fails.
TEST_F(TrackBudgetTest, TrackReadBeforeItsScenesIsCountedOnceTheyAreFound)
{
    const std::vector<Placed> late = {{-1, 0, 1, "late"}, {-1, 0, 1, "late"}};
    const std::string bytes = TrackFixture::containerBytes(makeTrack(late));
    const Ref<EFX::Track> track = TrackFixture::readTrack(bytes);
    ASSERT_TRUE(track);
    CostScene::add("late", CostScene::triangles(Core::FrameBudget::kTriangles));
    track->initTree();
    try {
        EFX::TrackBudget::check(*track);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  trackOver("draw", 2 * Core::FrameBudget::kTriangles, "triangles", Core::FrameBudget::kTriangles));
    }
}

// Every effect holds its memory from init on, whether it plays then or not: effects at
// disjoint times whose grids together pass the memory budget fail to load, and the init
// walk stops at the effect that passed it. (Half a thousandth of the budgets: 536,871 bytes.)
TEST_F(TrackBudgetTest, EffectsHoldTheirMemoryTogetherFromInitOn)
{
    Ref<Img::Image2D> image(new Img::Image2D);
    image->create(4, 4, Img::RGBA);
    image->setName("stone");
    Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    Rend::TextureLibrary::instance().addTexture(texture);
    struct Scale {
        Scale() { Core::FrameBudget::setScale(0.0005); }
        ~Scale() { Core::FrameBudget::setScale(1); }
    } scale;

    Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("show", 0, 1000);
    std::vector<Ref<EFX::DiffusionEffect>> effects;
    for (int i = 0; i < 300; ++i) {
        auto effect = TrackFixture::node<EFX::DiffusionEffect>("diffusion", float(i), float(i) + 0.5f);
        TrackFixture::parameter<Core::StringVariable>(*effect, "Texture")->setValue("stone");
        TrackFixture::parameter<Core::IntegerVariable>(*effect, "Resolution")->setValue(16);
        track->addChild(effect);
        effects.push_back(effect);
    }
    const double grid = 17 * 17 * sizeof(Math::Vector2); // each effect's
    const int fitting = int(Core::FrameBudget::bytes() / grid);
    track->releaseTree(); // setting the parameters initialised each effect already
    try {
        EFX::TrackBudget::initWithinMemory(*track);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), trackOver("hold", (fitting + 1) * grid, "bytes", Core::FrameBudget::bytes()));
    }
    EXPECT_FALSE(effects[size_t(fitting)]->getGrid().empty());
    EXPECT_TRUE(effects[size_t(fitting) + 1]->getGrid().empty());
    Rend::TextureLibrary::destroyInstance();
}

} // namespace
