// ProceduralLimits: the bounds the procedural effects put on the sizes and counts their
// parameters ask for, so that a careless or corrupted value cannot plan a huge build, a
// per-frame loop without end, or an int conversion of NaN or of a float out of range.
// Floats are clamped while still floats, and converted only once finite and in range.
#pragma once

#include <algorithm>
#include <cmath>

namespace EFX {

// Each limit lies well above what a show asks for and bounds what a hostile file can ask.
// bench_procedural_effects measures every effect at its limits in Release (single-threaded
// software rendering, a two-pass drawing mode) against 1 s of init and 500 ms a frame. The
// limits stand where the drawing itself passes that: the bitmap explosion's largest and
// tallest pictures (65,536 quads a pass, blending up to 64 views), and knife explosions
// whose cuts make many shards (each smoothed outline between two polygons is costly there).

// Grid rows, columns and resolutions: below 1 no geometry (0), above the effect's limit
// the limit.
// Diffusion: (R + 1)^2 field evaluations and R^2 immediate-mode quads a frame, twice in
// two-pass drawing modes.
constexpr int kMaxDiffusionResolution = 256;
// Distort: (rows + 1)(cols + 1) points re-jittered (two random draws each) and rows · cols
// immediate-mode quads a frame.
constexpr int kMaxDistortGridSize = 256;
// Deformer: rows · cols immediate-mode quads a frame, and its grid reset every update.
constexpr int kMaxDeformerGridSize = 256;
// Blocks: every block is its own turned quad and outline.
constexpr int kMaxBlocksGridSize = 64;
// Tunnel: rows · cols vertices moved with sines every update and drawn as (rows - 1) · cols
// quads (u32 indices).
constexpr int kMaxTunnelGridSize = 256;
static_assert((long long)kMaxTunnelGridSize * kMaxTunnelGridSize * 4 <= 0xffffffffLL, "tunnel indices fit u32");

// Deformer effect: planned deformations (each evaluates its parameters once), and their
// offsets all together, each computed with a square root and sines at init and added every
// update while active (planning stops at the deformation that would pass it).
constexpr int kMaxDeformations = 65536;
constexpr long long kMaxDeformationOffsets = 1LL << 22;

// Bitmap explosion: one particle, so one quad a frame, per pixel; a larger picture gives
// no particles. A particle's side is 4 / w of the view, so the particles of a w x h picture
// cover 16 h / w views together whatever its size: a picture more than four times taller
// than wide gives none either (at four, 64 views a pass), or a 1 x 65536 one would blend
// 65536 whole views a frame.
constexpr long long kMaxExplosionPixels = 1LL << 16;
constexpr long long kMaxExplosionHeightPerWidth = 4;

// Tentacle: joints in the chain (each a quad and an outline a frame), and joint updates a
// frame (iterations · joints²).
constexpr int kMaxTentacleJoints = 64;
constexpr long long kMaxTentacleJointUpdates = 1LL << 20;

// Spline brush: stamps drawn in one frame, each blended over its square.
constexpr int kMaxBrushStamps = 1024;

// Creation rays and quads: elements planned over the interval; all may be alive at once,
// each blended over its own patch of the screen.
constexpr int kMaxCreationElements = 256;

// Knife explosion: cuts (the shards, each a polygon and an outline a frame, grow with their
// square, the cutting with their cube).
constexpr int kMaxKnives = 64;

inline int clampGridSize(int n, int maxSize)
{
    return n < 1 ? 0 : std::min(n, maxSize);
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
