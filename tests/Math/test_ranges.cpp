// What the functions and envelopes say they can reach over a span of times, against a scan:
// each is evaluated densely over the span, and every value must lie in the range it gave;
// where the range is simple to know (a wave over whole periods, a curve's turning point),
// the range must also be tight, within a stated slack of what the scan saw.
#include "Core/ParamsFixture.h"
#include "Core/Spectrum.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"
#include "Math/RandomFunction.h"
#include "Math/ScanningEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Core::Ref;
using Key = Math::Envelope::Key;
using KeyShape = Math::Envelope::KeyShape;
using Behaviour = Math::Envelope::Behaviour;

constexpr int kSamples = 4000;

// The smallest and largest value seen at kSamples times spread over [from, to], its ends included.
struct Scan {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

Scan scan(const std::function<float(float)>& f, float from, float to)
{
    Scan s;
    for (int i = 0; i <= kSamples; ++i)
        s.add(f(std::clamp(from + (to - from) * float(i) / kSamples, from, to))); // rounding stays inside
    return s;
}

::testing::AssertionResult covers(const Core::Range& range, const Scan& s)
{
    if (range.lo <= s.lo && s.hi <= range.hi)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "range [" << range.lo << ", " << range.hi << "] misses the scanned ["
                                         << s.lo << ", " << s.hi << "]";
}

::testing::AssertionResult tight(const Core::Range& range, const Scan& s, double slack)
{
    if (range.lo >= s.lo - slack && range.hi <= s.hi + slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "range [" << range.lo << ", " << range.hi << "] is wider than the scanned ["
                                         << s.lo << ", " << s.hi << "] by more than " << slack;
}

// ---- time functions

struct FunctionCase {
    const char* name;
    std::function<Ref<Core::Function>()> make;
    float from, to;
    double slack; // how far the range may pass what a scan sees
};

template <class F>
std::function<Ref<Core::Function>()> wave(float min, float max, float frequency, float pause = 0)
{
    return [=] {
        Ref<F> f(new F);
        f->setMin(min);
        f->setMax(max);
        f->setFrequency(frequency);
        f->setPause(pause);
        return Ref<Core::Function>(f);
    };
}

std::function<Ref<Core::Function>()> random(float min, float max)
{
    return [=] {
        Ref<Math::RandomFunction> f(new Math::RandomFunction);
        f->setMin(min);
        f->setMax(max);
        return Ref<Core::Function>(f);
    };
}

std::function<Ref<Core::Function>()> band(int32_t index, float scale, float offset, int history)
{
    return [=] {
        Ref<Math::FFTFunction> f(new Math::FFTFunction);
        f->setBand(index);
        f->setScale(scale);
        f->setOffset(offset);
        f->setHistoryLength(history);
        return Ref<Core::Function>(f);
    };
}

class FunctionRange : public ::testing::TestWithParam<FunctionCase> {
protected:
    void TearDown() override { std::fill(Core::musicGetSpectrum(), Core::musicGetSpectrum() + Core::spectrumSize, 0.0f); }
};

// The spectrum band takes values from silence to its bound, the loud ones first, so that a
// history sees them too.
TEST_P(FunctionRange, HoldsEveryValueAndIsTight)
{
    const FunctionCase& c = GetParam();
    const Ref<Core::Function> function = c.make();
    const Core::Range range = function->range(c.from, c.to);
    ASSERT_TRUE(range.bounded());
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> level(0.0f, Core::spectrumBound);
    int step = 0;
    const Scan s = scan(
        [&](float t) {
            const int i = step++;
            Core::musicGetSpectrum()[3] = i < 50 ? Core::spectrumBound : i < 100 ? 0.0f : level(rng);
            return function->evaluate(t);
        },
        c.from, c.to);
    EXPECT_TRUE(covers(range, s));
    EXPECT_TRUE(tight(range, s, c.slack));
}

const FunctionCase kFunctions[] = {
    {"SinusOverPeriods", wave<Math::SinusFunction>(1, 1.3f, 2), 0, 10, 1e-4},
    {"SinusNegativeSpan", wave<Math::SinusFunction>(-3, 5, 0.5f), -40, -20, 1e-3},
    {"SinusWithPause", wave<Math::SinusFunction>(1, 4, 1, 0.5f), 0, 3, 1e-3},
    {"SawTooth", wave<Math::SawToothFunction>(2, 6, 1), 0, 5, 1e-2},
    {"InvSawTooth", wave<Math::InvSawToothFunction>(-1, 1, 3), 0, 5, 1e-2},
    {"Triangle", wave<Math::TriangleFunction>(0, 10, 0.25f), 0, 20, 1e-2},
    {"Quad", wave<Math::QuadFunction>(5, 2, 1), 0, 4, 1e-4}, // min above max
    {"Random", random(1, 3), 0, 1, 0.01},
    {"SpectrumBand", band(3, 15, 0, 0), 0, 1, 1e-3},
    {"SpectrumBandNegativeScaleAndOffset", band(3, -2, 1, 0), 0, 1, 1e-5},
    // The history's first zeros count as values of their own: the average's least value, a
    // quiet sample among seven zeros, is an eighth of the band's, which the range rounds to 0.
    {"SpectrumBandAveraged", band(3, 15, 2, 8), 0, 1, 2.01},
};
INSTANTIATE_TEST_SUITE_P(Kinds, FunctionRange, ::testing::ValuesIn(kFunctions), caseName<FunctionCase>);

// Functions whose values float cannot hold, or that are not numbers, give no bound.
TEST(FunctionRange, OverflowAndNaNAreUnbounded)
{
    const std::function<Ref<Core::Function>()> cases[] = {
        wave<Math::SinusFunction>(-3e38f, 3e38f, 1), // max - min overflows
        wave<Math::TriangleFunction>(0, NAN, 1),
        random(-INFINITY, 0),
        band(3, NAN, 0, 0),
        band(3, 1, INFINITY, 4),
    };
    for (const auto& make : cases)
        EXPECT_FALSE(make()->range(0, 1).bounded());
}

// A band reaches its measured peak once the music is measured, else the spectrum's bound;
// bands the measure does not fill reach 0. The range is the band's, scaled and offset (with
// a history, its zeros too), up to the widening for rounding.
struct ReachCase {
    const char* name;
    bool measured;
    int32_t band;
    float scale, offset;
    int history;
    double lo, hi;
};

TEST(FunctionRange, SpectrumBandReachesWhatTheMusicReaches)
{
    const float peaks[4] = {1.5f, 0.0f, 0.25f, 0.5f}; // bands 0 to 3; the rest are silent
    const ReachCase cases[] = {
        {"Unmeasured", false, 3, 15, 0, 0, 0, 30},
        {"UnmeasuredNegativeScale", false, 3, -2, 1, 0, -3, 1},
        {"Measured", true, 3, 15, 0, 0, 0, 7.5},
        {"MeasuredNegativeScale", true, 3, -2, 1, 0, 0, 1},
        {"MeasuredAveraged", true, 2, 15, 2, 8, 0, 5.75},
        {"MeasuredSilentBand", true, 1, 15, 2, 0, 2, 2},
        {"BandPastTheMeasure", true, 300, 15, 2, 0, 2, 2},
    };
    for (const ReachCase& c : cases) {
        if (c.measured)
            Core::setSpectrumReach(peaks, 4);
        else
            Core::clearSpectrumReach();
        const Core::Range range = band(c.band, c.scale, c.offset, c.history)()->range(0, 1);
        ASSERT_TRUE(range.bounded()) << c.name;
        EXPECT_NEAR(range.lo, c.lo, 1e-4) << c.name;
        EXPECT_NEAR(range.hi, c.hi, 1e-4) << c.name;
    }
    Core::clearSpectrumReach();
}

// ---- envelopes

// The envelope's range over [from, to] against its evaluation there.
::testing::AssertionResult envelopeCovers(const Math::Envelope& envelope, float from, float to)
{
    const Core::Range range = envelope.range(from, to);
    if (!range.bounded())
        return ::testing::AssertionSuccess(); // nothing claimed
    Scan s = scan([&](float t) { return envelope.evaluate(t); }, from, to);
    for (const Key* key = envelope.firstKey(); key; key = key->next)
        if (from <= key->time && key->time <= to)
            s.add(envelope.evaluate(key->time));
    return covers(range, s) << " over [" << from << ", " << to << "]";
}

// Random envelopes of every shape, under every behaviour, over random spans before, across
// and after their keys.
TEST(EnvelopeRange, HoldsEveryValueOfRandomEnvelopes)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> start(-30.0f, 30.0f), length(0.0f, 20.0f);
    for (int32_t shape = MathTest::kAnyShape; shape <= KeyShape::AutoHermite; ++shape) {
        for (int32_t behaviour = Behaviour::Reset; behaviour <= Behaviour::Linear + 1; ++behaviour) {
            for (int i = 0; i < 12; ++i) {
                SCOPED_TRACE("shape " + std::to_string(shape) + ", behaviour " + std::to_string(behaviour));
                const Ref<Math::Envelope> envelope =
                    MathTest::randomEnvelope(rng, shape, 2 + i % 5, MathTest::KeyTimes::Spread);
                envelope->setBehaviours(behaviour, (behaviour + i) % (Behaviour::Linear + 2));
                const float from = start(rng);
                EXPECT_TRUE(envelopeCovers(*envelope, from, from + length(rng)));
                EXPECT_TRUE(envelopeCovers(*envelope, envelope->firstTime(), envelope->lastTime()));
            }
        }
    }
}

struct EnvelopeCase {
    const char* name;
    std::function<Ref<Math::Envelope>()> make;
    float from, to;
    double above; // the range passes the largest key by at least this: the overshoot is counted
    double slack; // and passes what a scan sees by at most this
};

Ref<Math::Envelope> keys(int32_t shape, std::initializer_list<std::pair<float, float>> timeValues, float p0 = 0,
                         float p1 = 0, float p2 = 0, float p3 = 0)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    for (const auto& [time, value] : timeValues)
        envelope->insertKey(Math::Envelope::makeKey(shape, value, time, 0, 0, 0, p0, p1, p2, p3));
    return envelope;
}

class EnvelopeOvershoot : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeOvershoot, CountsTheCurveBetweenItsKeys)
{
    const EnvelopeCase& c = GetParam();
    const Ref<Math::Envelope> envelope = c.make();
    const Core::Range range = envelope->range(c.from, c.to);
    ASSERT_TRUE(range.bounded());
    double largestKey = -INFINITY;
    for (const Key* key = envelope->firstKey(); key; key = key->next)
        largestKey = std::max(largestKey, double(key->value));
    const Scan s = scan([&](float t) { return envelope->evaluate(t); }, c.from, c.to);
    EXPECT_TRUE(covers(range, s));
    EXPECT_GE(range.hi, largestKey + c.above);
    EXPECT_TRUE(tight(range, s, c.slack));
}

const EnvelopeCase kOvershoots[] = {
    // A TCB curve through 0, 1, 0, 1 swings past its keys between them.
    {"TCBSwingsPastItsKeys", [] { return keys(KeyShape::TCB, {{0, 0}, {1, 1}, {2, 1}, {3, 0}}); }, 0, 3, 0.1, 1e-3},
    // Hermite keys leaving upwards and arriving downwards: a turning point above both keys.
    {"HermiteSteepTangents", [] { return keys(KeyShape::Hermite, {{0, 0}, {1, 1}}, -6, 6); }, 0, 1, 1.0, 1e-3},
    {"BezierOutgoingHandleUp", [] { return keys(KeyShape::Bezier, {{0, 0}, {2, 0}}, 0, 6); }, 0, 2, 0.5, 1e-3},
    // A 2D Bezier handle lifted above both keys: bounded by its control values.
    {"Bezier2DHandleAbove", [] { return keys(KeyShape::Bezier2D, {{0, 0}, {1, 0}}, -0.3f, 3, 0.3f, 3); }, 0, 1, 0.5, 1.5},
    // The linear behaviour after the last key runs on up the last span's slope.
    {"LinearPostExtrapolates",
     [] {
         auto e = keys(KeyShape::Linear, {{0, 0}, {1, 1}});
         e->setPost(Behaviour::Linear);
         return e;
     },
     0, 5, 3.9, 1e-3},
    // An offset repeat climbs by the keys' rise each cycle; the range takes one cycle more
    // each way (the fold's count may round across a boundary).
    {"OffsetRepeatClimbs",
     [] {
         auto e = keys(KeyShape::Linear, {{0, 0}, {1, 1}});
         e->setPost(Behaviour::OffsetRepeat);
         return e;
     },
     0, 4.5f, 3.4, 1.6},
};
INSTANTIATE_TEST_SUITE_P(Curves, EnvelopeOvershoot, ::testing::ValuesIn(kOvershoots), caseName<EnvelopeCase>);

// Only the keys a span touches count: a steady stretch between a spike's keys is its own value.
TEST(EnvelopeRange, CountsOnlyTheKeysTheSpanTouches)
{
    const Ref<Math::Envelope> envelope = keys(KeyShape::Linear, {{0, 1}, {10, 1}, {11, 50}, {12, 1}});
    const Core::Range before = envelope->range(2, 9), across = envelope->range(2, 13);
    EXPECT_NEAR(before.lo, 1, 1e-4);
    EXPECT_NEAR(before.hi, 1, 1e-4);
    EXPECT_GE(across.hi, 50);
    const Core::Range held = envelope->range(20, 30); // after the last key: its value held
    EXPECT_EQ(held.lo, 1);
    EXPECT_EQ(held.hi, 1);
}

// Keys out of order or at NaN, reversed or NaN spans, and a repeat folded from too far off
// give no bound; no keys give 0.
TEST(EnvelopeRange, WhatCannotBeBoundedIsUnbounded)
{
    std::mt19937 rng(3);
    const Ref<Math::Envelope> retimed = MathTest::randomEnvelope(rng, KeyShape::Linear, 6, MathTest::KeyTimes::Reversed);
    retimed->setKeyTime(retimed->keyAt(2), 100);
    EXPECT_FALSE(retimed->range(-10, 10).bounded());
    const Ref<Math::Envelope> withNaN = keys(KeyShape::Linear, {{0, 0}, {1, 1}});
    withNaN->setKeyTime(withNaN->lastKey(), NAN);
    EXPECT_FALSE(withNaN->range(0, 1).bounded());
    for (int32_t shape : {KeyShape::Linear, KeyShape::TCB, KeyShape::Bezier2D}) {
        const Ref<Math::Envelope> valueNaN = keys(shape, {{0, 0}, {1, 1}, {2, 0}});
        valueNaN->keyAt(2)->value = NAN;
        EXPECT_FALSE(valueNaN->range(0.2f, 0.4f).bounded()) << shape;
        EXPECT_TRUE(valueNaN->range(5, 6).bounded()) << shape; // the last key's value held
        if (shape == KeyShape::Linear) {
            valueNaN->setPost(Behaviour::Linear); // the last span's slope runs on: NaN
            EXPECT_FALSE(valueNaN->range(5, 6).bounded());
        }
    }
    const Ref<Math::Envelope> plain = keys(KeyShape::Linear, {{0, 0}, {1, 1}});
    EXPECT_FALSE(plain->range(2, 1).bounded());
    EXPECT_FALSE(plain->range(NAN, 1).bounded());
    plain->setPost(Behaviour::Repeat);
    EXPECT_FALSE(plain->range(0, 1e9f).bounded());
    EXPECT_TRUE(plain->range(0, 100).bounded());
    const Math::Envelope empty;
    EXPECT_EQ(empty.range(0, 1).magnitude(), 0);
}

} // namespace
