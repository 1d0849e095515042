/*
 * Checks the Perlin singleton against a reference implementation, then against properties of its
 * own: zeros at whole-number points, a period of 256, defined results for huge and NaN input, and
 * the octave sum. Both sides fill their tables from a seeded random sequence, so they agree only
 * when each init starts from the same generator state. The fixture destroys the singleton before
 * and after each test, which keeps filled tables from leaking into the next one. The shaping
 * functions are static and are tested without the fixture.
 */
#include "Math/Perlin.h"
#include "Math/Random.h"

#include "Math/ReferenceNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using Math::Perlin;

namespace {

// Each test starts from a fresh singleton and leaves none behind.
class PerlinTest : public testing::Test {
protected:
    void SetUp() override { Perlin::destroyInstance(); }
    void TearDown() override { Perlin::destroyInstance(); }

    // Our noise and the reference, both built after srand(seed).
    void buildBoth(int seed)
    {
        Math::seedRandom(seed);
        reference->init();
        // A non-zero seed makes init reseed by itself, so it starts from the same state the
        // reference did, even though reference->init() has already drawn numbers.
        Perlin::instance()->init(seed);
    }

    std::unique_ptr<MathTest::ReferenceNoise> reference = std::make_unique<MathTest::ReferenceNoise>();
    // The fixture is constructed anew for each test, so the sample sequence restarts from 99 and
    // does not depend on which tests ran before.
    std::mt19937 rng{99};
    float coordinate(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
};

} // namespace

TEST_F(PerlinTest, MatchesReferenceBuiltFromStandardGenerator)
{
    buildBoth(1234);
    const Perlin& noise = *Perlin::instance();
    for (int k = 0; k < 20000; ++k) {
        const float v[3] = {coordinate(-300, 300), coordinate(-300, 300), coordinate(-300, 300)};
        ASSERT_NEAR(noise.noise1(v[0]), reference->noise1(v[0]), 1e-6f);
        ASSERT_NEAR(noise.noise2(v[0], v[1]), reference->noise2(v), 1e-6f);
        ASSERT_NEAR(noise.noise3(v[0], v[1], v[2]), reference->noise3(v), 1e-6f);
    }
}

TEST_F(PerlinTest, ZeroSeedKeepsGeneratorState)
{
    Math::seedRandom(77);
    reference->init();
    // Reseeding undoes the draws made by reference->init(). Without it init(0) would carry on
    // further down the sequence and build different tables.
    Math::seedRandom(77);
    Perlin::instance()->init(0); // does not reseed: continues from srand(77)
    const float v[3] = {1.3f, -7.7f, 20.2f};
    EXPECT_NEAR(Perlin::instance()->noise3(v[0], v[1], v[2]), reference->noise3(v), 1e-6f);

    // A different seed gives a different field.
    const float before = Perlin::instance()->noise3(v[0], v[1], v[2]);
    Perlin::instance()->init(78);
    EXPECT_NE(Perlin::instance()->noise3(v[0], v[1], v[2]), before);
}

TEST_F(PerlinTest, UninitialisedTablesGiveZero)
{
    // SetUp has just destroyed the old instance and nothing calls init here, so these reads see a
    // newly created object.
    EXPECT_EQ(Perlin::instance()->noise1(0.5f), 0);
    EXPECT_EQ(Perlin::instance()->noise3(0.5f, 1.25f, -3.75f), 0);
}

TEST_F(PerlinTest, ZeroAtLatticePoints)
{
    buildBoth(5);
    const Perlin& noise = *Perlin::instance();
    // The range passes ±256, so wrapped cells are covered as well. The comparison is exact because
    // the offset inside the cell is 0 at whole numbers.
    for (int x = -300; x <= 300; x += 7) {
        const float f = float(x);
        EXPECT_EQ(noise.noise1(f), 0);
        EXPECT_EQ(noise.noise2(f, -f), 0);
        EXPECT_EQ(noise.noise3(f, 3, -f), 0);
    }
}

TEST_F(PerlinTest, RepeatsEvery256Units)
{
    buildBoth(6);
    const Perlin& noise = *Perlin::instance();
    for (int k = 0; k < 1000; ++k) {
        // Multiples of 1/64 keep x + 4096 and x + 4352 exact in single precision.
        const float x = std::round(coordinate(0, 3000) * 64) / 64, y = std::round(coordinate(0, 3000) * 64) / 64;
        ASSERT_EQ(noise.noise1(x), noise.noise1(x + 256));
        // y - 256 can fall to -256, which is still above -4096, where truncation would stop
        // matching floor and break the period.
        ASSERT_EQ(noise.noise2(x, y), noise.noise2(x + 256, y - 256));
        ASSERT_EQ(noise.noise3(x, y, 0.5f), noise.noise3(x, y + 256, 256.5f));
    }
    // A field that is zero everywhere would pass the loop above, so two points off the lattice
    // must be non-zero.
    const float values[] = {noise.noise3(0.3f, 0.6f, 0.9f), noise.noise3(10.5f, 2.25f, 7.75f)};
    EXPECT_NE(values[0], 0);
    EXPECT_NE(values[1], 0);
}

TEST_F(PerlinTest, CellsBelowOffsetAreTruncatedTowardZero)
{
    buildBoth(7);
    // x + 4096 = -0.25 truncates to cell 0 with offset -0.25, as the reference does;
    // the floor cell would have been -1 with offset 0.75.
    const float v[3] = {-4096.25f, 0.5f, 0.5f};
    EXPECT_NEAR(Perlin::instance()->noise1(v[0]), reference->noise1(v[0]), 1e-6f);
    EXPECT_NEAR(Perlin::instance()->noise3(v[0], v[1], v[2]), reference->noise3(v), 1e-6f);
    // Adding 256 gives -3840.25, which lands at 255.75 after the 4096 shift: cell 255, offset
    // 0.75. That differs from cell 0 with offset -0.25, so the period does not hold below -4096.
    EXPECT_NE(Perlin::instance()->noise1(v[0]), Perlin::instance()->noise1(v[0] + 256));
}

TEST_F(PerlinTest, HugeAndNaNCoordinatesStayDefined)
{
    buildBoth(8);
    const Perlin& noise = *Perlin::instance();
    // Past ±2^31 a float is a multiple of 256: the lattice cell of 0, offset 0.
    EXPECT_EQ(noise.noise1(1e12f), 0);
    EXPECT_EQ(noise.noise3(1e12f, 0.3f, 0.7f), noise.noise3(0, 0.3f, 0.7f));
    EXPECT_EQ(noise.noise3(0.3f, -1e20f, 0.7f), noise.noise3(0.3f, 0, 0.7f));
    // NaN is treated as coordinate 0. NaN never equals anything, so the equality also shows that
    // the result is a number.
    EXPECT_EQ(noise.noise2(std::nanf(""), 0.5f), noise.noise2(0, 0.5f));
    EXPECT_TRUE(std::isfinite(noise.noise3(INFINITY, -INFINITY, 0.5f)));
}

TEST_F(PerlinTest, TurbulenceSumsOctavesDownToOne)
{
    buildBoth(9);
    const Perlin& noise = *Perlin::instance();
    const float x = 0.37f, y = 1.91f, z = -2.45f;
    // The octaves stop once the frequency is below 1, so a start at 0.5 adds no term.
    EXPECT_EQ(noise.turbulence(x, y, z, 0.5f), 0);
    // Starting at 4 gives the frequencies 4, 2 and 1, each term divided by its own frequency.
    const float expected = std::fabs(noise.noise3(4 * x, 4 * y, 4 * z)) / 4 +
                           std::fabs(noise.noise3(2 * x, 2 * y, 2 * z)) / 2 + std::fabs(noise.noise3(x, y, z));
    EXPECT_FLOAT_EQ(noise.turbulence(x, y, z, 4), expected);
    EXPECT_FLOAT_EQ(noise.turbulence(x, y, z, 1), std::fabs(noise.noise3(x, y, z)));
    EXPECT_EQ(noise.turbulence(x, y, z, INFINITY), 0); // would halve forever
    EXPECT_EQ(noise.turbulence(x, y, z, std::nanf("")), 0);
}

TEST(PerlinShaping, BiasAndGain)
{
    // Arguments this close to either end give exactly 0 or 1, whatever the second argument would
    // make of them.
    EXPECT_EQ(Perlin::gain(0.0005f, 0.3f), 0);
    EXPECT_EQ(Perlin::gain(0.9995f, 0.3f), 1);
    EXPECT_FLOAT_EQ(Perlin::gain(0.25f, 0.5f), 0.25f); // b = 0.5 is the identity
    EXPECT_FLOAT_EQ(Perlin::gain(0.75f, 0.5f), 0.75f);
    // The midpoint stays put for a gain other than 0.5 too.
    EXPECT_FLOAT_EQ(Perlin::gain(0.5f, 0.8f), 0.5f);
    EXPECT_FLOAT_EQ(Perlin::bias(0.3f, 0.5f), 0.3f);
    EXPECT_FLOAT_EQ(Perlin::bias(0.5f, 0.8f), 0.8f); // bias(0.5, b) = b
}
