// The soft mesh drawn by the renderer: a hanging ribbon whose node jumps sideways shows its
// pinned end at the new place and the rest trailing where it was; one object per draw.
#include "SG/support/EdgeFixtures.h"

#include "SG/geometry/SoftMesh.h"
#include "SG/support/OrthoViewGLTest.h"

#include <GL/glew.h>

namespace {

using Core::Ref;

using SoftMeshGL = OrthoViewGLTest;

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
