// The loading bar's picture, read back from the frame it draws.
#include "Player/ReadProgress.h"

#include "Rend/GLTest.h"

#include <GL/glew.h>

namespace {

using RendTest::Pixel;

class ReadProgressTest : public RendTest::GLTest {
protected:
    // The 640 x 480 test window maps the virtual screen one to one; (x, y) from the bottom left.
    static bool white(int x, int y) { return readPixel(x, y) == Pixel{255, 255, 255, 255}; }
    // A one-pixel line on an integer coordinate lands on the row or column on either side.
    static bool lineNear(int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (white(x + dx, y + dy))
                    return true;
        return false;
    }
    static bool black(int x, int y)
    {
        const Pixel p = readPixel(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
};

TEST_F(ReadProgressTest, BarGrowsWithTheFractionInsideItsFrame)
{
    ReadProgress::draw(0.75f); // the last call for four resources: the bar ends at x = 464
    EXPECT_TRUE(white(40, 240));
    EXPECT_TRUE(white(460, 240));
    EXPECT_TRUE(black(470, 240));
    EXPECT_TRUE(black(600, 240));
    // The frame, two units outside the full bar, and black everywhere else.
    EXPECT_TRUE(lineNear(300, 230));
    EXPECT_TRUE(lineNear(300, 250));
    EXPECT_TRUE(lineNear(610, 240));
    EXPECT_TRUE(black(300, 100));
    EXPECT_TRUE(black(5, 5));
    EXPECT_TRUE(black(300, 252));
}

TEST_F(ReadProgressTest, ZeroShowsOnlyTheFrameOnBlack)
{
    ReadProgress::draw(0.0f);
    EXPECT_TRUE(black(40, 240));
    EXPECT_TRUE(black(320, 240));
    EXPECT_TRUE(lineNear(320, 230));
}

TEST_F(ReadProgressTest, LeavesTheMatricesAndDepthWritesAsItFoundThem)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2, 2, 2);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    ReadProgress::draw(0.5f);

    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(projection[0], 2.0f);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glError(), 0u);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace
