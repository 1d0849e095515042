/*
 * Tables of inputs and expected results pin down the limits: negative and NaN requests give 0,
 * oversized ones give the cap, and the rest pass through or lose their fraction. Each loop streams
 * the input into the failure message, so a failing row can be told from its neighbours.
 */
#include "EFX/procedural/ProceduralLimits.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ProceduralLimits, GridSizes)
{
    const struct { int asked, given; } cases[] = {
        {-5, 0}, {0, 0}, {1, 1}, {24, 24}, {256, 256}, {257, 256}, {std::numeric_limits<int>::max(), 256}};
    for (const auto& c : cases)
        EXPECT_EQ(EFX::clampGridSize(c.asked, 256), c.given) << c.asked;
}

TEST(ProceduralLimits, CountsFromFloats)
{
    // Converting NaN or infinity to int is undefined in C++, so these rows need the range settled
    // before the cast. Fractions are dropped: 40.9 gives 40.
    const struct { float asked; int given; } cases[] = {
        {kNaN, 0}, {-kInf, 0}, {-3.5f, 0}, {0.0f, 0}, {0.99f, 0}, {40.0f, 40},
        {40.9f, 40}, {65536.0f, 65536}, {1e9f, 65536}, {kInf, 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(EFX::clampCount(c.asked, EFX::kMaxDeformations), c.given) << c.asked;
}

TEST(ProceduralLimits, BoundsFromFloats)
{
    const struct { float asked; int given; } cases[] = {
        {kNaN, 0}, {-1e30f, 0}, {-0.5f, 0}, {3.9f, 3}, {32.0f, 32}, {1e30f, 32}, {kInf, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(EFX::clampToInt(c.asked, 0, 32), c.given) << c.asked;
}

TEST(ProceduralLimits, KnivesAndCreationCounts)
{
    for (const auto& c : {std::pair{-7, 0}, {0, 0}, {1, 1}, {64, 64}, {65, 64}, {std::numeric_limits<int>::max(), 64}})
        EXPECT_EQ(EFX::clampKnives(c.first), c.second) << c.first;
    // Partial results round up: 1 × 2.5 gives 3 and 0.1 × 0.1 gives 1. Two negatives give 0
    // despite their positive product.
    const struct { float seconds, perSecond; int count; } cases[] = {
        {10, 5, 50}, {1, 2.5f, 3}, {0.1f, 0.1f, 1}, {0, 5, 0}, {10, 0, 0}, {10, -1, 0}, {-10, 5, 0},
        {kNaN, 5, 0}, {10, kNaN, 0}, {kInf, 5, 0}, {10, kInf, 0}, {-kInf, -5, 0}, {1e6f, 1e6f, 256},
        {1e3f, 10, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(EFX::creationCount(c.seconds, c.perSecond), c.count) << c.seconds << " s at " << c.perSecond;
}

TEST(ProceduralLimits, TentacleIterationsKeepTheWorkBounded)
{
    EXPECT_EQ(EFX::clampTentacleIterations(10, 8), 10);
    EXPECT_EQ(EFX::clampTentacleIterations(-1, 8), 0);
    // Zero must not end up as a divisor when the work is shared out.
    EXPECT_EQ(EFX::clampTentacleIterations(10, 0), 0);
    EXPECT_EQ(EFX::clampTentacleIterations(1 << 30, 256), 16); // 16 · 256² = 2^20
    EXPECT_EQ(EFX::clampTentacleIterations(1 << 30, 1), 1 << 20);
}

} // namespace
