// The soft mesh drawn by the renderer: a hanging ribbon whose node jumps sideways shows its
// pinned end at the new place and the rest trailing where it was; one object per draw.
#include "SG/support/EdgeFixtures.h"

#include "Rend/GLTest.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/mesh/MeshLibrary.h"

#include <GL/glew.h>

#include <algorithm>

namespace {

using Core::Ref;

class SoftMeshGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        SG::MeshLibrary::destroyInstance();
        // 160 pixels a unit, the origin at the window's centre, looking down -Z.
        glMatrixMode(GL_PROJECTION);
        glOrtho(-2, 2, -1.5, 1.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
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
};

TEST_F(SoftMeshGL, AJumpSidewaysLeavesTheRibbonTrailingBehindItsPinnedEnd)
{
    // Six cells of 0.25 hanging from (0, 0)-(0.3, 0) down to y = -1.5.
    const Ref<SG::Mesh> ribbon = EdgeFixtures::load(EdgeFixtures::ribbon(6, 0.3f, 0.25f), 0x50, "ribbon.lwo");
    Ref<SG::SoftMesh> soft(new SG::SoftMesh);
    soft->setMesh(ribbon);
    soft->updateTree(0);
    for (int frame = 0; frame < 3; ++frame) { // the node jumps to the right and stays
        soft->setPosition({1.2f, 0, 0});
        soft->updateTree(0);
    }
    soft->draw(&renderer());

    EXPECT_GT(brightestIn(1.05f, 1.25f, -0.1f, 0.0f), 50);  // the pinned corner at its new place
    EXPECT_GT(brightestIn(-0.1f, 0.4f, -1.4f, -1.0f), 50);  // the lower cells still where they hung
    EXPECT_EQ(brightestIn(1.0f, 1.9f, -1.45f, -1.0f), 0);    // nothing has reached the lower right
    EXPECT_EQ(renderer().getStatistics().objects, 1);
    soft->draw(&renderer());
    EXPECT_EQ(renderer().getStatistics().objects, 2);
    EXPECT_EQ(glError(), 0u);
}

} // namespace
