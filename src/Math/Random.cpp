#include "Math/Random.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Math {

namespace {
uint32_t fastSeed = 1; // odd forever: the multiplier is odd
} // namespace

void seedRandom(int seed) { std::srand(static_cast<unsigned>(seed)); }

int randomInt() { return std::rand() % 32768; }

float randomSigned(int n)
{
    if (n <= 0) // no multiples of 1/n to give (and mod 0 is undefined)
        return 0.0f;
    const int64_t span = 2 * int64_t(n);
    return float(int64_t(randomInt()) % span - n) / float(n);
}

float random()
{
    fastSeed *= 16807u;
    // Sign 0, the exponent of 2.0 and the seed's low 23 bits: a float in [2, 4).
    const uint32_t bits = 0x40000000u | (fastSeed & 0x007fffffu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 3.0f;
}

uint32_t getRandomState() { return fastSeed; }

void setRandomState(uint32_t state) { fastSeed = state | 1u; }

} // namespace Math
