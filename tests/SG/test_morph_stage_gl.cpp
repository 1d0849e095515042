// The show's morph stage drawn: its shape at amount 0 has the ball's round silhouette and
// at amount 1 the cube's square one, seen straight along -Z under an orthographic view.
#include "SG/support/SceneGLTest.h"

#include "show/ShowWriter.h"
#include "show/stages/Stages.h"

#include "Core/FloatVariable.h"
#include "Rend/ShaderLibrary.h"
#include "SG/deform/MorphController.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/Model.h"

#include <GL/glew.h>

#include <string>

namespace {

using Core::Ref;
using RendTest::Pixel;

class MorphStageGL : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        emptyLibraries();
        // 160 pixels a unit, the origin at the window's centre, looking down -Z.
        glMatrixMode(GL_PROJECTION);
        glOrtho(-2, 2, -1.5, 1.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        renderer().applyDefaultStates();
        emptyLibraries();
        SceneGLTest::TearDown();
    }
    static void emptyLibraries()
    {
        SG::MeshLibrary::destroyInstance();
        Rend::ShaderLibrary::destroyInstance();
    }

    // The stage's shape at a fixed amount, drawn alone without lights.
    void drawAt(float amount)
    {
        Show::ShowWriter writer;
        Show::StageKit kit{writer};
        const Ref<SG::Scene> scene = Show::makeMorphStage(kit);
        const Ref<SG::Model> shape = Core::refCast<SG::Model>(scene->getRoot()->findNode("morph shape"));
        ASSERT_TRUE(shape);
        Ref<SG::MorphController> morph;
        for (const Ref<SG::Controller>& controller : shape->getControllers())
            if (auto* found = dynamic_cast<SG::MorphController*>(controller.get()))
                morph = Ref<SG::MorphController>(found);
        ASSERT_TRUE(morph);
        auto& variable = dynamic_cast<Core::FloatVariable&>(*morph->findVariable("Amount"));
        variable.setFunction(nullptr);
        variable.setValue(amount);
        shape->update(0); // the rest shape, then the morph alone (no transform: the swell needs music)
        morph->apply(0);

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shape->draw(&renderer());
        EXPECT_EQ(glError(), 0u);
    }

    static bool covered(float x, float y)
    {
        const Pixel p = readPixel(int(320 + 160 * x), int(240 + 160 * y));
        return p[0] + p[1] + p[2] > 0;
    }
};

struct Probe {
    float x, y;
    bool ball, cube; // covered at amount 0 and at amount 1
};

// The ball has radius 1.2, the cube half-size 0.96.
const Probe kProbes[] = {
    {0, 0, true, true},          {1.1f, 0, true, false},   {0, -1.1f, true, false}, {-0.9f, 0.9f, false, true},
    {0.9f, -0.9f, false, true},  {1.3f, 0, false, false},  {0, 1.3f, false, false}, {0.7f, 0.7f, true, true},
};

TEST_F(MorphStageGL, TheBallAtAmountZeroAndTheCubeAtAmountOne)
{
    for (float amount : {0.0f, 1.0f}) {
        drawAt(amount);
        for (const Probe& probe : kProbes)
            EXPECT_EQ(covered(probe.x, probe.y), amount == 0 ? probe.ball : probe.cube)
                << "amount " << amount << " at (" << probe.x << ", " << probe.y << ")";
    }
}

} // namespace
