// Tolerance comparisons of the math value types for tests, and the few matrices they build on.
#pragma once

#include "Math/Matrix3.h"
#include "Math/Matrix4.h"
#include "Math/Quaternion.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace MathTest {

// Reads N components of each side through operator[], so a type qualifies by offering an index of
// 0 to N - 1. It stops at the first component out of tolerance but prints all N of both sides. eps
// is an absolute difference, not a relative one, so large values need a larger eps.
template <class T, int N>
testing::AssertionResult nearFloats(const T& a, const T& b, float eps, const char* what)
{
    // The check asks for "not within eps" rather than "greater than eps", because a NaN difference
    // must fail and NaN compares false either way.
    for (int i = 0; i < N; ++i)
        if (!(std::fabs(a[i] - b[i]) <= eps)) {
            std::ostringstream s;
            s << what << " differ at component " << i << ":";
            for (int k = 0; k < N; ++k)
                s << (k ? ", " : " (") << a[k];
            s << ") vs";
            for (int k = 0; k < N; ++k)
                s << (k ? ", " : " (") << b[k];
            s << ") eps " << eps;
            return testing::AssertionFailure() << s.str();
        }
    return testing::AssertionSuccess();
}

// Lets nearFloats index a quaternion as x, y, z, w. It holds a reference, so it must not outlive
// the quaternion it wraps.
struct QuatView {
    const Math::Quaternion& q;
    float operator[](int i) const { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
};
// Indexes the raw storage, so a reported component of 0 to 15 is an offset into data().
struct MatView4 {
    const Math::Matrix4& m;
    float operator[](int i) const { return m.data()[i]; }
};
struct MatView3 {
    const Math::Matrix3& m;
    float operator[](int i) const { return m.data()[i]; }
};

inline testing::AssertionResult near(const Math::Vector2& a, const Math::Vector2& b, float eps = 1e-5f)
{
    return nearFloats<Math::Vector2, 2>(a, b, eps, "Vector2");
}
inline testing::AssertionResult near(const Math::Vector3& a, const Math::Vector3& b, float eps = 1e-5f)
{
    return nearFloats<Math::Vector3, 3>(a, b, eps, "Vector3");
}
inline testing::AssertionResult near(const Math::Vector4& a, const Math::Vector4& b, float eps = 1e-5f)
{
    return nearFloats<Math::Vector4, 4>(a, b, eps, "Vector4");
}
// Compares component by component, so q and -q differ here; use sameRotation when the sign does
// not matter.
inline testing::AssertionResult near(const Math::Quaternion& a, const Math::Quaternion& b, float eps = 1e-5f)
{
    return nearFloats<QuatView, 4>(QuatView{a}, QuatView{b}, eps, "Quaternion");
}
inline testing::AssertionResult near(const Math::Matrix4& a, const Math::Matrix4& b, float eps = 1e-5f)
{
    return nearFloats<MatView4, 16>(MatView4{a}, MatView4{b}, eps, "Matrix4");
}
inline testing::AssertionResult near(const Math::Matrix3& a, const Math::Matrix3& b, float eps = 1e-5f)
{
    return nearFloats<MatView3, 9>(MatView3{a}, MatView3{b}, eps, "Matrix3");
}

// The same rotation: q or -q.
inline testing::AssertionResult sameRotation(const Math::Quaternion& a, const Math::Quaternion& b, float eps = 1e-5f)
{
    if (near(a, b, eps))
        return testing::AssertionSuccess();
    // A failure message from here shows b with its signs flipped.
    return near(a, b * -1.0f, eps);
}

inline Math::Matrix4 identity4()
{
    // The result is returned by value, so it never refers to the local m.
    Math::Matrix4 m;
    return Math::Matrix4::identity(m);
}

// The upper-left 3x3 of m.
inline Math::Matrix3 upper3(const Math::Matrix4& m)
{
    return Math::Matrix3(m.get(0, 0), m.get(0, 1), m.get(0, 2), m.get(1, 0), m.get(1, 1), m.get(1, 2), m.get(2, 0),
                         m.get(2, 1), m.get(2, 2));
}

// m as the upper-left 3x3 of an otherwise identity 4x4.
inline Math::Matrix4 embedded4(const Math::Matrix3& m)
{
    // Starting from the identity leaves the last row and column at 0, 0, 0, 1.
    Math::Matrix4 out = identity4();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.at(i, j) = m.get(i, j);
    return out;
}

} // namespace MathTest
