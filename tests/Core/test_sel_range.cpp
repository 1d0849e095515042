// What an expression says it can reach over a span of times, against a scan of its values
// (the spectrum bands random between silence and their bound at every sample): every value
// lies in the range; simple expressions get a range within a stated slack of the scan's;
// expressions that can give NaN or any magnitude over the span are unbounded.
#include "Core/sel/SEL.h"
#include "Core/Spectrum.h"
#include "ParamsFixture.h"
#include "SelFormulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr int kSamples = 4000;

struct Scan {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool nan = false;
};

// The expression at kSamples + 1 times over [from, to]; the spectrum is at its bound for the
// first samples, silent for the next, then random.
Scan scan(Core::SEL& sel, float from, float to)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> level(0.0f, Core::spectrumBound);
    float* spectrum = Core::musicGetSpectrum();
    Scan s;
    for (int i = 0; i <= kSamples; ++i) {
        for (int b = 0; b < 8; ++b)
            spectrum[b] = i < 20 ? Core::spectrumBound : i < 40 ? 0.0f : level(rng);
        const float v = sel.evaluate(std::clamp(from + (to - from) * float(i) / kSamples, from, to));
        s.nan = s.nan || std::isnan(v);
        s.lo = std::min(s.lo, double(v));
        s.hi = std::max(s.hi, double(v));
    }
    std::fill(spectrum, spectrum + Core::spectrumSize, 0.0f);
    return s;
}

Core::SEL compiled(const std::string& text)
{
    Core::SEL sel;
    sel.setSource(text);
    return sel;
}

::testing::AssertionResult covers(const Core::Range& range, const Scan& s)
{
    if (!range.bounded())
        return ::testing::AssertionSuccess();
    if (!s.nan && range.lo <= s.lo && s.hi <= range.hi)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "range [" << range.lo << ", " << range.hi << "] misses the scanned ["
                                         << s.lo << ", " << s.hi << "]" << (s.nan ? " and NaN" : "");
}

struct RangeCase {
    const char* name;
    const char* text;
    float from, to;
    double slack; // how far the range may pass the scan's; negative: unbounded
};

class SELRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SELRange, HoldsEveryValue)
{
    const RangeCase& c = GetParam();
    Core::SEL sel = compiled(c.text);
    const Core::Range range = sel.range(c.from, c.to);
    const Scan s = scan(sel, c.from, c.to);
    EXPECT_TRUE(covers(range, s)) << c.text;
    if (c.slack < 0) {
        EXPECT_FALSE(range.bounded()) << c.text << ": [" << range.lo << ", " << range.hi << "]";
    } else {
        ASSERT_TRUE(range.bounded()) << c.text;
        EXPECT_GE(range.lo, s.lo - c.slack) << c.text;
        EXPECT_LE(range.hi, s.hi + c.slack) << c.text;
    }
}

const RangeCase kCases[] = {
    {"Time", "time", 2, 7, 1e-4},
    {"Affine", "time * 2 + 1", -3, 4, 1e-4},
    {"Pulse", "1 + 0.3 * sin(time * 6)", 0, 10, 1e-4},
    {"SineOverAShortSpan", "sin(time)", 0.1f, 0.2f, 1e-4}, // no peak inside: the ends
    {"CosineAroundItsTrough", "cos(time) * 3", 2, 4, 1e-3},
    {"TangentAwayFromItsPoles", "tan(time)", -1, 1, 1e-3},
    {"Square", "time ^ 2", -3, 2, 1e-3},        // least at 0 inside the span
    {"Cube", "time ^ 3", -2, 1, 1e-3},
    {"InversePowerAwayFrom0", "time ^ -2", 1, 4, 1e-3},
    {"Exponential", "2 ^ time", -1, 5, 1e-3},
    {"FractionalPower", "time ^ 0.5", 0, 9, 1e-3},
    {"Modulo", "time % 2", 0, 10, 1e-2},
    {"Absolute", "abs(time - 5)", 0, 8, 1e-3},
    {"Roots", "sqrt(time) + log(time + 1) + exp(0 - time)", 0, 9, 2},
    {"Inverses", "asin(time / 10) * 2", -10, 10, 1e-3},
    {"InverseCosine", "acos(time / 20)", -10, 10, 1e-3},
    {"InverseTangent", "atan(time)", -10, 10, 1e-3},
    // Each read of the time is its own interval: the terms' extremes add up even where they
    // fall at different times.
    {"Arcs", "asin(time / 10) + acos(time / 20) + atan(time)", -10, 10, 1.1},
    {"Steps", "floor(time) * 0.5 + ceil(time)", 0, 5, 1e-3},
    {"Degrees", "deg(time) + rad(time)", 0, 1, 1e-3},
    {"Choice", "if time <= 5 then 1 else 2 endif", 0, 10, 1e-4},
    {"ChoiceSettledByTheSpan", "if time <= 5 then 1 else 100 endif", 0, 4, 1e-4}, // the else never runs
    {"NestedChoice", "if time <= 2 then 1 else if time <= 4 then 3 else 5 endif endif", 0, 6, 1e-4},
    {"Comparison", "(time <= 3) * 10", 0, 6, 1e-4},
    {"Band", "fft(1) * 24", 0, 1, 1e-3},
    {"BandSum", "fft(1) * 0.2 + fft(2) * 0.1", 0, 1, 1e-3},
    {"BandInDenominator", "1 / (1 + fft(3) * 2)", 0, 1, 1e-3},
    {"BandOutsideTheSpectrum", "fft(time) + fft(0 - 1) + fft(9999)", 0, 3, 1e-3},
    {"UnknownNames", "zero + nothing(time) + 4", 0, 1, 1e-4},
    // What no span of times can bound.
    {"DivisionAcross0", "1 / time", -1, 1, -1},
    {"LogOfNegatives", "log(time)", -1, 1, -1},
    {"SqrtOfNegatives", "sqrt(time)", -1, 1, -1},
    {"TangentAcrossAPole", "tan(time)", 0, 3, -1},
    {"ExponentialOverflows", "exp(time)", 0, 1000, -1},
    {"FractionalPowerOfNegatives", "time ^ 0.5", -1, 1, -1},
    {"ModuloBy0", "time % (time - 1)", 0, 2, -1},
    {"InfinityMinusInfinity", "exp(time) - exp(time)", 0, 200, -1},
};
INSTANTIATE_TEST_SUITE_P(Expressions, SELRange, ::testing::ValuesIn(kCases), caseName<RangeCase>);

// With the music measured, a band read by an expression reaches its measured peak: the
// most of the bands its argument can name (rounded to the nearest band), not the bound.
TEST(SELRangeOfAMeasuredSpectrum, ReachesTheMeasuredPeaks)
{
    float peaks[Core::spectrumSize] = {};
    peaks[1] = 0.5f;
    peaks[4] = 1.5f;
    peaks[9] = 0.25f;
    const struct {
        const char* text;
        float from, to;
        double hi;
    } cases[] = {
        {"fft(1) * 24", 0, 1, 12},
        {"fft(2) * 24", 0, 1, 12},         // a neighbour's peak: float rounding may name it
        {"fft(7) * 24", 0, 1, 0},          // silent bands around it
        {"fft(time) * 2", 7.6f, 9.4f, 0.5}, // bands 8 and 9 and their neighbours 7 and 10
        {"fft(time)", 0, 20, 1.5},
        {"fft(9999) + 2", 0, 1, 2},
    };
    Core::setSpectrumReach(peaks, Core::spectrumSize);
    for (const auto& c : cases) {
        const Core::Range range = compiled(c.text).range(c.from, c.to);
        ASSERT_TRUE(range.bounded()) << c.text;
        EXPECT_NEAR(range.hi, c.hi, 1e-5) << c.text;
    }
    Core::clearSpectrumReach();
    EXPECT_NEAR(compiled("fft(7) * 24").range(0, 1).hi, 24 * Core::spectrumBound, 1e-5) << "unmeasured: the bound";
}

// The formulas a demo maker writes hold every value over spans before, around and after 0.
class SELFormulaRange : public ::testing::TestWithParam<SelReference::Formula> {};

TEST_P(SELFormulaRange, HoldsEveryValue)
{
    Core::SEL sel = compiled(GetParam().sel);
    for (const auto& [from, to] : {std::pair{0.0f, 10.0f}, std::pair{-5.0f, 5.0f}, std::pair{100.0f, 160.0f}})
        EXPECT_TRUE(covers(sel.range(from, to), scan(sel, from, to))) << "[" << from << ", " << to << "]";
    EXPECT_TRUE(sel.range(0, 10).bounded()) << "an ordinary formula over ordinary times is bounded";
}

INSTANTIATE_TEST_SUITE_P(Formulas, SELFormulaRange, ::testing::ValuesIn(SelReference::formulas),
                         caseName<SelReference::Formula>);

} // namespace
