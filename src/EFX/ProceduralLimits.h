// ProceduralLimits: the bounds the procedural effects put on the sizes and counts their
// parameters ask for, so that a careless or corrupted value cannot plan a huge build, a
// per-frame loop without end, or an int conversion of NaN or of a float out of range.
// Floats are clamped while still floats, and converted only once finite and in range.
#pragma once

#include <algorithm>
#include <cmath>

namespace EFX {

// Grid rows, columns and resolutions: below 1 no geometry (0), above this the limit.
constexpr int kMaxGridSize = 1024;

// Deformer effect: planned deformations, and their offsets all together (planning stops
// at the deformation that would pass it).
constexpr int kMaxDeformations = 65536;
constexpr long long kMaxDeformationOffsets = 1LL << 24;

// Bitmap explosion: a larger picture gives no particles.
constexpr long long kMaxExplosionPixels = 1LL << 20;

// Tentacle: joints in the chain, and joint updates a frame (iterations · joints²).
constexpr int kMaxTentacleJoints = 256;
constexpr long long kMaxTentacleJointUpdates = 1LL << 20;

// Spline brush: stamps drawn in one frame.
constexpr int kMaxBrushStamps = 65536;

// Tunnel: rows · cols vertices and (rows - 1) · cols · 4 u32 indices, rows and cols
// each at most kMaxGridSize.
static_assert((long long)kMaxGridSize * kMaxGridSize <= (1LL << 20), "tunnel vertices stay within 2^20");
static_assert((long long)kMaxGridSize * kMaxGridSize * 4 <= 0xffffffffLL, "tunnel indices fit u32");

// Creation rays and quads: elements planned over the interval.
constexpr int kMaxCreationElements = 100000;

// Knife explosion: cuts (the shards grow with their square, the cutting with their cube).
constexpr int kMaxKnives = 128;

inline int clampGridSize(int n)
{
    return n < 1 ? 0 : std::min(n, kMaxGridSize);
}

// A count computed in float, truncated toward zero: NaN, infinite or <= 0 gives 0, a
// value above the limit the limit.
inline int clampCount(float count, int maxCount)
{
    if (!(count > 0.0f)) // also NaN
        return 0;
    if (count >= float(maxCount)) // also +infinity
        return maxCount;
    return int(count);
}

// A float truncated toward zero into [low, high]; NaN gives low.
inline int clampToInt(float value, int low, int high)
{
    if (!(value > float(low))) // also NaN
        return low;
    if (value >= float(high))
        return high;
    return std::clamp(int(value), low, high);
}

// Knives: none for 0 or fewer, kMaxKnives above it.
inline int clampKnives(int n)
{
    return n < 0 ? 0 : std::min(n, kMaxKnives);
}

// Creation elements over `seconds` at `perSecond`: ceil of the product in single precision;
// NaN, infinite (either way) or <= 0 gives 0, above the limit the limit.
inline int creationCount(float seconds, float perSecond)
{
    const float n = std::ceil(seconds * perSecond);
    return std::isfinite(n) ? clampCount(n, kMaxCreationElements) : 0;
}

// The tentacle's iterations a frame, so that iterations · joints² stays within the limit.
inline int clampTentacleIterations(int iterations, int joints)
{
    if (iterations <= 0 || joints <= 0)
        return 0;
    const long long perIteration = (long long)joints * joints;
    return int(std::min<long long>(iterations, kMaxTentacleJointUpdates / perIteration));
}

} // namespace EFX
