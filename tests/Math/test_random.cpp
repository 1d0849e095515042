/*
 * Exercises two generators that keep their state for the whole process: a fast one whose state can
 * be read and put back, and a seeded one that gives 15-bit integers and signed steps. Because the
 * state outlives each test, the later tests save, restore or seed it before they compare
 * sequences.
 */
#include "Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

// The fast generator is process-wide and never reseeded; this must stay the first
// test in the binary to call Math::random.
TEST(FastRandom, StartsWithKnownSequence)
{
    EXPECT_FLOAT_EQ(Math::random(), -0.9959929f);
    EXPECT_FLOAT_EQ(Math::random(), 0.3473475f);
    EXPECT_FLOAT_EQ(Math::random(), -0.1306021f);
}

TEST(FastRandom, HalfOpenRangeInSteps)
{
    double sum = 0;
    for (int i = 0; i < 1 << 20; ++i) {
        const float r = Math::random();
        ASSERT_GT(r, -1.0f);
        ASSERT_LT(r, 1.0f);
        // The sum is exact in double, so only a true multiple of 2^-22 gives a whole number: r =
        // -0.5 gives 0.5 * 4194304 = 2097152.
        const double steps = (double(r) + 1) * (1 << 22);
        ASSERT_EQ(steps, std::floor(steps)) << r; // multiples of 2^-22
        sum += r;
    }
    // The mean of this many even draws strays by about 0.0006, so 0.01 leaves ample room.
    EXPECT_NEAR(sum / (1 << 20), 0, 0.01);
}

TEST(FastRandom, StateReplaysTheSequence)
{
    const uint32_t saved = Math::getRandomState();
    const float a = Math::random(), b = Math::random();
    Math::setRandomState(saved);
    EXPECT_EQ(Math::random(), a);
    EXPECT_EQ(Math::random(), b);
    Math::setRandomState(2); // even: the generator would collapse to 0
    EXPECT_EQ(Math::getRandomState() & 1u, 1u);
    // Later draws go on from the saved state, not from the one forced above.
    Math::setRandomState(saved);
}

TEST(StandardRandom, SeededSequenceRepeatsIn15Bits)
{
    Math::seedRandom(42);
    int first[8];
    for (int& v : first) {
        v = Math::randomInt();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    Math::seedRandom(42);
    for (int v : first)
        EXPECT_EQ(Math::randomInt(), v);
}

TEST(StandardRandom, SignedSteps)
{
    Math::seedRandom(3);
    std::set<float> seen;
    for (int i = 0; i < 20000; ++i) {
        const float r = Math::randomSigned(4);
        seen.insert(r);
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 0.75f);
        ASSERT_EQ(r * 4, std::floor(r * 4)); // multiples of 1/4
    }
    // The steps are k/4 for k from -4 to 3, so 1 itself is never reached; 20000 draws leave
    // practically no chance of missing one.
    EXPECT_EQ(seen.size(), 8u); // -1, -0.75, ..., 0.75
    for (int i = 0; i < 1000; ++i) {
        const float r = Math::randomSigned(4096);
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 4095.0f / 4096);
        ASSERT_EQ(r * 4096, std::floor(r * 4096));
    }
    EXPECT_EQ(Math::randomSigned(0), 0); // would take a value mod 0
    EXPECT_EQ(Math::randomSigned(-5), 0);
    const float wide = Math::randomSigned(2000000000); // 2n overflows an int
    EXPECT_GE(wide, -1.0f);
    EXPECT_LT(wide, 1.0f);
}
