/*
 * Checks that a vector envelope acts as a bundle of scalar envelopes: evaluation gathers one value
 * from each component, and an edit on the vector reaches them all. Components are shared with
 * whoever passed them in, while a clone owns its own. The remaining tests cover creation by class
 * name, stream round trips, and the range and streaming of the random function.
 */
#include "Core/stream/ClassRegistry.h"
#include "Core/ParamsFixture.h"
#include "Math/Envelope.h"
#include "Math/RandomFunction.h"
#include "Math/ScanningEnvelope.h"
#include "Math/VectorEnvelope.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

namespace {

using Core::Ref;
using Math::Envelope;

Ref<Envelope> ramp(float from, float to) // linear from 0 s to 2 s
{
    Ref<Envelope> envelope(new Envelope);
    envelope->insertKey(Envelope::makeLinearKey(from, 0));
    envelope->insertKey(Envelope::makeLinearKey(to, 2));
    return envelope;
}

TEST(VectorEnvelope, ComponentsEvaluateAndEditTogether)
{
    Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope(ramp(0, 2), ramp(10, 10), ramp(4, 0)));
    const Math::Vector3 v = envelope->evaluate(1);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 10);
    EXPECT_EQ(v.z, 2);

    // Each component already has a key at 2, so the values are added to those keys and z goes from
    // 0 to 3.
    envelope->addValueAt(2, Math::Vector3(1, 2, 3), false, 0.01f);
    EXPECT_EQ(envelope->evaluate(2).z, 3);
    envelope->addKeyAt(1);
    EXPECT_EQ(envelope->getComponent(0)->getCount(), 3u);
    // Takes out the key just added, leaving those at 0 and 2. The shift moves them to 1 and 3, and
    // scaling by 2 about time 1 leaves the first in place and sends the last to 1 + (3 - 1) * 2 =
    // 5.
    envelope->removeKeyAt(1, 0.01f);
    envelope->shiftTime(1);
    EXPECT_EQ(envelope->getComponent(2)->firstTime(), 1);
    envelope->scaleTime(1, 2);
    EXPECT_EQ(envelope->getComponent(1)->lastTime(), 5);
}

TEST(VectorEnvelope, SharedComponentsButDeepClones)
{
    const auto x = ramp(0, 1);
    Ref<Math::Vector2Envelope> envelope(new Math::Vector2Envelope(x, nullptr));
    EXPECT_EQ(envelope->getComponent(0), x);
    EXPECT_EQ(envelope->getComponent(1)->getCount(), 0u); // null becomes an empty envelope
    const auto copy = envelope->clone();
    // Edits the component through the caller's own reference. The envelope sees it, since it holds
    // the same object; the copy taken before keeps its 0.
    x->shiftValues(5);
    EXPECT_EQ(envelope->evaluate(0).x, 5);
    EXPECT_EQ(copy->evaluate(0).x, 0);
}

// Each component finds its span as a scan from the first key would, through the
// vector form's edits too (which reach every component).
TEST(VectorEnvelope, ComponentsMatchTheScanThroughEdits)
{
    using MathTest::KeyTimes;
    // The fixed seed makes the envelopes and probe times the same on every run, so a failure can
    // be repeated.
    std::mt19937 rng(11);
    // The components differ in key count, shapes and how their times are spread, NaN included, so
    // one component's span cannot stand in for another's.
    Ref<Math::Vector4Envelope> envelope(new Math::Vector4Envelope(
        MathTest::randomEnvelope(rng, MathTest::kAnyShape, 200, KeyTimes::Spread),
        MathTest::randomEnvelope(rng, Envelope::KeyShape::Bezier2D, 50, KeyTimes::Coarse),
        MathTest::randomEnvelope(rng, MathTest::kAnyShape, 60, KeyTimes::WithNaN),
        MathTest::randomEnvelope(rng, MathTest::kAnyShape, 2, KeyTimes::Spread)));
    for (int i = 0; i < 4; ++i)
        envelope->getComponent(i)->setBehaviours(Envelope::Behaviour::Repeat, Envelope::Behaviour::Oscillate);
    const auto expectMatches = [&](const Math::Vector4Envelope& vector) {
        for (int i = 0; i < 4; ++i) {
            const Envelope& component = *vector.getComponent(i);
            for (float t : MathTest::probeTimes(rng, component)) {
                const Math::Vector4 v = vector.evaluate(t);
                // Compares bits because NaN never equals itself and 0.0 equals -0.0. A failed
                // ASSERT leaves only this lambda, so the later edits still run.
                ASSERT_EQ(MathTest::bitsOf(v[i]), MathTest::bitsOf(MathTest::scanningEvaluate(component, t)))
                    << "component " << i << " at t = " << t;
            }
        }
    };
    // The edits build on one another and must stay in this order: RemoveKeyAt looks for the key
    // that AddKeyAt put at 0.3, which the later shift would have moved. The last one mirrors the
    // key times about 0 and doubles their distance from it.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"AsBuilt", [] {}},
        {"AddKeyAt", [&] { envelope->addKeyAt(0.3f); }},
        {"AddValueAtCreating", [&] { envelope->addValueAt(-0.7f, Math::Vector4(1, 2, 3, 4), true, 1e-3f); }},
        {"RemoveKeyAt", [&] { envelope->removeKeyAt(0.3f, 1e-6f); }},
        {"ShiftTime", [&] { envelope->shiftTime(-1.5f); }},
        {"ScaleTimeBackwards", [&] { envelope->scaleTime(0, -2); }},
    };
    for (const auto& [name, apply] : edits) {
        SCOPED_TRACE(name);
        apply();
        expectMatches(*envelope);
        // A clone must find the same spans from its own keys, so it is checked after each edit as
        // well.
        expectMatches(*envelope->clone());
    }
}

using VectorEnvelopeStream = ParamsTest;

TEST_F(VectorEnvelopeStream, RegistryCreatesEmptyComponents)
{
    // The registry returns the base type; the cast gives null for any other class, which the next
    // line catches.
    const auto envelope = Core::refCast<Math::Vector3Envelope>(Core::ClassRegistry::instance().create("Vector3Envelope"));
    ASSERT_TRUE(envelope);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(envelope->getComponent(i)->getCount(), 0u);
        EXPECT_EQ(envelope->getComponent(i)->getPre(), Envelope::Behaviour::Constant);
    }
}

TEST_F(VectorEnvelopeStream, RoundTrip)
{
    // Each ramp starts at a different value, so at 0.5 s the components are 0.25, 1.25, 2.25 and
    // 3.25, and a swapped pair would show.
    Ref<Math::Vector4Envelope> envelope(new Math::Vector4Envelope(ramp(0, 1), ramp(1, 2), ramp(2, 3), ramp(3, 4)));
    std::stringstream s;
    Core::writeObject(s, envelope);
    const auto back = Core::readObject<Math::Vector4Envelope>(s);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back->evaluate(0.5f)[i], envelope->evaluate(0.5f)[i]);
}

TEST_F(VectorEnvelopeStream, RandomFunctionLiesInItsShiftedRangeAndStreams)
{
    Ref<Math::RandomFunction> random(new Math::RandomFunction);
    // Both start outside the possible range, on the far side, so the first draw replaces them.
    float lowest = 2, highest = -1;
    for (int i = 0; i < 10000; ++i) {
        // The time stays at 0 throughout: each call draws a new value whatever the time.
        const float v = random->evaluate(0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 0.5f); // [min + (max - min) / 2, max + (max - min) / 2)
    EXPECT_LT(highest, 1.5f);
    // With 10000 draws, missing the lowest or highest tenth of the range is practically
    // impossible, so this shows that the whole range is used.
    EXPECT_LT(lowest, 0.6f);
    EXPECT_GT(highest, 1.4f);

    random->setMin(-2);
    random->setMax(2);
    // A frequency of 0 is raised to 0.001, and the stream must carry that stored value, not the 0
    // passed in.
    random->setFrequency(0);
    EXPECT_EQ(random->getFrequency(), 0.001f);
    std::stringstream s;
    Core::writeObject(s, random);
    const auto back = Core::readObject<Math::RandomFunction>(s);
    EXPECT_EQ(back->getMin(), -2);
    EXPECT_EQ(back->getMax(), 2);
    EXPECT_EQ(back->getFrequency(), 0.001f);
}

} // namespace
