// SceneMath: a 4x4 matrix in double precision, for checking the scene graph's and OpenGL's
// transforms against the formulas worked on the CPU.
#pragma once

#include <array>

namespace SceneMath {

// Row by row, acting on column vectors.
struct Mat {
    double m[4][4] = {};

    static Mat identity()
    {
        Mat r;
        for (int i = 0; i < 4; ++i)
            r.m[i][i] = 1;
        return r;
    }
    static Mat translation(double x, double y, double z)
    {
        Mat r = identity();
        r.m[0][3] = x;
        r.m[1][3] = y;
        r.m[2][3] = z;
        return r;
    }
    static Mat scaling(double x, double y, double z)
    {
        Mat r = identity();
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    // RX (1,0,0),(0,c,s),(0,-s,c); RY (c,0,-s),(0,1,0),(s,0,c); RZ (c,s,0),(-s,c,0),(0,0,1).
    static Mat rotation(int axis, double a)
    {
        const double c = std::cos(a), s = std::sin(a);
        Mat r = identity();
        const int i = axis == 0 ? 1 : 0;
        const int j = axis == 2 ? 1 : 2;
        r.m[i][i] = c;
        r.m[j][j] = c;
        r.m[i][j] = axis == 1 ? -s : s;
        r.m[j][i] = axis == 1 ? s : -s;
        return r;
    }
    Mat operator*(const Mat& o) const
    {
        Mat r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
    std::array<double, 4> apply(double x, double y, double z, double w) const
    {
        std::array<double, 4> out{};
        for (int i = 0; i < 4; ++i)
            out[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z + m[i][3] * w;
        return out;
    }
};

} // namespace SceneMath
