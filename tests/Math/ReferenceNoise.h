// Classic gradient noise written the way it was first published (setup macro,
// at3/s_curve/lerp helpers), with 4096-entry tables and a lattice mask of 255.
// Tests use it as an independent reference for Math::Perlin; the benchmark uses it
// as the plain loop to beat. It draws from the same standard generator.
#pragma once

#include <cmath>
#include <cstdlib>

namespace MathTest {

class ReferenceNoise {
public:
    enum { B = 0x1000, BM = 0xff, N = 0x1000 };

    // Fills the tables from rand() exactly as the published init does.
    void init()
    {
        // Each entry takes six draws: one for g1, two for g2, three for g3. The shuffle draws
        // after all of them, so changing the order of the draws changes the tables for a given
        // seed.
        for (int i = 0; i < B; i++) {
            p[i] = i;
            // Maps a draw to [-1, 1): 0 gives -1 and 8191 gives 4095/4096. The cast to float comes
            // before the division, which would otherwise be an integer one.
            g1[i] = float((draw() % (B + B)) - B) / B;
            for (int j = 0; j < 2; j++)
                g2[i][j] = float((draw() % (B + B)) - B) / B;
            normalize(g2[i], 2);
            for (int j = 0; j < 3; j++)
                g3[i][j] = float((draw() % (B + B)) - B) / B;
            normalize(g3[i], 3);
        }
        // Swaps keep p a permutation of 0 to 4095. The partner is drawn from the whole table, not
        // just from the entries up to i.
        for (int i = B - 1; i > 0; i--) {
            const int k = p[i];
            const int j = draw() % B;
            p[i] = p[j];
            p[j] = k;
        }
        // Repeats the start of the tables past their end, so a sum of a table entry and a lattice
        // index needs no wrap: the largest is 4095 + 255 = 4350.
        for (int i = 0; i < B + 2; i++) {
            p[B + i] = p[i];
            g1[B + i] = g1[i];
            for (int j = 0; j < 2; j++)
                g2[B + i][j] = g2[i][j];
            for (int j = 0; j < 3; j++)
                g3[B + i][j] = g3[i][j];
        }
    }

// The macro arguments are pasted without parentheses, so they must be plain names. This one eases
// from 0 to 1 with zero slope at both ends; 0.25 gives 0.15625.
#define REF_S_CURVE(t) (t * t * (3.0f - 2.0f * t))
#define REF_LERP(t, a, b) (a + t * (b - a))
// Uses the caller's vec and t. Adding 4096 makes the cast round down for coordinates from -4096
// up, and as a multiple of 256 it leaves the lattice cell unchanged. For -0.25, t is 4095.75, b0
// is 255, b1 wraps to 0, r0 is 0.75 and r1 is -0.25.
#define REF_SETUP(i, b0, b1, r0, r1) \
    t = vec[i] + N;                  \
    b0 = ((int)t) & BM;              \
    b1 = (b0 + 1) & BM;              \
    r0 = t - (int)t;                 \
    r1 = r0 - 1.0f;
#define REF_AT2(rx, ry) (rx * q[0] + ry * q[1])
#define REF_AT3(rx, ry, rz) (rx * q[0] + ry * q[1] + rz * q[2])

    float noise1(float arg) const
    {
        int bx0, bx1;
        float rx0, rx1, sx, t, u, v;
        const float vec[1] = {arg};
        REF_SETUP(0, bx0, bx1, rx0, rx1);
        sx = REF_S_CURVE(rx0);
        u = rx0 * g1[p[bx0]];
        v = rx1 * g1[p[bx1]];
        return REF_LERP(sx, u, v);
    }

    float noise2(const float vec[2]) const
    {
        int bx0, bx1, by0, by1, b00, b10, b01, b11;
        float rx0, rx1, ry0, ry1, sx, sy, a, b, t, u, v;
        const float* q;
        int i, j;
        REF_SETUP(0, bx0, bx1, rx0, rx1);
        REF_SETUP(1, by0, by1, ry0, ry1);
        // Hashes x first, then adds y and hashes again, giving one gradient index for each of the
        // four corners.
        i = p[bx0];
        j = p[bx1];
        b00 = p[i + by0];
        b10 = p[j + by0];
        b01 = p[i + by1];
        b11 = p[j + by1];
        sx = REF_S_CURVE(rx0);
        sy = REF_S_CURVE(ry0);
        q = g2[b00]; u = REF_AT2(rx0, ry0);
        q = g2[b10]; v = REF_AT2(rx1, ry0);
        a = REF_LERP(sx, u, v);
        q = g2[b01]; u = REF_AT2(rx0, ry1);
        q = g2[b11]; v = REF_AT2(rx1, ry1);
        b = REF_LERP(sx, u, v);
        return REF_LERP(sy, a, b);
    }

    float noise3(const float vec[3]) const
    {
        int bx0, bx1, by0, by1, bz0, bz1, b00, b10, b01, b11;
        float rx0, rx1, ry0, ry1, rz0, rz1, sy, sz, a, b, c, d, t, u, v;
        const float* q;
        int i, j;
        REF_SETUP(0, bx0, bx1, rx0, rx1);
        REF_SETUP(1, by0, by1, ry0, ry1);
        REF_SETUP(2, bz0, bz1, rz0, rz1);
        i = p[bx0];
        j = p[bx1];
        b00 = p[i + by0];
        b10 = p[j + by0];
        b01 = p[i + by1];
        b11 = p[j + by1];
        // t was scratch space for REF_SETUP and now holds the x weight, so this must follow the
        // last setup.
        t = REF_S_CURVE(rx0);
        sy = REF_S_CURVE(ry0);
        sz = REF_S_CURVE(rz0);
        // z is added to the hashed index without another lookup in p, which relies on the repeated
        // part of g3.
        q = g3[b00 + bz0]; u = REF_AT3(rx0, ry0, rz0);
        q = g3[b10 + bz0]; v = REF_AT3(rx1, ry0, rz0);
        a = REF_LERP(t, u, v);
        q = g3[b01 + bz0]; u = REF_AT3(rx0, ry1, rz0);
        q = g3[b11 + bz0]; v = REF_AT3(rx1, ry1, rz0);
        b = REF_LERP(t, u, v);
        c = REF_LERP(sy, a, b);
        q = g3[b00 + bz1]; u = REF_AT3(rx0, ry0, rz1);
        q = g3[b10 + bz1]; v = REF_AT3(rx1, ry0, rz1);
        a = REF_LERP(t, u, v);
        q = g3[b01 + bz1]; u = REF_AT3(rx0, ry1, rz1);
        q = g3[b11 + bz1]; v = REF_AT3(rx1, ry1, rz1);
        b = REF_LERP(t, u, v);
        d = REF_LERP(sy, a, b);
        return REF_LERP(sz, c, d);
    }

#undef REF_S_CURVE
#undef REF_LERP
#undef REF_SETUP
#undef REF_AT2
#undef REF_AT3

private:
    static int draw() { return std::rand() % 32768; } // the 15-bit range the tables expect

    // A zero vector stays zero instead of being divided by its zero length.
    static void normalize(float* v, int n)
    {
        float s = 0;
        for (int i = 0; i < n; i++)
            s += v[i] * v[i];
        if (s == 0)
            return;
        s = std::sqrt(s);
        for (int i = 0; i < n; i++)
            v[i] = v[i] / s;
    }

    // The arrays have no initial values, so init must run before any noise call.
    int p[B + B + 2];
    float g1[B + B + 2];
    float g2[B + B + 2][2];
    float g3[B + B + 2][3];
};

} // namespace MathTest
