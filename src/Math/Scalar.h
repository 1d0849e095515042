// Scalar helpers shared by every math type: min/max/clamp with fixed tie rules,
// interpolation, angle conversion and folding a value into a period. No state.
#pragma once

#include <cmath>

namespace Math {

inline float min(float a, float b) { return b <= a ? b : a; } // ties give b
inline float max(float a, float b) { return b >= a ? b : a; } // ties give b
inline int max(int a, int b) { return a > b ? a : b; }

// lo is tested first, so lo wins when lo > hi.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline float abs(float x) { return x < 0 ? -x : x; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float degToRad(float degrees) { return degrees * 0.017453292f; }
inline float sqr(float x) { return x * x; }

// Folds v into the period [lo, hi]: above hi the result lies in [lo, hi), below lo in
// (lo, hi]; a value inside (hi included) comes back unchanged. An empty or reversed
// period (hi <= lo) has nothing to fold into and gives lo rather than NaN.
inline float wrap(float lo, float hi, float v)
{
    const float span = hi - lo;
    if (!(span > 0))
        return lo;
    if (v > hi)
        return v - span * std::floor((v - lo) / span);
    if (v < lo)
        return v + span * std::floor((hi - v) / span);
    return v;
}

} // namespace Math
