// A flag under SinWave drawn edge-on: the wave runs on the scene time alone, so its
// silhouette moves between two times with no parameter animated.
#include "SG/support/DeformFixtures.h"

#include "Rend/GLTest.h"
#include "Rend/programs/Shader.h"
#include "SG/deform/SinWaveController.h"
#include "SG/mesh/Model.h"
#include "SG/support/OrthoViewGLTest.h"
#include "SG/support/WindowPixels.h"

#include <GL/glew.h>

#include <vector>

namespace {

using Core::Ref;

class WavesGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        applyOrthoView();
        // The sheet's z turned to the window's y, so that the displacement shows as the silhouette.
        glRotatef(-80, 1, 0, 0);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override { renderer().applyDefaultStates(); }

    // The lit pixels of the model drawn white on black, one flag per pixel.
    std::vector<bool> silhouette(SG::Model& model)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        model.draw(&renderer());
        EXPECT_EQ(glError(), 0u);
        const std::vector<uint8_t> pixels = windowPixels(renderer());
        std::vector<bool> lit(pixels.size() / 4);
        for (size_t i = 0; i < lit.size(); ++i)
            lit[i] = pixels[4 * i] > 128;
        return lit;
    }
};

TEST_F(WavesGL, TheFlagsSilhouetteMovesWithTime)
{
    const Ref<SG::Mesh> sheet = SGTest::makeFlatSheet(32);
    const Ref<Rend::Shader> white(new Rend::Shader("flag"));
    for (SG::MeshFace& face : sheet->getFaces())
        face.material = white;
    sheet->buildBatches();
    Ref<SG::Controller> wave(new SG::SinWaveController);
    SGTest::setInteger(*wave, "Axis", 2);
    SGTest::setFloat(*wave, "Amplitude 1", 0.4f);
    SGTest::setFloat(*wave, "Amplitude 2", 0.4f);
    SGTest::setFloat(*wave, "Wave", 0.5f);
    SGTest::setFloat(*wave, "Flex", 1);
    SGTest::setVector(*wave, "Center", {-1, 0, 0}); // the pole's edge
    const Ref<SG::Model> flag = SGTest::modelWith(sheet, {wave});

    flag->updateTree(0);
    const std::vector<bool> first = silhouette(*flag);
    flag->updateTree(1);
    const std::vector<bool> second = silhouette(*flag);

    size_t litFirst = 0, litSecond = 0, changed = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        litFirst += first[i];
        litSecond += second[i];
        changed += first[i] != second[i];
    }
    EXPECT_GT(litFirst, 1000u) << "the flag is drawn";
    EXPECT_GT(litSecond, 1000u);
    EXPECT_GT(changed, 1000u) << "the silhouette moved";

    // At the same time again, the same pixels: nothing but the time moves it.
    flag->updateTree(0);
    EXPECT_TRUE(silhouette(*flag) == first);
}

} // namespace
