// A bent bar drawn by the renderer: at two times its silhouette lies where the bend's
// formula puts the bar's axis, and not where the formula puts points beside it.
#include "SG/support/DeformFixtures.h"
#include "SG/support/DeformOracle.h"

#include "Core/variables/FloatVariable.h"
#include "Core/sel/SEL.h"
#include "Rend/GLTest.h"

#include <GL/glew.h>

namespace {

using Core::Ref;
using namespace DeformOracle;

class DeformedBarGL : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // 160 pixels a unit: x from -2 to 2, y from -0.5 to 2.5, looking down -z.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -0.5, 2.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_CULL_FACE})
            glDisable(cap);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }

    static int redAt(const D3& p) { return readPixel(int((p[0] + 2) * 160), int((p[1] + 0.5) * 160))[0]; }
};

TEST_F(DeformedBarGL, TheSilhouetteFollowsTheBendAtTwoTimes)
{
    // Bend about z, "Radius" 1, "Angle" = scene time: the bar curls further as time runs.
    Params bend;
    bend.axis = 2;
    bend.radius = 1;
    const Ref<SG::Controller> deformer = makeDeformer(Kind::Bend, bend);
    Ref<Core::SEL> time(new Core::SEL);
    time->setSource("time");
    dynamic_cast<Core::FloatVariable&>(*deformer->findVariable("Angle")).setFunction(time);
    const Ref<SG::Mesh> bar = SGTest::makeBar(40, 0.08f, 2);
    bar->buildBatches();
    const Ref<SG::Model> model = SGTest::modelWith(bar, {deformer});

    for (float t : {0.8f, 1.6f}) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        model->updateTree(t);
        model->draw(&renderer());
        ASSERT_EQ(glError(), 0u);
        bend.a = t;
        for (double y : {0.3, 0.8, 1.3, 1.8}) {
            D3 axis{}, inside{}, outside{}, rest{0, y, 0};
            ASSERT_TRUE(oracle(Kind::Bend, bend, {0, y, 0}, axis));
            ASSERT_TRUE(oracle(Kind::Bend, bend, {0.3, y, 0}, inside));
            ASSERT_TRUE(oracle(Kind::Bend, bend, {-0.3, y, 0}, outside));
            EXPECT_EQ(redAt(axis), 255) << "t " << t << ", the bar's axis at y " << y;
            EXPECT_EQ(redAt(inside), 0) << "t " << t << ", inside the curl at y " << y;
            EXPECT_EQ(redAt(outside), 0) << "t " << t << ", outside the curl at y " << y;
            if (y > 1) {
                EXPECT_EQ(redAt(rest), 0) << "t " << t << ", the straight bar's place at y " << y;
            }
        }
    }
}

} // namespace
