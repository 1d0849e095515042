// The orthographic view many drawing tests look through: 160 pixels a unit with the origin
// at the centre of the 640 x 480 test window, looking down -Z; and OrthoViewGLTest, the
// shared window in that view, cleared black, drawing white, with an empty mesh library and
// fresh renderer counters, and the brightest red read around view points.
#pragma once

#include "Rend/GLTest.h"
#include "SG/mesh/MeshLibrary.h"

#include <GL/glew.h>

#include <algorithm>

// Multiplies the projection by the view and leaves GL_MODELVIEW current.
inline void applyOrthoView()
{
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
}

class OrthoViewGLTest : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        SG::MeshLibrary::destroyInstance();
        applyOrthoView();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        renderer().resetStatistics();
    }
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        SG::MeshLibrary::destroyInstance();
    }

    // The brightest red in the box of view points [x0, x1] × [y0, y1].
    static int brightestIn(float x0, float x1, float y0, float y1)
    {
        int brightest = 0;
        for (int py = int(240 + y0 * 160); py <= int(240 + y1 * 160); ++py)
            for (int px = int(320 + x0 * 160); px <= int(320 + x1 * 160); ++px)
                brightest = std::max(brightest, int(readPixel(px, py)[0]));
        return brightest;
    }

    // The brightest red within two pixels of the window pixel of a view point.
    static int brightestNear(float x, float y)
    {
        const int px = int(320 + x * 160), py = int(240 + y * 160);
        int brightest = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                brightest = std::max(brightest, int(readPixel(px + dx, py + dy)[0]));
        return brightest;
    }
};
