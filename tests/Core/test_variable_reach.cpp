// How far a parameter reaches over a span of times: its stored value, or its envelope's
// range, through its function by the combine mode, as the largest magnitude of any
// component. Each case is checked against the variable evaluated densely over the span.
#include "Core/Spectrum.h"
#include "Core/sel/SEL.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"
#include "Math/VectorEnvelope.h"
#include "ParamsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Core::Ref;

Ref<Core::Function> sine(float min, float max, int32_t mode = Core::Function::Add)
{
    Ref<Math::SinusFunction> f(new Math::SinusFunction);
    f->setMin(min);
    f->setMax(max);
    f->setFrequency(0.7f);
    f->setCombineMode(mode);
    return f;
}

Ref<Core::Function> expression(const char* text)
{
    Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(text);
    return sel;
}

Ref<Math::Envelope> ramp(float v0, float v1) // linear over [0, 10]
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::Envelope::makeLinearKey(v0, 0));
    envelope->insertKey(Math::Envelope::makeLinearKey(v1, 10));
    return envelope;
}

// The largest magnitude among the components the variable evaluates to at the time.
double magnitudeAt(Core::Variable& variable, float time)
{
    // The value object has to match the variable's kind to be filled. Whatever is neither float
    // nor integer falls through to the two-component value, so a further kind in the table needs
    // its own branch here.
    if (dynamic_cast<Core::FloatVariable*>(&variable)) {
        Core::FloatValue v;
        variable.evaluate(time, &v);
        return std::fabs(v.getValue());
    }
    if (dynamic_cast<Core::IntegerVariable*>(&variable)) {
        Core::IntegerValue v;
        variable.evaluate(time, &v);
        return std::fabs(double(v.getValue()));
    }
    Core::Vector2Value v;
    variable.evaluate(time, &v);
    return std::max(std::fabs(v.getValue().x), std::fabs(v.getValue().y));
}

struct ReachCase {
    const char* name;
    // A factory rather than a variable: the table is built during static initialisation, while the
    // variable is made inside the test that uses it.
    std::function<Ref<Core::Variable>()> make;
    float from, to;
    double expected; // +infinity: unbounded
};

class VariableReach : public ::testing::TestWithParam<ReachCase> {
protected:
    // The spectrum is shared by the whole program, so the band raised in the test is cleared
    // before another test can read it.
    void TearDown() override { std::fill(Core::musicGetSpectrum(), Core::musicGetSpectrum() + Core::spectrumSize, 0.0f); }
};

TEST_P(VariableReach, BoundsEveryEvaluation)
{
    const ReachCase& c = GetParam();
    const Ref<Core::Variable> variable = c.make();
    // Taken before the band is raised below, so the bound has to cover levels the music reaches
    // later, not just the current ones.
    const double reach = variable->reach(c.from, c.to);
    // An infinite bound leaves nothing to sample against, and the difference of two infinities is
    // NaN, which the tolerance check below would reject.
    if (std::isinf(c.expected)) {
        EXPECT_TRUE(std::isinf(reach)) << reach;
        return;
    }
    // The tolerance is relative above 1 and absolute below it: 0.031 for an expected 31, 0.001 for
    // 0.5.
    EXPECT_NEAR(reach, c.expected, 1e-3 * std::max(1.0, c.expected));
    Core::musicGetSpectrum()[1] = Core::spectrumBound; // the loudest band the music can give
    double most = 0;
    // Both ends are sampled, in steps of 0.005 for a span of 10. The min keeps float rounding from
    // stepping past the end of the span.
    for (int i = 0; i <= 2000; ++i)
        most = std::max(most, magnitudeAt(*variable, std::min(c.to, c.from + (c.to - c.from) * float(i) / 2000)));
    // No tolerance on this side: a reach even slightly below a sampled magnitude is not a bound.
    EXPECT_LE(most, reach);
}

// V is named by the caller and T deduced, so a lambda converts to the std::function parameter.
// Both arguments are captured by copy because the factory runs long after this call returns. An
// empty animate must be skipped, since calling it would throw.
template <class V, class T>
std::function<Ref<Core::Variable>()> stored(T value, const std::function<void(V&)>& animate = {})
{
    return [=] {
        Ref<V> variable(new V);
        variable->setValue(value);
        if (animate)
            animate(*variable);
        return Ref<Core::Variable>(variable);
    };
}

using Float = Core::FloatVariable;
using Integer = Core::IntegerVariable;
using Vector2 = Core::Vector2Variable;

// The bound is the larger magnitude of the two ends of the range. PulseSubtracted gives 5 - [0, 8]
// = [-3, 5], hence 5; VectorFunctionOnOneComponent leaves x at 1 and takes y to 2 + 10 = 12.
const ReachCase kCases[] = {
    {"StoredFloat", stored<Float>(-2.5f), 0, 10, 2.5},
    {"StoredInteger", stored<Integer>(-7), 0, 10, 7},
    {"StoredVector", stored<Vector2>(Math::Vector2(1, -3)), 0, 10, 3},
    {"PulseAdded", stored<Float>(1.0f, [](Float& v) { v.setFunction(sine(0, 0.3f)); }), 0, 10, 1.3},
    {"PulseMultiplied", stored<Float>(2.0f, [](Float& v) { v.setFunction(sine(1, 1.5f, Core::Function::Multiply)); }), 0,
     10, 3},
    {"PulseSubtracted", stored<Float>(5.0f, [](Float& v) { v.setFunction(sine(0, 8, Core::Function::Subtract)); }), 0,
     10, 5},
    {"EnvelopeOverHalfItsKeys", stored<Float>(0.0f, [](Float& v) { v.setEnvelope(ramp(0, 10)); }), 0, 5, 5},
    {"EnvelopePlusTime",
     stored<Float>(0.0f,
                   [](Float& v) {
                       // At time 5 the envelope is halfway to 10 and the expression adds the time
                       // itself: 5 + 5 = 10.
                       v.setEnvelope(ramp(0, 10));
                       v.setFunction(expression("time"));
                   }),
     0, 5, 10},
    {"IntegerEnvelopeFloored",
     stored<Integer>(0,
                     [](Integer& v) {
                         v.setEnvelope(ramp(1.5f, 4.7f));
                         v.setFunction(expression("0.5"));
                     }),
     0, 10, 4}, // floor(4.7) + 0.5, floored again
    {"VectorFunctionOnOneComponent",
     stored<Vector2>(Math::Vector2(1, 2), [](Vector2& v) { v.setFunction(1, sine(0, 10)); }), 0, 10, 12},
    {"VectorEnvelope",
     stored<Vector2>(Math::Vector2(0, 0),
                     [](Vector2& v) { v.setEnvelope(Ref<Math::Vector2Envelope>(new Math::Vector2Envelope(ramp(0, -6), ramp(1, 2)))); }),
     0, 10, 6},
    {"SpectrumBand",
     stored<Float>(1.0f,
                   [](Float& v) {
                       // The stored 1 leaves 30 of the expected 31 to the band, twice its scale of
                       // 15.
                       Ref<Math::FFTFunction> f(new Math::FFTFunction);
                       f->setBand(1);
                       f->setScale(15);
                       v.setFunction(f);
                   }),
     0, 10, 31},
    {"NaNStoredUnderAFunction", stored<Float>(NAN, [](Float& v) { v.setFunction(sine(0, 1)); }), 0, 10, INFINITY},
    {"UnboundedExpression", stored<Float>(1.0f, [](Float& v) { v.setFunction(expression("1 / (time - 5)")); }), 0, 10,
     INFINITY},
};
INSTANTIATE_TEST_SUITE_P(Kinds, VariableReach, ::testing::ValuesIn(kCases), caseName<ReachCase>);

} // namespace
