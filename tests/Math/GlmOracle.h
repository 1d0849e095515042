// The one place that maps our math conventions onto GLM's, so tests can use GLM
// as an independent oracle.
//
// Ours: Matrix4 stores element (row, col) at row*4 + col, column vectors.
// GLM:  mat4 is column-major, g[col][row], column vectors. So element (r, c) of
//       ours equals g[c][r], and the same product means the same thing in both.
// Quaternions: ours (x, y, z, w); glm::quat's constructor takes (w, x, y, z).
// Our rotationX/Y/Z(θ) turn clockwise: they equal glm::rotate(-θ, axis).
#pragma once

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "Math/Matrix3.h"
#include "Math/Matrix4.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <random>

namespace MathTest {

inline glm::vec3 toGlm(const Math::Vector3& v) { return {v.x, v.y, v.z}; }
inline Math::Vector3 fromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }

inline glm::quat toGlm(const Math::Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline Math::Quaternion fromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

inline glm::mat4 toGlm(const Math::Matrix4& m)
{
    glm::mat4 g;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g[c][r] = m.get(r, c);
    return g;
}

inline Math::Matrix4 fromGlm(const glm::mat4& g)
{
    Math::Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = g[c][r];
    return m;
}

inline Math::Matrix3 fromGlm(const glm::mat3& g)
{
    Math::Matrix3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.at(r, c) = g[c][r];
    return m;
}

// Seeded random inputs for property tests.
class RandomInputs {
public:
    explicit RandomInputs(unsigned seed) : rng_(seed) {}

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    Math::Vector3 vector(float range) { return {uniform(-range, range), uniform(-range, range), uniform(-range, range)}; }
    Math::Vector3 direction()
    {
        for (;;) {
            const Math::Vector3 v = vector(1);
            const float len = v.length();
            if (len > 0.1f && len <= 1)
                return v * (1 / len);
        }
    }
    float angle() { return uniform(-3.1f, 3.1f); }
    Math::Quaternion rotation()
    {
        Math::Quaternion q(angle(), direction());
        return q;
    }

private:
    std::mt19937 rng_;
};

} // namespace MathTest
