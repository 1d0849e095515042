// Rend::BillboardView: the view's axes in the coordinates being drawn (the rows of the
// model-view's rotation), for quads that face the camera, and the share of the view such a
// quad covers. Read from GL's current matrices; used by the particle and flare draws.
#pragma once

#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <cmath>

namespace Rend {

struct BillboardView {
    Math::Vector3 right, up, normal;
    float clipW[4];     // the row of projection · model-view that gives a point's clip w
    float unitCoverage; // the share of the view a quad of half size 1 covers at clip w 1

    BillboardView()
    {
        float m[16], p[16]; // OpenGL's column order: row r, column c at [c * 4 + r]
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        right = {m[0], m[4], m[8]};
        up = {m[1], m[5], m[9]};
        normal = {m[2], m[6], m[10]};
        for (int c = 0; c < 4; ++c)
            clipW[c] = p[3] * m[c * 4] + p[7] * m[c * 4 + 1] + p[11] * m[c * 4 + 2] + p[15] * m[c * 4 + 3];
        // The quad's edges in eye space, then on the screen: a view is 2 x 2 there.
        const auto eyeLength = [&m](const Math::Vector3& v) {
            return Math::Vector3(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                                 m[2] * v.x + m[6] * v.y + m[10] * v.z)
                .length();
        };
        unitCoverage = std::fabs(p[0] * p[5]) * eyeLength(right) * eyeLength(up);
    }

    // The share of the view the quad at p of half size s covers, at most 1 (it faces the
    // view, so it cannot cover a pixel twice): 0 behind the eye, 1 when not finite.
    float coverage(const Math::Vector3& p, float s) const
    {
        const float w = clipW[0] * p.x + clipW[1] * p.y + clipW[2] * p.z + clipW[3];
        if (!(w > 0))
            return 0;
        const float share = s * s * unitCoverage / (w * w);
        return share < 1 ? share : 1;
    }

    // The four corners of the quad at p, half size s, texture (0, 0) at the upper left.
    ColoredVertex* emit(ColoredVertex* out, const Math::Vector3& p, float s, const Math::Vector4& colour) const
    {
        const Math::Vector3 a = (right + up) * s, b = (right - up) * s;
        const Math::Vector3 corners[4] = {p + a, p - b, p - a, p + b};
        static const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i, ++out) {
            out->x = corners[i].x, out->y = corners[i].y, out->z = corners[i].z;
            out->u = uv[i][0], out->v = uv[i][1];
            out->r = colour.x, out->g = colour.y, out->b = colour.z, out->a = colour.w;
        }
        return out;
    }
};

} // namespace Rend
