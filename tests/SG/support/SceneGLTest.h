// SceneGLTest: the shared GL window of the renderer tests with the scene-graph classes
// registered; each test leaves the renderer without a camera and without lights, so no
// later viewport change reloads a camera that is gone. Also the projection and view
// formulas worked on the CPU in double precision, for comparison with OpenGL, and the
// small builders the scene tests share.
#pragma once

#include "Core/Ref.h"
#include "Math/Matrix4.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Rend/GLTest.h"
#include "SG/support/SGFixture.h"
#include "SG/support/SceneMath.h"

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <string>

class SceneGLTest : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        RendTest::GLTest::SetUp();
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
    }
    void TearDown() override
    {
        renderer().setCamera(nullptr);
        renderer().removeAllLights();
        renderer().resetViewport();
        Core::ClassRegistry::destroyInstance();
    }
};

// A new node of the class, named and placed.
template <class T>
Core::Ref<T> named(const std::string& name, Math::Vector3 position = {})
{
    Core::Ref<T> node(new T);
    node->setName(name);
    node->setPosition(position);
    return node;
}

// An unlit square of half-size `half` in the XY plane, in one colour. Leaves the enable
// bits and the current colour as they were.
inline void drawUnlitSquare(const Math::Vector4& colour, float half)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor4f(colour.x, colour.y, colour.z, colour.w);
    glBegin(GL_QUADS);
    glVertex3f(-half, -half, 0);
    glVertex3f(half, -half, 0);
    glVertex3f(half, half, 0);
    glVertex3f(-half, half, 0);
    glEnd();
    glPopAttrib();
}

namespace SceneMath {

inline Mat perspective(double fovDeg, double aspect, double n, double f)
{
    const double cot = 1 / std::tan(fovDeg * M_PI / 360);
    Mat r;
    r.m[0][0] = cot / aspect;
    r.m[1][1] = cot;
    r.m[2][2] = (f + n) / (n - f);
    r.m[2][3] = 2 * f * n / (n - f);
    r.m[3][2] = -1;
    return r;
}

inline Mat ortho(double l, double r, double b, double t, double n, double f)
{
    Mat o = Mat::identity();
    o.m[0][0] = 2 / (r - l);
    o.m[1][1] = 2 / (t - b);
    o.m[2][2] = -2 / (f - n);
    o.m[0][3] = -(r + l) / (r - l);
    o.m[1][3] = -(t + b) / (t - b);
    o.m[2][3] = -(f + n) / (f - n);
    return o;
}

// V = RY(−r.x) · RX(−r.y) · RZ(−r.z) · T(−p).
inline Mat view(const Math::Vector3& position, const Math::Vector3& rotation)
{
    return Mat::rotation(1, -double(rotation.x)) * Mat::rotation(0, -double(rotation.y)) *
           Mat::rotation(2, -double(rotation.z)) * Mat::translation(-position.x, -position.y, -position.z);
}

// The current GL matrix, row by row.
inline Mat glMatrix(GLenum which)
{
    GLfloat columns[16];
    glGetFloatv(which, columns);
    Mat m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m.m[row][col] = columns[col * 4 + row];
    return m;
}

inline void expectMatrixNear(const Mat& expected, const Mat& actual, double tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], tolerance * std::max(1.0, std::fabs(expected.m[r][c])))
                << what << " (" << r << ", " << c << ")";
}

} // namespace SceneMath
