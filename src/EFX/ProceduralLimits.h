// ProceduralLimits: how far the procedural effects follow the sizes and counts their
// parameters ask for. Every size read from a parameter goes through one of these before it
// sizes a buffer or a loop, and floats become integers only once clamped and finite, so a
// mutated track can neither overflow a conversion nor make an effect allocate without end.
#pragma once

#include <cmath>
#include <cstdint>

namespace EFX {

// Grid resolutions, tunnel rows and columns: below 1 no geometry, above this the limit.
constexpr int32_t kMaxGridSize = 1024;

// The tunnel holds rows * cols vertices and (rows - 1) * cols * 4 u32 indices.
static_assert(int64_t(kMaxGridSize) * kMaxGridSize <= (int64_t(1) << 20), "tunnel vertices stay within 2^20");
static_assert(int64_t(kMaxGridSize) * kMaxGridSize * 4 <= int64_t(UINT32_MAX), "tunnel indices fit u32");

// Elements a creation effect plans over its interval.
constexpr int32_t kMaxCreationElements = 100000;

// Cuts of the knife explosion: the shards, and the work of each cut, grow with their count
// (the cutting as its cube).
constexpr int32_t kMaxKnives = 128;

// A grid size: 0 below 1 (no geometry), kMaxGridSize above it.
inline int32_t clampGridSize(int32_t n)
{
    return n < 1 ? 0 : n > kMaxGridSize ? kMaxGridSize : n;
}

// A number of knives: 0 for none or fewer, kMaxKnives above it.
inline int32_t clampKnives(int32_t n)
{
    return n < 0 ? 0 : n > kMaxKnives ? kMaxKnives : n;
}

// ceil(seconds * perSecond) in single precision: 0 when that is NaN, infinite or not
// positive, kMaxCreationElements above it.
inline int32_t creationCount(float seconds, float perSecond)
{
    const float n = std::ceil(seconds * perSecond);
    if (!std::isfinite(n) || !(n > 0.0f))
        return 0;
    return n >= float(kMaxCreationElements) ? kMaxCreationElements : int32_t(n);
}

} // namespace EFX
