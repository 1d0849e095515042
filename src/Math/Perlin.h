// Perlin: the gradient-noise singleton (classic Perlin noise in 1, 2 and 3-D and
// turbulence). Tables hold 4096 gradients drawn from the standard generator
// (rand), but lattice indices are masked with 255, so the noise repeats every 256
// units. Evaluation allocates nothing. Not thread-safe.
#pragma once

namespace Math {

class Perlin {
public:
    static Perlin* instance();      // created on first use; tables all zero until init
    static void destroyInstance();  // a later instance() is a new, zeroed singleton

    virtual ~Perlin() = default;

    // Fills the tables from rand(); calls srand(seed) first when seed != 0.
    void init(int seed);

    float noise1(float x) const;
    float noise2(float x, float y) const;
    float noise3(float x, float y, float z) const; // 0 at every lattice point

    // Σ |noise3(f·p)| / f over f = frequency, frequency/2, ... while f >= 1;
    // 0 when frequency < 1 or not finite.
    float turbulence(float x, float y, float z, float frequency) const;

    static float bias(float a, float b);
    static float gain(float a, float b);

private:
    static constexpr int kSize = 4096;             // gradients and permutation entries
    static constexpr int kEntries = 2 * kSize + 2; // repeated once, plus two
    static constexpr int kMask = 255;              // lattice period

    Perlin() = default;

    int p_[kEntries] = {};
    float g3_[kEntries][3] = {};
    float g2_[kEntries][2] = {};
    float g1_[kEntries] = {};
};

} // namespace Math
