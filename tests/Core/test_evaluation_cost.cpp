// What one evaluation of a parameter costs, by kind: a stored value or a cheap function a
// few updates, a spectrum function by its history, an expression by its length, an
// envelope by its key search and bisection, a text by its copy; and a map sums them.
#include "Core/sel/SEL.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"
#include "Math/RandomFunction.h"
#include "ParamsFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Core::Ref;

// Builds variables fed by a stored value, a function, an expression, an envelope or a text, and
// checks the updates and bytes that evaluationCost() reports for each. Small factories make the
// inputs, a table pairs each with its bounds, and one parameterized test runs the table. Two
// further tests check the sum over a map and a spectrum whose history shrinks. This constant is a
// double, so the quotients in the table are not truncated.
constexpr double kLongest = Math::FFTFunction::maxHistoryLength;

Ref<Core::Function> spectrum(int32_t history)
{
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setHistoryLength(history);
    return fft;
}

Ref<Core::Function> expression(const std::string& text)
{
    Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(text);
    return sel;
}

// "time + time + ...": `terms` loads and terms - 1 additions.
std::string sumOfTimes(int terms)
{
    // Three terms give "time + time + time"; a count of one or less still gives "time".
    std::string text = "time";
    for (int i = 1; i < terms; ++i)
        text += " + time";
    return text;
}

Ref<Core::Variable> floatWith(const Ref<Core::Function>& function)
{
    Ref<Core::FloatVariable> v(new Core::FloatVariable);
    v->setFunction(function);
    return v;
}

Ref<Core::Variable> floatFollowing(int keys, int32_t shape)
{
    Ref<Math::Envelope> envelope(new Math::Envelope);
    // The third argument grows with k, so keys are inserted in ascending order and stay distinct:
    // a float holds every integer up to 65536 exactly. The second cycles through 0, 1, 2, so
    // neighbouring keys differ.
    for (int k = 0; k < keys; ++k)
        envelope->insertKey(Math::Envelope::makeKey(shape, float(k % 3), float(k), 0, 0, 0, 0.5f, 0.5f, -0.5f, 0));
    Ref<Core::FloatVariable> v(new Core::FloatVariable);
    v->setEnvelope(envelope);
    return v;
}

// Equal bounds pin the count exactly; a range leaves room for calibration. make is a factory, so a
// variable is built inside the running test and not while the static table is initialized.
struct CostCase {
    const char* name;
    std::function<Ref<Core::Variable>()> make;
    double leastUpdates, mostUpdates; // the calibration may move within these
    double bytes;
};

class EvaluationCost : public ParamsTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(EvaluationCost, CountsWhatOneEvaluationDoes)
{
    const Core::FrameCost cost = GetParam().make()->evaluationCost();
    EXPECT_GE(cost.updates, GetParam().leastUpdates);
    EXPECT_LE(cost.updates, GetParam().mostUpdates);
    EXPECT_EQ(cost.bytes, GetParam().bytes);
    // Evaluating a parameter draws nothing, so the drawing part of the cost must stay at zero.
    EXPECT_EQ(cost.triangles + cost.draws + cost.vertices + cost.fill, 0);
}

// A variable alone costs 1 update and a cheap function adds 1, hence 2. The long expression has
// 5000 loads and 4999 additions, 9999 operations, just under its upper bound of 10002. 65536 keys
// take about 16 halvings to search, so at most 8 updates are allowed; a cost linear in the keys
// would fail.
const CostCase kCosts[] = {
    {"StoredValue", [] { return Ref<Core::Variable>(new Core::FloatVariable); }, 1, 1, 0},
    {"Sine", [] { return floatWith(new Math::SinusFunction); }, 2, 2, 0},
    {"EnvelopeWave", [] { return floatWith(new Math::TriangleFunction); }, 2, 2, 0},
    {"Random", [] { return floatWith(new Math::RandomFunction); }, 2, 2, 0},
    {"SpectrumWithoutHistory", [] { return floatWith(spectrum(0)); }, 2, 2, 0},
    {"SpectrumOfTheLongestHistory", [] { return floatWith(spectrum(int32_t(kLongest))); },
     2 + kLongest / Math::FFTFunction::kSamplesPerUpdate, 2 + kLongest / Math::FFTFunction::kSamplesPerUpdate,
     kLongest * sizeof(float)},
    {"ShortExpression", [] { return floatWith(expression("time")); }, 2, 4, 0},
    {"LongExpressionByItsLength", [] { return floatWith(expression(sumOfTimes(5000))); }, 5000, 10002, 0},
    {"FewKeys", [] { return floatFollowing(2, Math::Envelope::KeyShape::Linear); }, 2, 3, 0},
    {"ManyKeysByTheSearch", [] { return floatFollowing(1 << 16, Math::Envelope::KeyShape::Linear); }, 4, 8, 0},
    {"Bezier2DKeysByTheBisection", [] { return floatFollowing(3, Math::Envelope::KeyShape::Bezier2D); }, 32, 300, 0},
    {"VectorSumsItsComponents", [] {
         // The vector counts 1 for itself, then each component adds 1 plus its spectrum's share;
         // the bytes are three full histories.
         Ref<Core::Vector3Variable> v(new Core::Vector3Variable);
         for (int i = 0; i < 3; ++i)
             v->setFunction(i, spectrum(int32_t(kLongest)));
         return Ref<Core::Variable>(v);
     }, 1 + 3 * (1 + kLongest / Math::FFTFunction::kSamplesPerUpdate),
     1 + 3 * (1 + kLongest / Math::FFTFunction::kSamplesPerUpdate), 3 * kLongest * sizeof(float)},
    {"TextByItsCopy", [] {
         // The copy of 65536 characters is charged as updates, so the bytes column stays 0.
         Ref<Core::StringVariable> v(new Core::StringVariable);
         v->setValue(std::string(1 << 16, 'x'));
         return Ref<Core::Variable>(v);
     }, 1 + (1 << 16) / Core::StringVariable::kBytesPerUpdate, 1 + (1 << 16) / Core::StringVariable::kBytesPerUpdate, 0},
};
// GoogleTest needs the generated names to be unique and made of letters, digits or underscores,
// which limits what a row may be called.
INSTANTIATE_TEST_SUITE_P(Kinds, EvaluationCost, ::testing::ValuesIn(kCosts), caseName<CostCase>);

TEST_F(ParamsTest, MapCostsEachOfItsVariablesOnce)
{
    Core::VariableMap map;
    // An empty map costs nothing, so the sum below has no share for the map itself.
    EXPECT_EQ(map.evaluationCost().updates, 0);
    const Ref<Core::Variable> a = floatWith(spectrum(1024));
    const Ref<Core::Variable> b = floatWith(expression(sumOfTimes(100)));
    map.addVariable("A", a, "");
    map.addVariable("B", b, "");
    const Core::FrameCost cost = map.evaluationCost();
    EXPECT_EQ(cost.updates, a->evaluationCost().updates + b->evaluationCost().updates);
    // Only A reads a spectrum; the expression in B adds no bytes.
    EXPECT_EQ(cost.bytes, 1024 * sizeof(float));
}

// A spectrum function's cost follows the history it holds now, not an earlier one.
TEST_F(ParamsTest, SpectrumCostFollowsItsHistory)
{
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setHistoryLength(4096);
    const double longer = fft->evaluationCost().updates;
    // Shrinking from 4096 to 16 would expose a cost that remembers the largest history. Updates
    // are only compared, while bytes must match the 16 floats exactly.
    fft->setHistoryLength(16);
    EXPECT_LT(fft->evaluationCost().updates, longer);
    EXPECT_EQ(fft->evaluationCost().bytes, 16 * sizeof(float));
}

} // namespace
