// Three-vectors and 3 x 3 matrices in double precision for the oracles that check the
// deformers' float arithmetic. Matrices are rows acting on column vectors; the rotations
// are the matrix library's.
#pragma once

#include <array>
#include <cmath>

namespace Matrix3d {

using D3 = std::array<double, 3>;
using M3 = std::array<D3, 3>;

inline M3 multiply(const M3& a, const M3& b)
{
    M3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return out;
}

inline M3 rotX(double t) { const double c = std::cos(t), s = std::sin(t); return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}}; }
inline M3 rotY(double t) { const double c = std::cos(t), s = std::sin(t); return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}}; }
inline M3 rotZ(double t) { const double c = std::cos(t), s = std::sin(t); return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}; }

} // namespace Matrix3d
