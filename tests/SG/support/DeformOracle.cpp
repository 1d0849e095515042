/*
 * Builds a deformer controller and computes, from the same Params, where a vertex must land, so
 * that a test can compare the two. Both functions switch on the kind, so a parameter has to mean
 * the same thing in the matching branches. The formulas start from the offset between the vertex
 * and the center and work in double precision. A false result leaves the output vertex untouched.
 */
#include "SG/support/DeformOracle.h"

#include "SG/deform/BendController.h"
#include "SG/deform/Pole1DController.h"
#include "SG/deform/Pole2DController.h"
#include "SG/deform/Taper1DController.h"
#include "SG/deform/Taper2DController.h"
#include "SG/deform/TwistController.h"
#include "SG/deform/VortexController.h"
#include "SG/support/DeformFixtures.h"
#include "SG/support/Matrix3d.h"

#include <algorithm>
#include <cmath>

namespace DeformOracle {

namespace {

using SGTest::setFloat;
using SGTest::setInteger;
using SGTest::setVector;

constexpr double kPi = 3.14159265358979323846;

using Matrix3d::M3;
using Matrix3d::multiply;
using Matrix3d::rotX;
using Matrix3d::rotY;
using Matrix3d::rotZ;

// D3 is a plain std::array without arithmetic, so the few vector operations the formulas need are
// defined here.
D3 operator-(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
D3 operator+(const D3& a, const D3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
D3 operator*(const D3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double length(const D3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// A zero vector comes back unchanged instead of being divided by zero; the two-factor pole relies
// on this for a vertex exactly at its center.
D3 normalized(const D3& a) { const double l = length(a); return l == 0 ? a : a * (1 / l); }

// Treats v as a column: each output component is one row of m times v.
D3 transform(const M3& m, const D3& v)
{
    D3 out{};
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return out;
}
M3 transposed(const M3& m)
{
    M3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = m[j][i];
    return out;
}

// Any number other than 0 and 1 means z, so the result is always a valid index.
int component(int axis) { return axis == 0 ? 0 : axis == 1 ? 1 : 2; }

} // namespace

// Sets the controller's variables by name. "Direction" is the float p.direction for the bend but
// the vector p.pull for the poles. A value outside the enum falls through to an empty reference.
Core::Ref<SG::Controller> makeDeformer(Kind kind, const Params& p)
{
    switch (kind) {
    case Kind::Bend: {
        Core::Ref<SG::Controller> c(new SG::BendController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Angle", p.a);
        setFloat(*c, "Direction", p.direction);
        return c;
    }
    case Kind::Pole1D: {
        Core::Ref<SG::Controller> c(new SG::Pole1DController);
        setVector(*c, "Center", p.center);
        setVector(*c, "Direction", p.pull);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Factor", p.a);
        return c;
    }
    case Kind::Pole2D: {
        Core::Ref<SG::Controller> c(new SG::Pole2DController);
        setVector(*c, "Center", p.center);
        setVector(*c, "Direction", p.pull);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "FactorA", p.a);
        setFloat(*c, "FactorB", p.b);
        return c;
    }
    case Kind::Taper1D: {
        Core::Ref<SG::Controller> c(new SG::Taper1DController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Factor", p.a);
        return c;
    }
    case Kind::Taper2D: {
        Core::Ref<SG::Controller> c(new SG::Taper2DController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "FactorA", p.a);
        setFloat(*c, "FactorB", p.b);
        return c;
    }
    case Kind::Twist: {
        Core::Ref<SG::Controller> c(new SG::TwistController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Angle", p.a);
        return c;
    }
    case Kind::Vortex: {
        Core::Ref<SG::Controller> c(new SG::VortexController);
        setInteger(*c, "Axis", p.axis);
        setVector(*c, "Center", p.center);
        setFloat(*c, "Radius", p.radius);
        setFloat(*c, "Angle", p.a);
        return c;
    }
    }
    return Core::Ref<SG::Controller>();
}

bool oracle(Kind kind, const Params& p, const D3& in, D3& out)
{
    const D3 o = toD3(p.center);
    const D3 d = in - o;
    const double R = p.radius;
    switch (kind) {
    case Kind::Bend: {
        const int axis = std::clamp(p.axis, 0, 2);
        const M3 a = axis == 0 ? rotX(-kPi / 2) : axis == 1 ? rotY(-kPi / 2) : M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        const M3 m = multiply(a, rotZ(p.direction));
        // Bending radius chosen so that an offset of R along q[1] turns by p.a, which must not be
        // zero. With p.a = pi/2 the point q = (0, R, 0) lands at (r, r, 0), the end of a quarter
        // circle.
        const double r = R / p.a;
        const D3 q = transform(m, d);
        const double angle = q[1] / r;
        const double c = -std::cos(angle), s = std::sin(angle);
        // m is built from rotations, so its transpose is its inverse and takes the bent point back
        // to the original axes.
        out = transform(transposed(m), {r * c + r - c * q[0], r * s - s * q[0], q[2]}) + o;
        return true;
    }
    case Kind::Pole1D:
    case Kind::Pole2D: {
        const double len = length(d);
        if (len > R * R)
            return false;
        // The weight falls from 1 at the center to 0 at distance R: with R = 2 and len = 1 it is
        // cos(pi/4), about 0.707.
        const double w = std::cos(len / R * kPi / 2);
        // A weight near or below zero counts as no effect; a negative one would reverse the pull.
        if (w < 0.000001)
            return false;
        // The one-factor pole keeps the length of the pull vector; the two-factor pole uses only
        // its direction and adds a push of p.b straight away from the center.
        if (kind == Kind::Pole1D)
            out = in + toD3(p.pull) * (w * p.a);
        else
            out = in + (normalized(toD3(p.pull)) * p.a + normalized(d) * p.b) * w;
        return true;
    }
    case Kind::Taper1D:
    case Kind::Taper2D: {
        if (kind == Kind::Taper2D && (p.axis < 0 || p.axis > 2))
            return false;
        const int k = component(p.axis);
        // Vertices behind the center plane are scaled as if they lay 0.01 R in front of it; there
        // is no upper limit. With R = 2, p.a = 3 and d[k] = 1, m is 0.5 and the scale sa is 2.
        const double m = std::max(d[k] / R, 0.01);
        const double sa = (p.a - 1) * m + 1;
        const double sb = kind == Kind::Taper1D ? sa : (p.b - 1) * m + 1;
        D3 e = d;
        // The two axes across the taper, lower index first, so p.a scales the lower one and p.b
        // the other.
        const int first = k == 0 ? 1 : 0, second = k == 2 ? 1 : 2;
        e[first] *= sa;
        e[second] *= sb;
        out = e + o;
        return true;
    }
    case Kind::Twist: {
        // The turn grows linearly along the axis and changes sign behind the center: p.a = 1, R =
        // 2 and an offset of 1 give 0.5 rad.
        const double t = p.a * (d[component(p.axis)] / R);
        const double c = std::cos(t), s = std::sin(t);
        const double x = d[0], y = d[1], z = d[2];
        if (p.axis == 0)
            out = D3{x, c * y - s * z, s * y + c * z} + o;
        else if (p.axis == 1)
            out = D3{c * x - s * z, y, s * x + c * z} + o;
        else
            out = D3{c * x - s * y, s * x + c * y, z} + o;
        return true;
    }
    case Kind::Vortex: {
        // 0 to 2 name a single axis; 3 and 4 both turn about all three.
        const int axis = std::clamp(p.axis, 0, 4);
        const double len = length(d);
        if (len > R)
            return false;
        const double g = len / R;
        const double x = d[0], y = d[1], z = d[2];
        if (axis >= 3) {
            // One angle per axis, each fading with its own coordinate, then applied as a single
            // combined rotation.
            D3 e{};
            for (int i = 0; i < 3; ++i)
                e[i] = std::cos(d[i] / R * kPi / 2) * (1 - g) * p.a;
            out = transform(multiply(multiply(rotX(e[0]), rotY(e[1])), rotZ(e[2])), d) + o;
            return true;
        }
        // The turn is p.a at the center and fades with distance and with the offset along the
        // axis. At R/2 across the axis it is 0.5 p.a, at R/2 along it about 0.354 p.a.
        const double t = p.a * (1 - g) * std::cos(d[axis] / R * kPi / 2);
        const double c = std::cos(t), s = std::sin(t);
        // About x and z the signs are opposite to Twist's, about y they are the same, so the two
        // sets of formulas are not interchangeable.
        if (axis == 0)
            out = D3{x, c * y + s * z, -s * y + c * z} + o;
        else if (axis == 1)
            out = D3{c * x - s * z, y, s * x + c * z} + o;
        else
            out = D3{c * x + s * y, -s * x + c * y, z} + o;
        return true;
    }
    }
    return false;
}

} // namespace DeformOracle
