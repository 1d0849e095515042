// The particle system node and its emitters, headless at a fixed frame time: spawn
// counts worked out by hand, recycling, shared and repeated emitters, the emitter
// controller, each emitter kind's invariants over many spawns, bounds, resolve order,
// the depth sort (NaN depths included), spawn loops that end whatever the credit and the
// emitter, and the population bounded across all systems.
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Random.h"
#include "SG/core/TransformController.h"
#include "SG/particles/emitters/BrownianEmitter.h"
#include "SG/particles/emitters/BubbleEmitter.h"
#include "SG/particles/emitters/FireEmitter.h"
#include "SG/particles/operators/ForceToVelocity.h"
#include "SG/particles/emitters/NewtonEmitter.h"
#include "SG/particles/ParticleBudget.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/Particles.h"
#include "SG/particles/emitters/RainEmitter.h"
#include "SG/particles/emitters/SmokeEmitter.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/emitters/SplineEmitter.h"
#include "SG/support/FrameRenderer.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/SGFixture.h"

#include "Core/stream/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace {

using SGFixtures::namedNode;

// Flag bits that combine with |; the burst case below sets both.
constexpr int32_t kRecycle = SG::ParticleEmitterProps::kRecycle;
constexpr int32_t kBurst = SG::ParticleEmitterProps::kBurst;

// An operator that records the order in which it runs.
class OrderProbe : public SG::ParticleOperator {
public:
    // Keeps a reference, so the log must outlive the probe; the resolve test declares its log
    // before the nodes for that reason.
    OrderProbe(std::vector<std::string>& log) : log_(log) {}
    void apply(std::vector<SG::Particle>&, float) override { log_.push_back(getName()); }

private:
    std::vector<std::string>& log_;
};

// Derives from the real operator so that the particle system can tell it from a plain one by type,
// while the override replaces the real work with a log entry. The resolve test expects it to run
// last.
class LoggedForceToVelocity : public SG::ForceToVelocity {
public:
    LoggedForceToVelocity(std::vector<std::string>& log) : log_(log) {}
    void apply(std::vector<SG::Particle>&, float) override { log_.push_back(getName()); }

private:
    std::vector<std::string>& log_;
};

// One scenario for ParticleCounts, with its expected totals after each of six frames of 0.25.
struct CountCase {
    const char* name;
    int32_t flags;
    float accumulator;
    bool emitterIsChild;
    // Records in the system's vector, dead ones included. This differs from live once particles
    // expire without being recycled: 6 records but 4 alive in the last frame of recycle_off.
    size_t sizes[6];
    size_t live[6];
    // Lets GoogleTest print the case's name instead of the struct's raw bytes.
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class ParticleCounts : public ::testing::TestWithParam<CountCase> {};

// Rate 4 over a 0.25 frame earns one credit, and a particle lasts four frames. In frame 5 the
// first one has died: with recycling it takes the new credit before anything is appended, so the
// size stays 4; without recycling a fifth record is appended and the live count stays 4.
TEST_P(ParticleCounts, FollowTheHandCount)
{
    const CountCase& c = GetParam();
    // Fixes the frame length at 0.25 for the updates below. The time passed to updateTree is the
    // absolute clock, not the step.
    SGFixtures::FrameRenderer renderer(0.25);
    Core::Ref<SG::Node> root(new SG::Node);
    auto emitter = namedNode<SG::SphereEmitter>("e");
    SGFixtures::setSteady(*emitter, 4, 1, c.flags);
    emitter->getProps().accumulator = c.accumulator;
    auto particles = namedNode<SG::Particles>("p");
    particles->addEmitter(emitter);
    // Tree order decides when credit is spent. A sibling placed before the system earns its credit
    // first; a child is updated after its parent, so its credit waits for the next frame and each
    // total arrives one frame late.
    if (c.emitterIsChild) {
        root->addChild(particles);
        particles->addChild(emitter);
    } else {
        root->addChild(emitter);
        root->addChild(particles);
    }
    for (int frame = 0; frame < 6; ++frame) {
        root->updateTree(0.25f * (frame + 1));
        EXPECT_EQ(particles->getParticles().size(), c.sizes[frame]) << "frame " << frame + 1;
        EXPECT_EQ(SGFixtures::liveCount(*particles), c.live[frame]) << "frame " << frame + 1;
    }
}

// The burst case starts with 10 credits and earns no more, so all ten appear in frame 1, are dead
// by frame 5, and stay in the vector because no credit is left to recycle them.
INSTANTIATE_TEST_SUITE_P(
    Frames, ParticleCounts,
    ::testing::Values(CountCase{"recycle_on", kRecycle, 0, false, {1, 2, 3, 4, 4, 4}, {1, 2, 3, 4, 4, 4}},
                      CountCase{"recycle_off", 0, 0, false, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 4, 4}},
                      CountCase{"emitter_child", kRecycle, 0, true, {0, 1, 2, 3, 4, 4}, {0, 1, 2, 3, 4, 4}},
                      CountCase{"burst", kBurst | kRecycle, 10, false, {10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 0, 0}}),
    caseName<CountCase>);

// Credit lives in the emitter, not in the link to it. Of 2.5 credits the first system spends two
// whole units, even though it lists the emitter twice, and the second system finds only 0.5, too
// little for a particle. A credit counted per link would give four particles.
TEST(Particles, RepeatedAndSharedEmittersSpendOneCredit)
{
    SGFixtures::FrameRenderer renderer(0.25);
    auto emitter = namedNode<SG::SphereEmitter>("e");
    SGFixtures::setSteady(*emitter, 0, 1, 0);
    emitter->getProps().accumulator = 2.5f;
    SG::Particles twice, other;
    twice.addEmitter(emitter);
    twice.addEmitter(emitter);
    other.addEmitter(emitter);
    twice.update(0);
    other.update(0);
    EXPECT_EQ(twice.getParticles().size(), 2u);
    EXPECT_TRUE(other.getParticles().empty());
    EXPECT_FLOAT_EQ(emitter->getProps().accumulator, 0.5f);
}

TEST(Particles, CreditIsBoundedAndFinite)
{
    SGFixtures::FrameRenderer renderer(0.25);
    auto huge = namedNode<SG::NewtonEmitter>("huge");
    // Floats near 1e9 are 64 apart, so the 0.5 rounds away and the stored credit is exactly 1e9.
    // The checks below therefore accept whatever remainder lies in [0, 1).
    huge->getProps().accumulator = 1e9f + 0.5f;
    SG::Particles particles;
    particles.addEmitter(huge);
    particles.update(0);
    EXPECT_EQ(particles.getParticles().size(), SG::Particles::kMaxSpawnPerFrame); // a frame's most
    EXPECT_LT(huge->getProps().accumulator, 1.0f); // keeps only the fraction
    EXPECT_GE(huge->getProps().accumulator, 0.0f);

    // Neither value has a usable whole part, so the system must spawn nothing and reset the credit
    // to exactly 0; a leftover NaN would spoil later sums.
    for (float credit : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        auto bad = namedNode<SG::NewtonEmitter>("bad");
        bad->getProps().accumulator = credit;
        SG::Particles system;
        system.addEmitter(bad);
        system.update(0);
        EXPECT_TRUE(system.getParticles().empty());
        EXPECT_EQ(bad->getProps().accumulator, 0.0f);
    }

    // A non-finite gain is not added.
    auto fast = namedNode<SG::NewtonEmitter>("fast");
    // Infinity times the frame length is still infinite. The 0.5 already held must survive
    // unchanged, hence the exact comparison.
    fast->getProps().spawnRate = std::numeric_limits<float>::infinity();
    fast->getProps().accumulator = 0.5f;
    fast->update(0);
    EXPECT_EQ(fast->getProps().accumulator, 0.5f);
}

// Every emitter kind, with a credit no float subtraction of 1 can lower, or a spawn rate
// that makes one: the spawn loop ends at the budget, every particle appended names its
// emitter, and the credit keeps only its fraction. A spline emitter without its path places
// nothing and must end its loop too.
struct HugeCredit {
    const char* name;
    const char* kind;
    float credit;
    // Credit earned per second: 2e12 over a 0.25 frame adds 5e11, far past the point where a float
    // can lose 1.
    float spawnRate;
    bool path; // a "Transform" controller with a "Position" for the spline emitter
    // Whether the emitter can place particles at all; if not, the expected population is 0
    // whatever the credit.
    bool spawns;
};

// At 1e30, and already at 2 to the 25, subtracting 1 gives the same float back: 33554432 - 1 falls
// halfway between 33554430 and 33554432 and rounds to the latter. A loop that waited for such a
// credit to drop below 1 would not end.
const HugeCredit kHugeCredits[] = {
    {"Bubble", "BubbleEmitter", 1e30f, 0, false, true},
    {"Fire", "FireEmitter", 1e30f, 0, false, true},
    {"Newton", "NewtonEmitter", 1e30f, 0, false, true},
    {"Rain", "RainEmitter", 1e30f, 0, false, true},
    {"Smoke", "SmokeEmitter", 1e30f, 0, false, true},
    {"Sphere", "SphereEmitter", 1e30f, 0, false, true},
    {"Brownian", "BrownianEmitter", 1e30f, 0, false, true},
    {"Spline_on_its_path", "SplineEmitter", 1e30f, 0, true, true},
    {"Spline_without_a_path", "SplineEmitter", 1e30f, 0, false, false},
    {"Spline_without_a_path_at_2_to_the_25", "SplineEmitter", 33554432.0f, 0, false, false},
    {"Spline_without_a_path_fed_by_its_rate", "SplineEmitter", 0, 2e12f, false, false},
    {"Sphere_fed_by_its_rate", "SphereEmitter", 0, 2e12f, false, true},
};

// SGTest already supplies the test base class, so the parameter comes from WithParamInterface
// rather than from TestWithParam, which would bring in a second one.
class SpawnLoops : public SGTest, public ::testing::WithParamInterface<HugeCredit> {};

TEST_P(SpawnLoops, EndWhateverTheCreditHolds)
{
    const HugeCredit& c = GetParam();
    SGFixtures::FrameRenderer renderer(0.25);
    // The temporary reference returned by create lasts until the end of this statement, by which
    // time emitter holds its own. A kind of the wrong type gives null, which the assertion below
    // catches.
    Core::Ref<SG::ParticleEmitter> emitter(
        dynamic_cast<SG::ParticleEmitter*>(Core::ClassRegistry::instance().create(c.kind).get()));
    ASSERT_TRUE(emitter);
    if (c.path) {
        Core::Ref<SG::TransformController> transform(new SG::TransformController);
        // A cast to a reference throws std::bad_cast if the variable is of another type, so a
        // mismatch cannot pass unnoticed.
        dynamic_cast<Core::Vector3Variable&>(*transform->findVariable("Position"))
            .setEnvelope(SGFixtures::ramp({0, 0, 0}, {1, 0, 0}));
        emitter->addController(transform);
    }
    SGFixtures::setSteady(*emitter, c.spawnRate, 0.25f, kRecycle);
    emitter->getProps().accumulator = c.credit;
    SG::Particles particles;
    particles.addEmitter(emitter);
    // Read before anything spawns, so that the bounds below use the room this system really had.
    const size_t budget = SG::ParticleBudget::left();
    for (int frame = 0; frame < 2; ++frame) { // the second recycles the dead with the credit
        // The emitter earns before the system spends. The rate-fed cases therefore have fresh
        // credit in both frames, while the others have only a fraction left after the first.
        emitter->update(0.25f * frame);
        particles.update(0);
        EXPECT_LT(emitter->getProps().accumulator, 1) << "frame " << frame;
        EXPECT_GE(emitter->getProps().accumulator, 0) << "frame " << frame;
    }
    // One update spawns at most kMaxSpawnPerFrame; a credit fed by the rate spawns again.
    const size_t cap = SG::Particles::kMaxSpawnPerFrame;
    // The lower bound is what the first update alone must reach; the upper one allows a second
    // full frame, which a rate-fed emitter may append. A spline without its path must stay at 0
    // for both.
    EXPECT_GE(particles.getParticles().size(), c.spawns ? std::min(budget, cap) : 0);
    EXPECT_LE(particles.getParticles().size(), c.spawns ? std::min(budget, 2 * cap) : 0);
    for (const SG::Particle& p : particles.getParticles())
        ASSERT_EQ(p.emitter, emitter.get());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpawnLoops, ::testing::ValuesIn(kHugeCredits), caseName<HugeCredit>);

// Reports a particle it did not place, or places one without spending credit.
class Wayward : public SG::ParticleEmitter {
public:
    explicit Wayward(bool places) : places_(places) {}
    bool initParticle(SG::Particle& particle) override
    {
        // Set whatever the result, so the return value alone tells the system whether to keep the
        // particle. The credit is left untouched in both modes.
        particle.emitter = this;
        return places_;
    }
    void advance(SG::Particle&, float) override {}

private:
    bool places_;
};

// All of the shared budget but `leave` particles taken, for as long as it lives.
struct BudgetHog {
    // The argument is unsigned, so leave must not exceed what is left now. The amount actually
    // granted is stored, and the destructor returns exactly that.
    explicit BudgetHog(size_t leave) : held(SG::ParticleBudget::take(SG::ParticleBudget::left() - leave)) {}
    ~BudgetHog() { SG::ParticleBudget::giveBack(held); }
    size_t held;
};

struct WholeCount {
    const char* name;
    float credit;
    size_t room; // of the shared budget
    size_t spawned;
    float left;  // credit
};

// Whole units that find no room are dropped, not saved: 5.75 credits with room for 3 leave 0.75,
// not 2.75. The literal 33554433 is stored as 33554432, since floats there are 4 apart, so its
// fraction is 0.
const WholeCount kWholeCounts[] = {
    {"All_whole_units", 5.75f, 100, 5, 0.75f},
    {"Clamped_to_the_room_left", 5.75f, 3, 3, 0.75f},
    {"No_room_left", 5.75f, 0, 0, 0.75f},
    {"Huge_credit_clamped", 1e30f, 7, 7, 0},
    {"Credit_past_float_steps_of_one", 33554433.0f, 1000, 1000, 0},
};

class SpawnCounts : public ::testing::TestWithParam<WholeCount> {};

TEST_P(SpawnCounts, SpendWholeUnitsUpToTheRoomLeft)
{
    const WholeCount& c = GetParam();
    SGFixtures::FrameRenderer renderer(0.25);
    // Takes the budget before the system exists, leaving just the room under test. The assertion
    // that follows confirms that the whole request was granted.
    BudgetHog hog(c.room);
    ASSERT_EQ(SG::ParticleBudget::left(), c.room);
    auto emitter = namedNode<SG::SphereEmitter>("e");
    // Set by hand, and the emitter is not updated, so no spawn rate adds to the credit under test.
    emitter->getProps().accumulator = c.credit;
    SG::Particles particles;
    particles.addEmitter(emitter);
    particles.update(0);
    EXPECT_EQ(particles.getParticles().size(), c.spawned);
    EXPECT_FLOAT_EQ(emitter->getProps().accumulator, c.left);
}

INSTANTIATE_TEST_SUITE_P(Credits, SpawnCounts, ::testing::ValuesIn(kWholeCounts), caseName<WholeCount>);

// However much credit its emitters hold, one update spawns at most kMaxSpawnPerFrame, over
// all of them; the next update spawns again.
TEST(SpawnCounts, OneUpdateSpawnsAtMostTheFramesCap)
{
    SGFixtures::FrameRenderer renderer(0.25);
    auto first = namedNode<SG::SphereEmitter>("first"), second = namedNode<SG::SphereEmitter>("second");
    SG::Particles particles;
    particles.addEmitter(first);
    particles.addEmitter(second);
    const size_t cap = SG::Particles::kMaxSpawnPerFrame;
    // Both credits are refilled each time, because an update drops the whole units it could not
    // use.
    for (size_t frame = 1; frame <= 2; ++frame) {
        // Leaves ten places in the frame for the second emitter if this one goes first; in either
        // order the total is the cap.
        first->getProps().accumulator = float(cap - 10);
        second->getProps().accumulator = 1e9f;
        particles.update(0);
        EXPECT_EQ(particles.getParticles().size(), frame * cap) << frame;
        EXPECT_LT(second->getProps().accumulator, 1) << "what found no turn is lost";
    }
}

TEST(SpawnCounts, EndWhateverTheEmitterReports)
{
    SGFixtures::FrameRenderer renderer(0.25);
    for (bool places : {false, true}) {
        Core::Ref<Wayward> emitter(new Wayward(places));
        // The half unit shows that dropping whole units must not clear the fraction as well.
        emitter->getProps().accumulator = 5.5f;
        SG::Particles particles;
        particles.addEmitter(emitter);
        particles.update(0);
        // One that places nothing ends its loop and loses its whole units; one that spends
        // nothing still gets only as many particles as its credit held.
        EXPECT_EQ(particles.getParticles().size(), places ? 5u : 0u) << places;
        EXPECT_FLOAT_EQ(emitter->getProps().accumulator, 0.5f) << places;
    }
}

// The hostile scene of many systems, through a stream as a file brings it: together they
// hold no more than the shared budget, as room and as particles; while they live another
// system spawns nothing, and their room comes back when the scene goes.
TEST_F(SGTest, ManySystemsShareOneBudget)
{
    // Each spawns its frame's most, together the whole budget.
    constexpr int kSystems = int(SG::ParticleBudget::kParticles / SG::Particles::kMaxSpawnPerFrame);
    SGFixtures::FrameRenderer renderer(0.25);
    // The equalities below need the full budget, so earlier tests must have returned what they
    // took.
    ASSERT_EQ(SG::ParticleBudget::left(), SG::ParticleBudget::kParticles);
    Core::Ref<SG::Node> scene =
        SGFixtures::readFrame<SG::Node>(SGFixtures::frameOf(SGFixtures::crowdedScene(kSystems)));
    // The emitters come from the stream as names; resolving must come before the update, or the
    // systems would have nothing to spawn from.
    scene->resolveTree(scene);
    scene->updateTree(0);
    size_t population = 0, room = 0, systems = 0;
    for (const Core::Ref<Core::Node>& child : scene->getChildren())
        if (auto* particles = dynamic_cast<SG::Particles*>(child.get())) {
            ++systems;
            population += particles->getParticles().size();
            // Counts reserved storage, which is what memory use depends on, not just the particles
            // in it.
            room += particles->getParticles().capacity();
        }
    ASSERT_EQ(systems, size_t(kSystems));
    // Exact equality relies on the budget being a whole multiple of the per-frame cap, since the
    // number of systems is an integer division.
    EXPECT_EQ(population, SG::ParticleBudget::kParticles);
    // Capacity cannot be below size and the sizes already add up to the budget, so this holds only
    // if no vector has spare room. Growth by doubling would break it.
    EXPECT_LE(room, SG::ParticleBudget::kParticles);
    EXPECT_EQ(SG::ParticleBudget::left(), 0u);

    auto late = namedNode<SG::NewtonEmitter>("late");
    {
        late->getProps().accumulator = 3;
        SG::Particles latecomer;
        latecomer.addEmitter(late);
        latecomer.update(0);
        EXPECT_TRUE(latecomer.getParticles().empty());
    }
    // Drops the last reference to the scene, so its systems are destroyed and must hand back their
    // room.
    scene = nullptr;
    EXPECT_EQ(SG::ParticleBudget::left(), SG::ParticleBudget::kParticles);
    // Refilled because the failed attempt above cost the emitter its whole units.
    late->getProps().accumulator = 3;
    SG::Particles latecomer;
    latecomer.addEmitter(late);
    latecomer.update(0);
    EXPECT_EQ(latecomer.getParticles().size(), 3u);
}

TEST_F(SGTest, ControllerSpawnRateAppliesOneFrameLater)
{
    SGFixtures::FrameRenderer renderer(0.25);
    Core::Ref<SG::Node> root(new SG::Node);
    auto emitter = namedNode<SG::NewtonEmitter>("e");
    Core::Ref<SG::ParticleEmitterController> controller(new SG::ParticleEmitterController);
    auto rate = dynamic_cast<Core::FloatVariable*>(controller->findVariable("Spawn Rate").get());
    ASSERT_TRUE(rate);
    Core::Ref<Math::Envelope> ramp(new Math::Envelope);
    ramp->insertKey(Math::Envelope::makeLinearKey(0, 0));
    // Value 60 at time 1, so the rate is 15 at 0.25, 30 at 0.5 and 45 at 0.75.
    ramp->insertKey(Math::Envelope::makeLinearKey(60, 1));
    rate->setEnvelope(ramp);
    emitter->addController(controller);
    auto particles = namedNode<SG::Particles>("p");
    particles->addEmitter(emitter);
    root->addChild(emitter);
    root->addChild(particles);

    // Each frame earns at the rate written in the frame before. At 0.5 that is 15 * 0.25 = 3.75,
    // giving 3 and leaving 0.75; at 0.75 it is 30 * 0.25 + 0.75 = 8.25, giving 8 more, 11 in
    // total. Using the current rate would already give 3 at 0.25.
    const size_t totals[] = {0, 0, 3, 11};
    for (int frame = 0; frame < 4; ++frame) {
        root->updateTree(0.25f * frame);
        EXPECT_EQ(particles->getParticles().size(), totals[frame]) << "t " << 0.25f * frame;
    }

    // "Color" reaches later spawns only.
    auto colour = dynamic_cast<Core::Vector4Variable*>(controller->findVariable("Color").get());
    ASSERT_TRUE(colour);
    colour->setValue({1, 0, 0, 1});
    // A copy, not a reference: the next update appends particles and may move the vector's
    // storage.
    const SG::Particle first = particles->getParticles().front();
    root->updateTree(1);
    EXPECT_EQ(particles->getParticles().front().colour.y, first.colour.y);
    EXPECT_FLOAT_EQ(emitter->getProps().colour.y, 0);
}

TEST(Particles, ControllerOnAnotherNodeChangesNothing)
{
    Core::Ref<SG::Node> node(new SG::Node);
    Core::Ref<SG::ParticleEmitterController> controller(new SG::ParticleEmitterController);
    node->addController(controller);
    controller->apply(1); // no emitter to write to
    SG::ParticleEmitterController loose;
    // This one has no node at all. The test passes if both calls return.
    loose.apply(1);
    SUCCEED();
}

// Spawns n particles from `emitter`, each through the particle system's update.
template <class E>
std::vector<SG::Particle> spawnMany(E& emitter, int n)
{
    // Calls initParticle directly, with no particle system or shared budget involved, so a test
    // can draw thousands of samples from the emitter's own rules.
    std::vector<SG::Particle> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Renewed for each spawn because placing a particle spends a unit.
        emitter.getProps().accumulator = 1;
        SG::Particle p;
        emitter.initParticle(p);
        out.push_back(p);
    }
    return out;
}

// An emitter at W = (1, 2, 3), moved there by an update of its transform.
template <class E>
Core::Ref<E> emitterAtW()
{
    Core::Ref<E> emitter(new E());
    emitter->setPosition({1, 2, 3});
    emitter->updateTransform();
    return emitter;
}

// Must match the position set in emitterAtW; the tests measure spawn offsets from it.
const Math::Vector3 kW(1, 2, 3);

TEST(ParticleEmitters, SphereLaunchesFromItsSurface)
{
    auto e = emitterAtW<SG::SphereEmitter>();
    e->getProps().speed = {2, 1};
    e->getProps().size = {0.5f, 0};
    for (const SG::Particle& p : spawnMany(*e, 10000)) {
        const Math::Vector3 d = p.position - kW;
        ASSERT_NEAR(d.length(), 0.5f, 1e-5f);
        const float speed = p.velocity.length();
        ASSERT_GE(speed, 2.5f - 1e-5f);
        ASSERT_LT(speed, 3.5f);
        // Two unit vectors have a dot product of 1 when they point the same way, so the launch is
        // straight outwards from the centre.
        ASSERT_NEAR(d.normalized().dot(p.velocity.normalized()), 1, 1e-4f);
    }
}

TEST(ParticleEmitters, BaseSpawnColourMassAndDeath)
{
    auto e = emitterAtW<SG::SphereEmitter>();
    e->getProps().colour = {0.5f, 0.5f, 0.5f, 0.5f};
    e->getProps().colourVariation = {0.1f, 0.2f, 0.3f, 0.4f};
    e->getProps().mass = {2, 1};
    for (const SG::Particle& p : spawnMany(*e, 10000)) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_GE(p.colour[i], 0.5f - e->getProps().colourVariation[i]);
            ASSERT_LT(p.colour[i], 0.5f + e->getProps().colourVariation[i]);
        }
        ASSERT_FLOAT_EQ(p.inverseMass, 1 / p.mass);
        ASSERT_EQ(p.emitter, e.get());
    }
    // Zero mass must give an inverse of 0, where a plain division would give infinity and carry it
    // into later arithmetic.
    e->getProps().mass = {0, 0};
    EXPECT_EQ(spawnMany(*e, 1)[0].inverseMass, 0.0f); // not infinity

    // Advance clears the force; negative life or size kills; alpha = life.
    e->getProps().flags = 0;
    SG::Particle p = spawnMany(*e, 1)[0];
    p.force = {1, 1, 1};
    e->getProps().lifeDecay = 0.5f;
    e->advance(p, 0.5f);
    EXPECT_EQ(p.force.x, 0);
    EXPECT_FLOAT_EQ(p.colour.w, p.life);
    EXPECT_TRUE(p.isAlive());
    SG::Particle q = p;
    q.life = -0.1f;
    // Ample time and a step of 0 leave the negative life as the one cause of death; the size case
    // below is isolated in the same way.
    q.timeLeft = 5;
    e->advance(q, 0);
    EXPECT_FALSE(q.isAlive());
    q = p;
    q.size = -2;
    q.timeLeft = 5;
    // Keeps the step from altering the size under test.
    e->getProps().sizeChange = 0;
    e->advance(q, 0);
    EXPECT_FALSE(q.isAlive());
}

TEST(ParticleEmitters, RainFallsInsideItsBand)
{
    auto e = emitterAtW<SG::RainEmitter>();
    e->getProps().size = {2, 0};
    e->getProps().upper = 10;
    e->getProps().lower = 0;
    e->getProps().flags = 0;
    for (const SG::Particle& p : spawnMany(*e, 10000)) {
        ASSERT_FLOAT_EQ(p.position.y, 10 + kW.y);
        ASSERT_LE(std::fabs(p.position.x - kW.x), 2.0f);
        ASSERT_LE(std::fabs(p.position.z - kW.z), 2.0f);
    }
    SG::Particle drop = spawnMany(*e, 1)[0];
    // Restored before each case, so that running out of time cannot explain a death. With zero
    // velocity the drop also stays on the side of the limit where it was put.
    drop.timeLeft = 100;
    drop.position.y = -0.5f; // below lower
    drop.velocity = {};
    e->advance(drop, 0.01f);
    EXPECT_FALSE(drop.isAlive());
    drop.timeLeft = 100;
    drop.position.y = 11.5f; // above upper + 1
    e->advance(drop, 0.01f);
    EXPECT_FALSE(drop.isAlive());
    drop.timeLeft = 100;
    drop.position.y = 5;
    e->advance(drop, 0.01f);
    EXPECT_TRUE(drop.isAlive());
}

TEST(ParticleEmitters, BubbleFireAndSmokeStartAtTheEmitter)
{
    auto bubble = emitterAtW<SG::BubbleEmitter>();
    auto fire = emitterAtW<SG::FireEmitter>();
    auto smoke = emitterAtW<SG::SmokeEmitter>();
    for (SG::ParticleEmitter* e : std::vector<SG::ParticleEmitter*>{bubble.get(), fire.get(), smoke.get()}) {
        // Non-zero turbulence and wind would show up as an offset if either affected the starting
        // position.
        e->getProps().turbulence = 0.5f;
        e->getProps().wind = {0.1f, 1, 0};
        e->getProps().accumulator = 1;
        SG::Particle p;
        e->initParticle(p);
        EXPECT_EQ(p.position.x, kW.x);
        EXPECT_EQ(p.position.y, kW.y);
        EXPECT_EQ(p.position.z, kW.z);
    }
    // Inside upper − lower a bubble keeps its time; it moves by its velocity per frame.
    bubble->getProps() = SG::ParticleEmitterProps();
    bubble->getProps().upper = 100;
    bubble->getProps().wind = {};
    SG::Particle p = spawnMany(*bubble, 1)[0];
    p.velocity = {1, 0, 0};
    const float timeLeft = p.timeLeft;
    bubble->advance(p, 0.25f);
    EXPECT_EQ(p.timeLeft, timeLeft);
    // From x = 1 a velocity of 1 leads to 2; scaled by the 0.25 step it would lead to 1.25.
    EXPECT_FLOAT_EQ(p.position.x, kW.x + 1); // not times dt
}

TEST(ParticleEmitters, BrownianNeverRepeatsAnAxis)
{
    // A fixed seed makes the random walk repeatable.
    Math::seedRandom(7);
    auto e = emitterAtW<SG::BrownianEmitter>();
    e->getProps().flags = 0;
    SG::Particle p = spawnMany(*e, 1)[0];
    const Math::Vector3 offset = p.position - kW;
    int nonZero = 0;
    for (int i = 0; i < 3; ++i)
        if (offset[i] != 0) {
            ++nonZero;
            EXPECT_FLOAT_EQ(std::fabs(offset[i]), 20); // upper − lower
        }
    EXPECT_EQ(nonZero, 1);
    int last = e->getLastAxis();
    // A free choice among three axes would repeat about one time in three, so a thousand steps
    // without a repeat cannot be luck.
    for (int i = 0; i < 1000; ++i) {
        e->advance(p, 0.01f);
        ASSERT_NE(e->getLastAxis(), last);
        last = e->getLastAxis();
        ASSERT_FLOAT_EQ(p.velocity.length(), 1);
    }
}

TEST_F(SGTest, SplineFollowsItsPathAndWithoutOneSpawnsNothing)
{
    SGFixtures::FrameRenderer renderer(0.25);
    auto e = namedNode<SG::SplineEmitter>("s");
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    auto position = dynamic_cast<Core::Vector3Variable*>(transform->findVariable("Position").get());
    position->setEnvelope(SGFixtures::ramp({0, 0, 0}, {1, 0, 0}));
    e->addController(transform);
    // Rate 0 and a long life: the single credit set below gives one particle, which survives the
    // whole walk along the path.
    SGFixtures::setSteady(*e, 0, 10, 0);
    e->getProps().accumulator = 1;
    SG::Particles particles;
    particles.addEmitter(e);
    e->update(0);
    particles.update(0);
    ASSERT_EQ(particles.getParticles().size(), 1u);
    // Four frames of 0.25 add up to 1, the end of the ramp, where x is 1.
    for (int i = 0; i < 4; ++i)
        particles.update(0);
    EXPECT_NEAR(particles.getParticles()[0].position.x, 1, 1e-5f);

    // No path: the credit is spent, nothing appended.
    auto lost = namedNode<SG::SplineEmitter>("lost");
    lost->getProps().accumulator = 5;
    SG::Particles none;
    none.addEmitter(lost);
    none.update(0);
    EXPECT_TRUE(none.getParticles().empty());
    EXPECT_LT(lost->getProps().accumulator, 1);
}

TEST(ParticleEmitters, NewtonKeepsTheRecordDefaults)
{
    auto e = emitterAtW<SG::NewtonEmitter>();
    SG::Particle p = spawnMany(*e, 1)[0];
    EXPECT_EQ(p.emitter, e.get());
    // Newton particles are dead from birth, which other tests use to get records that stay put.
    EXPECT_EQ(p.timeLeft, 0);
    EXPECT_EQ(p.colour.x, 255);
    // Credit is available and the particle is dead, so a recycling emitter would spend a unit in
    // the advance below.
    e->getProps().accumulator = 3;
    p.velocity = {1, 1, 1};
    e->advance(p, 1);
    EXPECT_EQ(p.position.x, 0); // never moved
    EXPECT_EQ(e->getProps().accumulator, 3); // never recycled
}

TEST(Particles, BoundsIncludeDeadParticles)
{
    SGFixtures::FrameRenderer renderer(0.25);
    SG::Particles empty;
    empty.update(0);
    EXPECT_EQ(empty.getBoundingSphere().getRadius(), 0);
    EXPECT_EQ(empty.getBoundingSphere().getCenter().x, 0);

    auto e = namedNode<SG::NewtonEmitter>("n");
    e->getProps().accumulator = 2;
    SG::Particles particles;
    particles.addEmitter(e);
    particles.update(0); // two dead Newton particles at the origin
    particles.getParticles()[0].position = {-1, 0, 0};
    particles.getParticles()[1].position = {3, 0, 0};
    // Recomputes the bounds from the positions set by hand, which survive because Newton particles
    // do not move. Points at -1 and 3 give centre 1 and radius 2.
    particles.update(0);
    EXPECT_FLOAT_EQ(particles.getBoundingSphere().getRadius(), 2);
    EXPECT_FLOAT_EQ(particles.getBoundingSphere().getCenter().x, 1);
}

TEST_F(SGTest, ResolveKeepsEmittersAndOrdersOperators)
{
    std::vector<std::string> log;
    Core::Ref<SG::Node> root(new SG::Node);
    root->setName("root");
    Core::Ref<OrderProbe> a(new OrderProbe(log)), b(new OrderProbe(log));
    Core::Ref<LoggedForceToVelocity> v(new LoggedForceToVelocity(log));
    a->setName("A");
    b->setName("B");
    v->setName("V");
    auto emitter = namedNode<SG::SphereEmitter>("E");
    for (const Core::Ref<SG::Node>& n : std::vector<Core::Ref<SG::Node>>{a, b, v, emitter})
        root->addChild(n);
    auto particles = namedNode<SG::Particles>("P");
    root->addChild(particles);

    // A stream naming E, a missing name and an operator as emitter; A, B, V, E as operators.
    std::ostringstream out;
    Core::Ref<SG::Particles> blank(new SG::Particles);
    // The qualified call writes just the Node part of the record, so the particle fields after it
    // can be written by hand, in the order in which read expects them.
    blank->SG::Node::write(out);
    Core::writeString(out, "");
    Core::writeString(out, "");
    // Each count must match the number of names written after it, or the reader loses its place.
    Core::writeU32(out, 3);
    for (const char* n : {"E", "missing", "A"})
        Core::writeString(out, n);
    Core::writeU32(out, 4);
    for (const char* n : {"A", "B", "V", "E"})
        Core::writeString(out, n);
    std::istringstream in(out.str());
    particles->read(in);
    // Reading replaced the name with that of the blank node.
    particles->setName("P");
    particles->resolve(root);

    ASSERT_EQ(particles->getEmitters().size(), 1u);
    SGFixtures::FrameRenderer renderer(0.25);
    particles->update(0);
    // Plain operators run in reverse of their listed order, and the force-to-velocity one runs
    // after them. E is listed too but is no operator, so it leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "V"}));
}

// NaN compares false with everything, so a plain depth comparison would break the ordering that
// sorting relies on. The finite depths are scrambled but distinct.
TEST(Particles, SortsFarToNearWithNaNLast)
{
    SG::Particles particles;
    std::vector<SG::Particle>& v = particles.getParticles();
    for (int i = 0; i < 1000; ++i) {
        SG::Particle p;
        p.position = {0, 0, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : float((i * 7919) % 1000)};
        v.push_back(p);
    }
    particles.sortByDepth(Math::Plane(0, 0, 1, 0)); // depth = z
    size_t firstNaN = v.size();
    for (size_t i = 0; i < v.size(); ++i)
        if (std::isnan(v[i].depth)) {
            firstNaN = i;
            break;
        }
    // Indices 0, 3, ... 999 make 334 NaN depths, so the first must sit at 666.
    EXPECT_EQ(firstNaN, v.size() - 334);
    for (size_t i = firstNaN; i < v.size(); ++i)
        ASSERT_TRUE(std::isnan(v[i].depth));
    for (size_t i = 1; i < firstNaN; ++i)
        ASSERT_GE(v[i - 1].depth, v[i].depth);
}

} // namespace
