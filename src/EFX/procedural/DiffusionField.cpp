/*
 * Maps a grid point to a displaced texture coordinate by one of several closed formulas. The
 * constructor derives the constants that depend on resolution and scale, and at only reads them,
 * so points can be evaluated in any order. Many of the formulas move the origin to the texture's
 * middle, scale or mix the two axes there, and move it back.
 */
#include "EFX/procedural/DiffusionField.h"

#include <cmath>

namespace EFX {

namespace {

constexpr float kPi = 3.1415927f;

// The point relative to the middle of the texture, turned back after a field's rotation.
Math::Vector2 centred(float u, float v) { return {u - 0.5f, v - 0.5f}; }
Math::Vector2 uncentred(float u, float v) { return {u + 0.5f, v + 0.5f}; }

} // namespace

// The resolution must be at least 1, as it is a divisor here. half_ is rounded down while centre_
// is exact: for 17 they are 8 and 8.5. A type outside the enum's range becomes None.
DiffusionField::DiffusionField(int32_t type, int32_t resolution, const Math::Vector2& scale)
    : type_(type >= 0 && type <= int32_t(DiffusionType::WildZ2) ? DiffusionType(type) : DiffusionType::None),
      resolution_(resolution), half_(resolution / 2), invResolution_(1.0f / float(resolution)),
      centre_(float(resolution) * 0.5f), sx_(scale.x), sy_(scale.y)
{
    const float r = float(resolution);
    // These constants grow with the grid so that the angles across it do not depend on the
    // resolution. At 16, a_ is 50, b_ is 100 and e_ about 45.
    a_ = r / 0.32f;
    b_ = r / 0.16f;
    e_ = r * kPi / 1.1170107f;
    // Multiplied in 64 bits, since twice the square of a large resolution could overflow 32.
    g_ = float(2 * int64_t(resolution) * resolution);
    k_ = (16.0f / r) * 0.03225f;
    // With one quad h is 0: the quarter-turn spread across the grid has no width and the
    // rotation keeps only its fixed part.
    quarterTurnStep_ = half_ > 0 ? kPi / float(4 * half_) : 0.0f;
}

Math::Vector2 DiffusionField::at(int32_t i, int32_t j) const
{
    const float u = float(i) * invResolution_, v = float(j) * invResolution_;
    const int32_t di = i - half_, dj = j - half_; // offsets from the middle point
    switch (type_) {
    case DiffusionType::None:
        return {u, v};
    case DiffusionType::TopLeft:
        return {u + 0.01f * sx_, v + 0.01f * sy_};
    case DiffusionType::TowardsCenter:
        // The shift grows by 0.001 per grid step from the middle: at resolution 16 and scale 1 the
        // last column samples 1.008 instead of 1.
        return {u + 0.001f * (float(i) - centre_) * sx_, v + 0.001f * (float(j) - centre_) * sy_};
    case DiffusionType::RoundBottomRight:
        // Works on the uncentred coordinates, so the corner (0, 0) stays where it is and the
        // change grows away from it.
        return {u * sx_ * std::cos(kPi * float(i + j - resolution_) / a_),
                v * sy_ * std::cos(kPi * float(i - j) / b_)};
    case DiffusionType::CircleCenter: {
        const Math::Vector2 c = centred(u + 0.003f * (float(i) - centre_), v + 0.003f * (float(j) - centre_));
        // At resolution 16 the column part runs from -pi/4 to pi/4. The cosine follows the column
        // and the sine the row, so it is a true rotation only where both offsets are equal.
        const float alpha = kPi / 32 + float(di) * quarterTurnStep_;
        const float beta = kPi / 32 + float(dj) * quarterTurnStep_;
        const float ca = std::cos(alpha), sb = std::sin(beta);
        return uncentred(sx_ * (ca * c.x - sb * c.y), sy_ * (sb * c.x + ca * c.y));
    }
    case DiffusionType::SpiralCenter: {
        const Math::Vector2 c = centred(u, v);
        const float d = std::sqrt(float(di * di + dj * dj));
        // The angle grows with the distance from the middle: 8 steps away at scale 1 it is pi/8.
        // Unequal scales give unequal angles and so distort as well as turn.
        const float gamma = sx_ * d * kPi / 64, delta = sy_ * d * kPi / 64;
        const float cg = std::cos(gamma), sd = std::sin(delta);
        return uncentred(cg * c.x - sd * c.y, sd * c.x + cg * c.y);
    }
    case DiffusionType::TrumpetCenter: {
        const float a = std::cos(float(i + j - resolution_) * kPi / e_);
        // At resolution 16 and scale 1 the top and bottom rows have b = 0.85, whose cube draws
        // them in to 0.61 of their distance from the middle.
        const float b = std::cos(float(dj) * kPi / e_);
        const Math::Vector2 c = centred(u, v);
        return uncentred(c.x * sx_ * a, c.y * sy_ * b * b * b);
    }
    case DiffusionType::OutFromCenter: {
        const Math::Vector2 c = centred(u, v);
        // The scale sits inside the cosine, so 0 leaves the point undisplaced and the sign makes
        // no difference.
        return uncentred(c.x * std::cos(sx_ * float(di) * kPi / e_), c.y * std::cos(sy_ * float(dj) * kPi / e_));
    }
    case DiffusionType::WobblySinus: {
        const Math::Vector2 c = centred(u, v);
        const float d = std::sqrt(float(di * di + dj * dj));
        const float p = std::cos(d * kPi / g_), q = std::sin(d * kPi / g_);
        // Both q terms are positive, so this mixes the axes rather than rotating them. The added
        // ripple advances one radian per grid step.
        return uncentred(p * c.x + q * c.y + sx_ * k_ * std::cos(float(dj)),
                         q * c.x + p * c.y + sy_ * k_ * std::cos(float(di)));
    }
    case DiffusionType::WildZ1:
    case DiffusionType::WildZ2: {
        const Math::Vector2 c = centred(u, v);
        // The two types differ only in which offset drives the cosine and which the sine. The mix
        // is added to c, so a scale of 0 displaces nothing.
        const bool first = type_ == DiffusionType::WildZ1;
        const float a = std::cos(float(first ? dj : di)), b = std::sin(float(first ? di : dj));
        return uncentred(c.x + sx_ * (a * c.x + b * c.y), c.y + sy_ * (b * c.x + a * c.y));
    }
    }
    return {u, v};
}

} // namespace EFX
