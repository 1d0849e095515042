// What a particle system can really hold and bring to life in one update, from its
// emitters' settings: rate × (hold + step) + 1 and a step's worth, the stored credit once,
// the particle budget where nothing frees a record. And hostile particle scenes that hold
// the whole budget, refused when read with their count.
#include "SG/support/AnimationBudgetScenes.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/StreamFixtures.h"

#include "Core/budget/FrameBudget.h"
#include "Core/variables/FloatVariable.h"
#include "Math/Envelope.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/ParticleReach.h"
#include "SG/particles/ParticleSceneCost.h"
#include "SG/particles/emitters/BubbleEmitter.h"
#include "SG/particles/emitters/NewtonEmitter.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/operators/RadialForce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

namespace {

using Core::Ref;

// Held as doubles because the reach and the frame costs are doubles, so the tests can compare
// whole counts exactly.
constexpr double kPool = double(SG::ParticleBudget::kParticles);
constexpr double kSpawnCap = double(SG::Particles::kMaxSpawnPerFrame);

// 100 a second, each living 1.5 s by its time left (no life decay), recycled.
template <class Emitter = SG::SphereEmitter>
Ref<Emitter> hundred()
{
    // The emitter class is a parameter so that bubble and Newton emitters can be given the very
    // same settings; differences in their rows then come from the class alone.
    Ref<Emitter> emitter(new Emitter);
    SGFixtures::setSteady(*emitter, 100, 1.5f, SG::ParticleEmitterProps::kRecycle);
    return emitter;
}

Ref<SG::Particles> systemOf(std::initializer_list<Ref<SG::ParticleEmitter>> emitters)
{
    Ref<SG::Particles> system(new SG::Particles);
    for (const Ref<SG::ParticleEmitter>& emitter : emitters)
        system->addEmitter(emitter);
    return system;
}

// An emitter controller whose "Spawn Rate" is `rate`, driven by `envelope` when given.
Ref<SG::ParticleEmitterController> rateController(float rate, const Ref<Math::Envelope>& envelope = nullptr)
{
    // The variable takes the fixed rate first. Without an envelope that value stands; with one,
    // the envelope drives the variable.
    Ref<SG::ParticleEmitterController> controller(new SG::ParticleEmitterController);
    const auto variable = Core::refCast<Core::FloatVariable>(controller->findVariable("Spawn Rate"));
    variable->setValue(rate);
    if (envelope)
        variable->setEnvelope(envelope);
    return controller;
}

// `make` is a function, so a system is built when its test runs and not while the table is
// initialised. `held` is the most particles alive at once, `born` the most spawned in one update.
struct Hold {
    const char* name;
    std::function<Ref<SG::Particles>()> make;
    double held, born;
};

// 100 a second for 1.5 s and a quarter-second step: 176 held, 26 brought to life.
const Hold kHolds[] = {
    {"SteadyStream", [] { return systemOf({hundred()}); }, 176, 26},
    {"LifeEndsFirstAtItsLargestDraw",
     [] {
         // Life can be drawn up to 1 + 0.5 = 1.5 and decays by 1 a second, so it ends after 1.5 s,
         // before the 10 s of time left. The shorter hold counts: 100 × (1.5 + 0.25) + 1 = 176.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().timeLeft = {10, 0};
         emitter->getProps().life = {1, -0.5f}; // drawn up to 1.5
         emitter->getProps().lifeDecay = 1;
         return systemOf({emitter});
     },
     176, 26},
    {"TimeLeftAtItsLargestDraw",
     [] {
         // A negative spread widens the draw like a positive one: 1 + 0.5 gives the same 1.5 s
         // hold as the steady stream.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().timeLeft = {1, -0.5f};
         return systemOf({emitter});
     },
     176, 26},
    {"StoredCreditOnceMore",
     [] {
         // The credit adds to both counts once and the sums are rounded down: 176 + 40.5 gives
         // 216, and 26 + 40.5 gives 66.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().accumulator = 40.5f;
         return systemOf({emitter});
     },
     216, 66},
    {"TimeLeftBelowZeroHoldsAStep",
     [] {
         // A negative hold counts as zero, which leaves the step alone: 100 × 0.25 + 1 = 26.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().timeLeft = {-1, 0};
         return systemOf({emitter});
     },
     26, 26},
    {"BurstHoldsWhatOneUpdateSpawns",
     [] {
         // A million in credit would spawn far more than one update may, so both counts stop at
         // the spawn cap.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().flags |= SG::ParticleEmitterProps::kBurst;
         emitter->getProps().accumulator = 1e6f;
         return systemOf({emitter});
     },
     kSpawnCap, kSpawnCap},
    {"EndlessCreditIsReset",
     [] {
         // Infinite credit counts as none, not as the cap that the large finite credit in the row
         // before reaches.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().flags |= SG::ParticleEmitterProps::kBurst;
         emitter->getProps().accumulator = std::numeric_limits<float>::infinity();
         return systemOf({emitter});
     },
     0, 0},
    {"NaNRateAddsNoCredit",
     [] {
         // With a NaN rate even the extra 1 is dropped, so both counts are exactly 0 and no NaN
         // gets into the sums.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().spawnRate = std::nanf("");
         return systemOf({emitter});
     },
     0, 0},
    {"EmitterNamedTwiceCountsOnce",
     [] {
         // The same emitter is passed twice, unlike the next row, where two separate ones double
         // both counts.
         Ref<SG::SphereEmitter> emitter = hundred();
         return systemOf({emitter, emitter});
     },
     176, 26},
    {"TwoEmittersAddUp", [] { return systemOf({hundred(), hundred()}); }, 352, 52},
    {"BubblesHoldWhileTheirLifeLasts",
     [] {
         // Bubbles go by their life and not by the 1.5 s of time left: 100 × (2 + 0.25) + 1 = 226.
         // The next row leaves life without decay, so nothing ends a bubble and the pool is the
         // only limit.
         Ref<SG::BubbleEmitter> emitter = hundred<SG::BubbleEmitter>();
         emitter->getProps().life = {2, 0};
         emitter->getProps().lifeDecay = 1;
         return systemOf({emitter});
     },
     226, 26},
    {"BubblesOfEndlessLifeFillThePool", [] { return systemOf({hundred<SG::BubbleEmitter>()}); }, kPool, 26},
    {"NaNTimeLeftNeverFrees",
     [] {
         // A NaN never compares as run out, so no record is freed and the count goes to the whole
         // pool. The number born in one update is still 26, as it depends on the rate alone.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().timeLeft = {std::nanf(""), 0};
         return systemOf({emitter});
     },
     kPool, 26},
    {"WithoutRecyclingEveryRecordStays",
     [] {
         // Clearing the flags removes recycling, so records pile up however short their time is,
         // until the pool is full.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().flags = 0;
         return systemOf({emitter});
     },
     kPool, 26},
    {"WithoutRecyclingOrRateOnlyTheCredit",
     [] {
         // Nothing is added at a rate of zero, so the pool is not reached: the 30 stored are all
         // that can ever be spawned, without the extra 1.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->getProps().flags = 0;
         emitter->getProps().spawnRate = 0;
         emitter->getProps().accumulator = 30;
         return systemOf({emitter});
     },
     30, 30},
    {"NewtonParticlesAreNeverRecycled", [] { return systemOf({hundred<SG::NewtonEmitter>()}); }, kPool, 26},
    {"ControllerRateAboveTheStoredOne",
     [] {
         // The higher rate replaces the stored one and is not added to it: 400 × 1.75 + 1 = 701
         // held and 400 × 0.25 + 1 = 101 born.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->addController(rateController(400));
         return systemOf({emitter});
     },
     701, 101},
    {"ControllerRateBelowTheStoredOne",
     [] {
         // The stored 100 still counts when the controller's rate is lower, so the result is that
         // of the steady stream.
         Ref<SG::SphereEmitter> emitter = hundred();
         emitter->addController(rateController(10));
         return systemOf({emitter});
     },
     176, 26},
};

class ParticleHold : public testing::TestWithParam<Hold> {};

TEST_P(ParticleHold, CountsWhatTheEmittersCanReallyBringToLife)
{
    // The system is a temporary that ends with this statement, so ParticleReach has to take its
    // counts while it is constructed.
    const SG::ParticleReach reach(*GetParam().make());
    EXPECT_EQ(reach.held(), GetParam().held);
    EXPECT_EQ(reach.born(), GetParam().born);
}

// Test names may hold just letters, digits and underscores and must differ, so the names in the
// table are written without spaces.
INSTANTIATE_TEST_SUITE_P(Emitters, ParticleHold, testing::ValuesIn(kHolds),
                         [](const testing::TestParamInfo<Hold>& info) { return std::string(info.param.name); });

// A rate an envelope drives counts at what the variable reaches, never at the pool while
// that is known.
TEST(ParticleReach, AnimatedRateCountsAtItsReach)
{
    // The controller's fixed rate is 0 and the emitter's own is 100, so a result of 300 or more
    // can come only from the envelope.
    Ref<Math::Envelope> pulse(new Math::Envelope);
    pulse->insertKey(Math::Envelope::makeLinearKey(50, 0));
    pulse->insertKey(Math::Envelope::makeLinearKey(300, 4));
    Ref<SG::ParticleEmitterController> controller = rateController(0, pulse);
    Ref<SG::SphereEmitter> emitter = hundred();
    emitter->addController(controller);
    const double rate = controller->findVariable("Spawn Rate")->reach(-FLT_MAX, FLT_MAX);
    ASSERT_GE(rate, 300);
    EXPECT_EQ(SG::ParticleReach::rate(*emitter), rate);
    const SG::ParticleReach reach(*systemOf({emitter}));
    // A rate of 300 would give 300 × 1.75 + 1 = 526. The expected count is worked out from the
    // variable's own reach because that may lie above the highest key.
    EXPECT_EQ(reach.held(), std::min(kPool, std::floor(rate * 1.75 + 1)));
}

// Simulated, a system never holds more than its count, whatever the frame time: a frame
// that stalls steps a quarter second.
TEST(ParticleReach, SimulatedSystemsStayWithinWhatTheyHold)
{
    // Functions again, since simulating an emitter changes its stored credit and each frame time
    // needs a fresh one. All three have a hold of 1.5 s at most; the last also starts with a
    // credit of 70, so its count is 246.
    const std::function<Ref<SG::ParticleEmitter>()> emitters[] = {
        [] { return hundred(); },
        [] {
            Ref<SG::BubbleEmitter> bubbles = hundred<SG::BubbleEmitter>();
            bubbles->getProps().life = {1, 0.5f};
            bubbles->getProps().lifeDecay = 1;
            return bubbles;
        },
        [] {
            Ref<SG::SphereEmitter> credited = hundred();
            credited->getProps().timeLeft = {1, 0.5f};
            credited->getProps().accumulator = 70;
            return credited;
        },
    };
    for (const double frameSec : {1.0 / 60, 0.25, 10.0})
        for (size_t e = 0; e < std::size(emitters); ++e) {
            SGFixtures::FrameRenderer renderer(frameSec);
            const Ref<SG::ParticleEmitter> emitter = emitters[e]();
            const Ref<SG::Particles> system = systemOf({emitter});
            // Taken before the first update, while the stored credit is still unspent; afterwards
            // the count would be that of another state.
            const double held = SG::ParticleReach(*system).held();
            size_t most = 0;
            // At 60 frames a second, 400 frames are over six seconds, several times the longest
            // hold, so the number of live particles has levelled off by the end.
            for (int frame = 0; frame < 400; ++frame) {
                // The time passed is 0 in every frame; the steps come from the renderer's frame
                // time.
                emitter->update(0);
                system->update(0);
                most = std::max(most, system->getParticles().size());
            }
            EXPECT_LE(double(most), held) << "emitter " << e << " at frames of " << frameSec << " s";
            // The lower bound keeps the estimate useful: without it, answering with the whole pool
            // each time would pass.
            EXPECT_GT(double(most), held * 0.5) << "emitter " << e << " at frames of " << frameSec << " s";
        }
}

TEST(ParticleReach, AStalledFrameStepsAQuarterSecond)
{
    SGFixtures::FrameRenderer renderer(10);
    const Ref<SG::SphereEmitter> emitter = hundred();
    const Ref<SG::Particles> system = systemOf({emitter});
    emitter->update(0);
    system->update(0);
    // The 10 s frame is cut to 0.25 s, which spawns 100 × 0.25 = 25 and not 1000. The reach says
    // 26 for the same update, as credit left from earlier frames can complete one more.
    EXPECT_EQ(system->getParticles().size(), 25u);
}

// --- Hostile content: systems that hold the whole budget, drawn too often.

class HostileParticles : public SGTest::LibraryFixture {};

// A system named `name` of `operators` radial forces, whose emitter fills the budget.
void fullSystem(SG::Group& root, const std::string& name, int operators)
{
    // Every name starts with the system's own, so several full systems can share one root without
    // two nodes having the same name.
    auto emitter = SGFixtures::namedNode<SG::SphereEmitter>(name + " emitter");
    SGFixtures::fillThePool(*emitter);
    root.addChild(emitter);
    auto system = SGFixtures::namedNode<SG::Particles>(name);
    system->addEmitter(emitter);
    for (int i = 0; i < operators; ++i) {
        auto force = SGFixtures::namedNode<SG::RadialForce>(name + " force " + std::to_string(i));
        root.addChild(force);
        // The system refers to its operators while the root holds them as children, so each is
        // added in both places.
        system->addOperator(force);
    }
    root.addChild(system);
}

// `count` clones of the system named `target`, found once the tree is resolved.
void addClones(SG::Group& root, const std::string& target, int count)
{
    for (int i = 0; i < count; ++i) {
        auto clone = SGFixtures::namedNode<SG::Clone>("copy " + std::to_string(i));
        // A clone stores just the name, so the system has to be in the tree before the tree is
        // resolved below.
        clone->setTargetName(target);
        root.addChild(clone);
    }
    // This makes a temporary reference to a node passed by plain reference. The caller must
    // already hold a Ref to it, or the node would be destroyed when the temporary goes.
    root.resolveTree(Core::Ref<Core::Node>(&root));
}

struct Hostile {
    const char* name;
    std::function<Ref<SG::Scene>()> make;
    double updates;
};

constexpr double kSort = 20 + 2;                  // a draw's depth, sort and measure per particle
// The spawn cost of one system that brings the full cap to life in a single update.
constexpr double kBorn = kSpawnCap * SG::ParticleSceneCost::kSpawnUpdates;

const Hostile kHostile[] = {
    // The budget under three lights, each pass sorting all of it.
    {"FullBudgetUnderThreeLights",
     [] {
         // For each particle: eight operators, 1 for the system's own update, and 22 for each of
         // three light passes, 75 in all. The spawn cost is added once.
         Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
         fullSystem(*root, "sparks", 8);
         for (int i = 0; i < 3; ++i)
             root->addChild(SGFixtures::namedNode<SG::PointLight>("lamp " + std::to_string(i)));
         return AnimationBudget::sceneOf("lit flood", root, true);
     },
     kPool * (8 + 1 + 3 * kSort) + kBorn},
    {"FullBudgetWithTwoClones",
     [] {
         // The original and its two clones make three draws, so the sorting costs as much as under
         // three lights. The particles are updated once for all of them: 1 + 1 + 66 = 68 each.
         Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
         fullSystem(*root, "flood", 1);
         addClones(*root, "flood", 2);
         return AnimationBudget::sceneOf("cloned flood", root);
     },
     kPool * (1 + 1 + 3 * kSort) + kBorn},
    // A trickle that never frees a record holds the budget in the end.
    {"TrickleWithoutRecyclingAndTwoClones",
     [] {
         // No operators, so 1 + 66 = 67 for each particle. The rate of 10 gives 10 × 0.25 + 1 =
         // 3.5 born in an update, rounded down to 3, which is the factor on the spawn cost.
         Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
         auto emitter = SGFixtures::namedNode<SG::SphereEmitter>("trickle");
         SGFixtures::setSteady(*emitter, 10, 1, 0);
         root->addChild(emitter);
         auto system = SGFixtures::namedNode<SG::Particles>("kept");
         system->addEmitter(emitter);
         root->addChild(system);
         addClones(*root, "kept", 2);
         return AnimationBudget::sceneOf("kept trickle", root);
     },
     kPool * (1 + 3 * kSort) + 3 * SG::ParticleSceneCost::kSpawnUpdates},
    // Systems that could each hold the budget share it: the dearest are counted full.
    {"EightFullSystemsOfEightOperatorsUnderThreeLights",
     [] {
         // All eight systems draw on one pool, so the 75 updates per particle are counted for one
         // pool and not eight. Spawning is capped for each system separately, hence eight times
         // that cost.
         Ref<SG::Group> root = SGFixtures::namedNode<SG::Group>("root");
         for (int s = 0; s < 8; ++s)
             fullSystem(*root, "sparks " + std::to_string(s), 8);
         for (int i = 0; i < 3; ++i)
             root->addChild(SGFixtures::namedNode<SG::PointLight>("lamp " + std::to_string(i)));
         return AnimationBudget::sceneOf("lit floods", root, true);
     },
     kPool * (8 + 1 + 3 * kSort) + 8 * kBorn},
};

class HostileParticleRow : public HostileParticles, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileParticleRow, IsRefusedWhenReadWithItsCount)
{
    const Ref<SG::Scene> scene = GetParam().make();
    // The scene can be built and its cost asked for although it is over budget; the refusal comes
    // only when it is read.
    const double updates = scene->frameCost().updates;
    EXPECT_EQ(updates, GetParam().updates);
    // The whole message has to fit in here, since snprintf would cut a longer one and the
    // comparison below would then fail.
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "scene \"%s\": a frame would make %.0f element updates, over the budget of %.0f",
                  scene->getName().c_str(), updates, Core::FrameBudget::updates());
    try {
        SGFixtures::readFrame<SG::Scene>(SGFixtures::frameOf(scene));
        FAIL() << "the scene loaded";
    } catch (const std::runtime_error& e) {
        // Compares the entire text, so the scene's name, the count and the budget must all be
        // reported, not just some error thrown.
        EXPECT_EQ(e.what(), std::string(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileParticleRow, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

} // namespace
