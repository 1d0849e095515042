/*
 * Checks the waveform, spectrum and random functions, first by value and then through the object
 * stream. Table rows build a function, apply the settings through setters and compare one
 * evaluation. The spectrum cases write into the global array behind Core::musicGetSpectrum(), so
 * their fixture clears it after each test. The stream cases either write a record by hand, field
 * by field in the stored order, or let the class registry write an object and read it back.
 * Setters correct out-of-range values, while values read from a stream are kept or rejected, and
 * both sides are pinned here.
 */
#include "DynamicType.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/ParamsFixture.h"
#include "Core/Spectrum.h"
#include "Core/stream/Stream.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"
#include "Math/RandomFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {

using Core::Ref;

// ---- periodic functions

template <class F>
Ref<Math::PeriodicFunction> make()
{
    // A new object per call keeps the settings of one case from reaching the next.
    return Ref<Math::PeriodicFunction>(new F);
}

// One evaluation with its settings. The table fills it by position, so a change in field order
// silently changes the meaning of every row.
struct Wave {
    const char* name;
    // A pointer to the factory, not an object: the function is created when the test body runs,
    // not during static initialisation of the table.
    Ref<Math::PeriodicFunction> (*make)();
    float min, max, frequency, phase, pause;
    float time;
    float expected;
    // Found by gtest through argument-dependent lookup, so a failure shows the case name instead
    // of the raw bytes of the struct.
    friend void PrintTo(const Wave& c, std::ostream* os) { *os << c.name; }
};

const Wave waves[] = {
    {"SinusStartsAtMin", make<Math::SinusFunction>, 0, 1, 1, 0, 0, 0, 0},
    {"SinusQuarter", make<Math::SinusFunction>, 0, 1, 1, 0, 0, 0.25f, 0.5f},
    {"SinusPeaksHalfway", make<Math::SinusFunction>, 0, 1, 1, 0, 0, 0.5f, 1},
    {"SinusEndsAtMin", make<Math::SinusFunction>, 0, 1, 1, 0, 0, 1, 0},
    {"SinusPauseCompressesTheWave", make<Math::SinusFunction>, 0, 1, 1, 0, 0.5f, 0.25f, 1},
    {"SinusRestsAtMinDuringThePause", make<Math::SinusFunction>, -1, 1, 1, 0, 0.5f, 0.75f, -1},
    {"SinusPhaseShifts", make<Math::SinusFunction>, 0, 1, 1, 0.25f, 0, 0, 0.5f},
    {"SinusNegativeTime", make<Math::SinusFunction>, 0, 1, 1, 0, 0, -0.25f, 0.5f},
    {"SawToothFrequency2", make<Math::SawToothFunction>, 0, 1, 2, 0, 0, 0.125f, 0.25f},
    {"SawToothHalfPeriod", make<Math::SawToothFunction>, 0, 1, 2, 0, 0, 0.25f, 0.5f},
    {"SawToothSecondPeriod", make<Math::SawToothFunction>, 0, 1, 2, 0, 0, 0.6f, 0.2f},
    {"SawToothRange", make<Math::SawToothFunction>, 2, 4, 1, 0, 0, 0.5f, 3},
    {"SawToothMinusOnePeriodIsTheEnd", make<Math::SawToothFunction>, 0, 1, 1, 0, 0, -1, 1},
    {"InvSawTooth", make<Math::InvSawToothFunction>, 0, 1, 1, 0, 0, 0.25f, 0.75f},
    {"TriangleRising", make<Math::TriangleFunction>, 0, 1, 1, 0, 0, 0.25f, 0.5f},
    {"TrianglePeak", make<Math::TriangleFunction>, 0, 1, 1, 0, 0, 0.5f, 1},
    {"TriangleFalling", make<Math::TriangleFunction>, 0, 1, 1, 0, 0, 0.75f, 0.5f},
    {"TriangleFrequency2", make<Math::TriangleFunction>, 0, 1, 2, 0, 0, 0.375f, 0.5f}, // keys moved to 0, 0.25, 0.5 s
    {"QuadFirstHalf", make<Math::QuadFunction>, 2, 5, 1, 0, 0, 0.25f, 2},
    {"QuadMiddleIsMax", make<Math::QuadFunction>, 2, 5, 1, 0, 0, 0.5f, 5},
    {"QuadSecondHalf", make<Math::QuadFunction>, 2, 5, 1, 0, 0, 0.75f, 5},
    {"QuadPeriodEndIsMin", make<Math::QuadFunction>, 2, 5, 1, 0, 0, 1, 2},
    {"FullPauseRests", make<Math::SinusFunction>, 3, 5, 1, 0, 1, 0, 3},
};

class PeriodicShape : public ::testing::TestWithParam<Wave> {};

TEST_P(PeriodicShape, Evaluates)
{
    const Wave& w = GetParam();
    const auto function = w.make();
    function->setMin(w.min);
    function->setMax(w.max);
    function->setFrequency(w.frequency);
    function->setPhase(w.phase);
    function->setPause(w.pause);
    // The tolerance absorbs float rounding in the sine and in period arithmetic such as 0.6 within
    // a period of 0.5.
    EXPECT_NEAR(function->evaluate(w.time), w.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Functions, PeriodicShape, ::testing::ValuesIn(waves), caseName<Wave>);

TEST(PeriodicFunction, SettersCorrectOnlyWhatTheySet)
{
    Ref<Math::SinusFunction> sinus(new Math::SinusFunction);
    // Zero and negative frequencies both end at 0.001, which keeps the period finite; a pause is
    // clamped to the range 0 to 1.
    sinus->setFrequency(0);
    EXPECT_EQ(sinus->getFrequency(), 0.001f);
    sinus->setFrequency(-4);
    EXPECT_EQ(sinus->getFrequency(), 0.001f);
    sinus->setPause(1.5f);
    EXPECT_EQ(sinus->getPause(), 1.0f);
    sinus->setPause(-0.5f);
    EXPECT_EQ(sinus->getPause(), 0.0f);
}

// ---- spectrum function

class SpectrumFunction : public ParamsTest {
protected:
    void TearDown() override
    {
        // The spectrum outlives the test. A band left non-zero would leak into later cases that
        // count on silence in the bands they do not set.
        std::fill_n(Core::musicGetSpectrum(), Core::spectrumSize, 0.0f);
        ParamsTest::TearDown();
    }
};

TEST_F(SpectrumFunction, HistoryAveragesEvaluations)
{
    Core::musicGetSpectrum()[5] = 0.8f;
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setBand(5);
    fft->setHistoryLength(4);
    // The four history slots start at 0 and each evaluation fills one: 0.8 / 4 = 0.2, then 1.6 / 4
    // = 0.4, up to 0.8. The fifth call replaces the oldest 0.8 with another, so the average stays.
    for (float expected : {0.2f, 0.4f, 0.6f, 0.8f, 0.8f})
        EXPECT_NEAR(fft->evaluate(0), expected, 1e-6f);
}

TEST_F(SpectrumFunction, WithoutHistoryScalesAndOffsets)
{
    Core::musicGetSpectrum()[7] = 0.5f;
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setBand(7);
    fft->setScale(4);
    fft->setOffset(1);
    // The sample is scaled before the offset is added: 0.5 * 4 + 1 = 3.
    EXPECT_EQ(fft->evaluate(0), 3.0f);
    // A negative length becomes 0, which means no averaging, so the result is the same as before
    // the call.
    fft->setHistoryLength(-3);
    EXPECT_EQ(fft->getHistoryLength(), 0);
    EXPECT_EQ(fft->evaluate(0), 3.0f);
}

TEST_F(SpectrumFunction, SamplesAtOrBelowMinusOneAreLeftOut)
{
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    // On a silent spectrum the offset alone makes each new sample -2, below the -1 limit.
    fft->setOffset(-2);
    fft->setHistoryLength(2);
    EXPECT_EQ(fft->evaluate(0), 0.0f);  // {0, -2}: only the 0 counts
    EXPECT_EQ(fft->evaluate(0), -2.0f); // {-2, -2}: none counts, the new sample is the result
}

TEST_F(SpectrumFunction, BandStaysInsideTheSpectrum)
{
    Core::musicGetSpectrum()[0] = 1;
    Core::musicGetSpectrum()[511] = 2;
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    // The setter clamps to the first and last index, 0 and 511, unlike the stream reads below.
    fft->setBand(600);
    EXPECT_EQ(fft->getBand(), 511);
    fft->setBand(-3);
    EXPECT_EQ(fft->getBand(), 0);

    // A stream's band is kept as stored but read within the spectrum.
    for (auto [band, expected] : {std::pair{9999, 2.0f}, std::pair{-9999, 1.0f}}) {
        // The hand-written record holds the class name, an integer, the band, the history length,
        // the scale and the offset, in that order.
        std::stringstream s;
        Core::writeString(s, "FFTFunction");
        Core::writeI32(s, 0);
        Core::writeI32(s, band);
        Core::writeI32(s, 0);
        Core::writeFloat(s, 1);
        Core::writeFloat(s, 0);
        const auto read = Core::readObject<Math::FFTFunction>(s);
        EXPECT_EQ(read->getBand(), band);
        // Band 9999 reads the last entry, set to 2 above, and -9999 reads entry 0, set to 1; scale
        // 1 and offset 0 pass them through.
        EXPECT_EQ(read->evaluate(0), expected);
    }
}

TEST_F(SpectrumFunction, HostileHistoryLengthFailsCleanly)
{
    // Unlike the band, a history length over the maximum is not tolerated: the read throws. One
    // past the limit pins the boundary, INT32_MAX the far end.
    for (int32_t length : {Math::FFTFunction::maxHistoryLength + 1, INT32_MAX}) {
        std::stringstream s;
        Core::writeString(s, "FFTFunction");
        Core::writeI32(s, 0);
        Core::writeI32(s, 3);
        Core::writeI32(s, length);
        Core::writeFloat(s, 1);
        Core::writeFloat(s, 0);
        EXPECT_THROW(Core::readObject<Math::FFTFunction>(s), std::runtime_error);
    }
}

// ---- every function through the object stream

using FunctionStream = ParamsTest;

// Serialises through the registry, so the result starts with the class name. Comparing such
// strings covers every stored field at once, without a getter for each.
std::string bytesOf(const Ref<Core::Streamable>& object)
{
    std::stringstream s;
    Core::ClassRegistry::instance().writeObject(s, object);
    return s.str();
}

// ParamsTest is already the gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FunctionRoundTrip : public ParamsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FunctionRoundTrip, KeepsEveryField)
{
    auto function = Core::refCast<Core::Function>(Core::ClassRegistry::instance().create(GetParam()));
    ASSERT_TRUE(function);
    function->setCombineMode(Core::Function::Subtract);
    // The five waveform classes share this branch through their common base; the other two types
    // have their own setters.
    if (auto periodic = Core::refCast<Math::PeriodicFunction>(function)) {
        periodic->setMin(-2);
        periodic->setMax(3);
        periodic->setFrequency(0.5f);
        periodic->setPhase(0.125f);
        periodic->setPause(0.25f);
    } else if (auto random = Core::refCast<Math::RandomFunction>(function)) {
        random->setMin(-1);
        random->setMax(4);
        random->setFrequency(3);
    } else if (auto fft = Core::refCast<Math::FFTFunction>(function)) {
        fft->setBand(12);
        fft->setHistoryLength(3);
        fft->setScale(2);
        fft->setOffset(0.5f);
    }
    const std::string bytes = bytesOf(function);
    std::istringstream in(bytes);
    const auto back = Core::readObject<Core::Function>(in);
    // The read returns a reference to the base class, so the concrete type has to be compared
    // separately.
    EXPECT_EQ(dynamicType(*back), dynamicType(*function));
    EXPECT_EQ(bytesOf(back), bytes);
    EXPECT_EQ(back->getCombineMode(), Core::Function::Subtract);
    if (Core::refCast<Math::RandomFunction>(function))
        return; // every evaluation draws a new number
    // FFTFunction stores a sample on each evaluation, so both objects must be evaluated equally
    // often for their histories to stay in step. Exact equality is fair because both run the same
    // code on the same fields.
    for (float t : {0.0f, 0.3f, 1.1f, 1.9f})
        EXPECT_EQ(back->evaluate(t), function->evaluate(t)) << t;
}

TEST_P(FunctionRoundTrip, EveryTruncationFails)
{
    const std::string bytes = bytesOf(Core::ClassRegistry::instance().create(GetParam()));
    // Starts with an empty stream and stops one byte short of the full record, which would read
    // correctly.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        std::istringstream in(bytes.substr(0, keep));
        EXPECT_THROW(Core::readObject<Core::Function>(in), std::runtime_error) << keep << " of " << bytes.size();
    }
}

// The parameter is both the registry key and the test name, so it has to be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Functions, FunctionRoundTrip,
                         ::testing::Values("RandomFunction", "SinusFunction", "SawToothFunction", "InvSawToothFunction",
                                           "TriangleFunction", "QuadFunction", "FFTFunction"),
                         [](const ::testing::TestParamInfo<const char*>& c) { return std::string(c.param); });

TEST_F(FunctionStream, StreamValuesAreNotCorrected)
{
    std::stringstream s;
    Core::writeString(s, "SinusFunction");
    Core::writeI32(s, 0);
    // The setters would turn this frequency into 0.001 and this pause into 1; the reader must keep
    // 0 and 2.
    for (float field : {0.0f, 1.0f, 0.0f, 0.0f, 2.0f}) // min, max, frequency 0, phase, pause 2
        Core::writeFloat(s, field);
    const auto sinus = Core::readObject<Math::SinusFunction>(s);
    EXPECT_EQ(sinus->getFrequency(), 0.0f);
    EXPECT_EQ(sinus->getPause(), 2.0f);
    EXPECT_EQ(sinus->evaluate(0.5f), 0.0f); // a pause above 1 rests at min; no NaN from the period
}

} // namespace
