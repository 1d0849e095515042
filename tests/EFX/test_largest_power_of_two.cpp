// The pass count rule of the doubling blurs, including the inputs that must not loop or
// overflow: below 1, negative, NaN, infinite and beyond the largest int power of two.
#include "EFX/post/LargestPowerOfTwo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct PowerCase {
    const char* name;
    float r;
    int32_t expected;
    friend void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }
};

const PowerCase kCases[] = {
    {"Zero", 0.0f, 0},
    {"BelowOne", 0.999f, 0},
    {"One", 1.0f, 1},
    {"Three", 3.0f, 2},
    {"Eight", 8.0f, 8},
    {"Fifteen", 15.0f, 8},
    {"Sixteen", 16.0f, 16},
    {"JustBelowSixteen", std::nextafter(16.0f, 0.0f), 8},
    {"Thousand", 1000.0f, 512},
    {"PowerWhoseFloatLogFallsShort", 8192.0f, 8192},
    {"Negative", -5.0f, 0},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
    {"LargestInt", float(std::numeric_limits<int32_t>::max()), 1 << 30},
    {"Infinite", std::numeric_limits<float>::infinity(), 1 << 30},
};

class LargestPowerOfTwo : public testing::TestWithParam<PowerCase> {};

TEST_P(LargestPowerOfTwo, Gives)
{
    EXPECT_EQ(EFX::largestPowerOfTwo(GetParam().r), GetParam().expected);
}

std::string powerCaseName(const testing::TestParamInfo<PowerCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LargestPowerOfTwo, testing::ValuesIn(kCases), powerCaseName);

TEST(LargestPowerOfTwoRange, EveryIntPowerGivesItselfAndItsPredecessorTheHalf)
{
    for (int k = 0; k <= 30; ++k) {
        const int32_t power = int32_t(1) << k;
        EXPECT_EQ(EFX::largestPowerOfTwo(float(power)), power) << k;
        if (k >= 1 && k <= 24) { // integers below 2^24 are exact floats
            EXPECT_EQ(EFX::largestPowerOfTwo(float(power - 1)), power / 2) << k;
        }
    }
}

} // namespace
