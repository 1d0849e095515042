/*
 * Computes gradient noise from tables held by one lazily created object. init fills a shuffled
 * index table and random gradients for one, two and three dimensions; until it runs, the noise is
 * 0. The noise functions split each coordinate into a lattice cell and offsets, pick corner
 * gradients through p_, multiply them with the offsets and blend the results with fade and mix.
 * turbulence sums noise3 over falling frequencies, while bias and gain are curves that use no
 * table.
 */
#include "Math/Perlin.h"

#include "Math/Random.h"

#include <cmath>

namespace Math {

namespace {

Perlin* singleton = nullptr;

// One coordinate's lattice cell (b0, b1 = b0 + 1, both masked) and its offsets
// from the cell's two corners.
struct Lattice {
    int b0, b1;
    float r0, r1;
};

inline Lattice lattice(float v, int mask)
{
    // Adding 4096, a multiple of the 256-cell period, keeps the cell but lifts inputs down to
    // -4096 to where truncation equals floor: v = -0.25 gives t = 4095.75, n = 4095, b0 = 255, b1
    // = 0, r0 = 0.75, r1 = -0.25.
    const float t = v + 4096.0f;
    int n = 0;
    float r0 = 0.0f;
    // Beyond ±2^31 a float is a multiple of 256, so its cell is 0 and its offset 0;
    // NaN is treated the same. This keeps the int conversion defined.
    if (std::fabs(t) < 2147483648.0f) {
        n = static_cast<int>(t); // toward zero, not floor
        r0 = t - float(n);
    }
    return {n & mask, (n + 1) & mask, r0, r0 - 1.0f};
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
inline float fade(float r) { return r * r * (3.0f - 2.0f * r); }
inline float mix(float s, float a, float b) { return a + s * (b - a); }

void normalizeGradient(float* g, int count)
{
    float s = 0;
    for (int i = 0; i < count; ++i)
        s += g[i] * g[i];
    if (s == 0)
        return;
    const float k = 1.0f / std::sqrt(s);
    for (int i = 0; i < count; ++i)
        g[i] *= k;
}

} // namespace

Perlin* Perlin::instance()
{
    if (!singleton)
        singleton = new Perlin();
    return singleton;
}

void Perlin::destroyInstance()
{
    delete singleton;
    singleton = nullptr;
}

void Perlin::init(int seed)
{
    if (seed != 0)
        seedRandom(seed);
    for (int i = 0; i < kSize; ++i) {
        p_[i] = i;
        g1_[i] = randomSigned(kSize);
        for (float& g : g2_[i])
            g = randomSigned(kSize);
        normalizeGradient(g2_[i], 2);
        for (float& g : g3_[i])
            g = randomSigned(kSize);
        normalizeGradient(g3_[i], 3);
    }
    // Swapping keeps p_ a permutation of 0..4095.
    for (int i = kSize - 1; i > 0; --i) {
        const int j = randomInt() % kSize;
        const int k = p_[i];
        p_[i] = p_[j];
        p_[j] = k;
    }
    // Must follow the shuffle. The repeated entries let a lookup add a masked coordinate to a p_
    // value without wrapping; the largest such index is 4095 + 255 = 4350.
    for (int i = 0; i < kSize + 2; ++i) {
        p_[kSize + i] = p_[i];
        g1_[kSize + i] = g1_[i];
        for (int k = 0; k < 2; ++k)
            g2_[kSize + i][k] = g2_[i][k];
        for (int k = 0; k < 3; ++k)
            g3_[kSize + i][k] = g3_[i][k];
    }
}

float Perlin::noise1(float x) const
{
    const Lattice lx = lattice(x, kMask);
    const float u = lx.r0 * g1_[p_[lx.b0]];
    const float w = lx.r1 * g1_[p_[lx.b1]];
    return mix(fade(lx.r0), u, w);
}

float Perlin::noise2(float x, float y) const
{
    const Lattice lx = lattice(x, kMask), ly = lattice(y, kMask);
    const int i = p_[lx.b0], j = p_[lx.b1];
    const int c00 = p_[i + ly.b0], c10 = p_[j + ly.b0], c01 = p_[i + ly.b1], c11 = p_[j + ly.b1];
    const auto at = [this](int c, float rx, float ry) { return rx * g2_[c][0] + ry * g2_[c][1]; };
    const float sx = fade(lx.r0);
    const float a = mix(sx, at(c00, lx.r0, ly.r0), at(c10, lx.r1, ly.r0));
    const float b = mix(sx, at(c01, lx.r0, ly.r1), at(c11, lx.r1, ly.r1));
    return mix(fade(ly.r0), a, b);
}

float Perlin::noise3(float x, float y, float z) const
{
    const Lattice lx = lattice(x, kMask), ly = lattice(y, kMask), lz = lattice(z, kMask);
    const int i = p_[lx.b0], j = p_[lx.b1];
    const int c00 = p_[i + ly.b0], c10 = p_[j + ly.b0], c01 = p_[i + ly.b1], c11 = p_[j + ly.b1];
    const auto at = [this](int c, float rx, float ry, float rz) {
        return rx * g3_[c][0] + ry * g3_[c][1] + rz * g3_[c][2];
    };
    const float sx = fade(lx.r0), sy = fade(ly.r0);

    // Blends along x, then y, on the lower z face; the upper face follows.
    float a = mix(sx, at(c00 + lz.b0, lx.r0, ly.r0, lz.r0), at(c10 + lz.b0, lx.r1, ly.r0, lz.r0));
    float b = mix(sx, at(c01 + lz.b0, lx.r0, ly.r1, lz.r0), at(c11 + lz.b0, lx.r1, ly.r1, lz.r0));
    const float e = mix(sy, a, b);

    a = mix(sx, at(c00 + lz.b1, lx.r0, ly.r0, lz.r1), at(c10 + lz.b1, lx.r1, ly.r0, lz.r1));
    b = mix(sx, at(c01 + lz.b1, lx.r0, ly.r1, lz.r1), at(c11 + lz.b1, lx.r1, ly.r1, lz.r1));
    const float f = mix(sy, a, b);

    return mix(fade(lz.r0), e, f);
}

float Perlin::turbulence(float x, float y, float z, float frequency) const
{
    if (!std::isfinite(frequency)) // halving infinity never ends
        return 0.0f;
    float sum = 0;
    // A frequency of 4 adds octaves 4, 2 and 1, weighted 1/4, 1/2 and 1.
    for (float f = frequency; f >= 1.0f; f /= 2)
        sum += std::fabs(noise3(f * x, f * y, f * z)) / f;
    return sum;
}

// Maps a = 0.5 to b: b = 0.25 gives exponent 2, and 0.5 squared is 0.25.
float Perlin::bias(float a, float b) { return std::pow(a, std::log(b) / std::log(0.5f)); }

float Perlin::gain(float a, float b)
{
    const float k = std::log(1 - b) / std::log(0.5f);
    if (a < 0.001f)
        return 0.0f;
    if (a > 0.999f)
        return 1.0f;
    // Two mirrored halves meet at 0.5; a = 0.25 gives (1 - b) / 2.
    if (a < 0.5f)
        return std::pow(2 * a, k) / 2;
    return 1 - std::pow(2 * (1 - a), k) / 2;
}

} // namespace Math
