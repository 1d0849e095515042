// The show's morph stage, read back as the player reads it: its shape at amount 0 has the
// ball's round silhouette and at amount 1 the cube's square one, seen straight along -Z
// under an orthographic view; the stored extrude operations come back pending.
#include "SG/support/StageGLTest.h"

#include "Core/variables/FloatVariable.h"
#include "SG/deform/edit/ExtrudeController.h"
#include "SG/deform/edit/MorphController.h"
#include "SG/mesh/Model.h"
#include "SG/support/OrthoViewGLTest.h"

#include <GL/glew.h>

#include <string>

namespace {

using Core::Ref;
using RendTest::Pixel;

class MorphStageGL : public StageGLTest {
protected:
    void SetUp() override
    {
        StageGLTest::SetUp();
        loadStage("morph");
        ASSERT_TRUE(scene);
        shape = Core::refCast<SG::Model>(scene->getRoot()->findNode("morph shape"));
        ASSERT_TRUE(shape);
        for (const Ref<SG::Controller>& controller : shape->getControllers()) {
            if (auto* found = dynamic_cast<SG::MorphController*>(controller.get()))
                morph = Ref<SG::MorphController>(found);
            if (auto* found = dynamic_cast<SG::ExtrudeController*>(controller.get()))
                extrude = Ref<SG::ExtrudeController>(found);
        }
        ASSERT_TRUE(morph);
        applyOrthoView();
        glEnable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        renderer().applyDefaultStates();
        // The skin's material stays in GL after it draws: back to GL's own defaults.
        const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1}, diffuse[] = {0.8f, 0.8f, 0.8f, 1}, black[] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
        shape = nullptr;
        morph = nullptr;
        extrude = nullptr;
        StageGLTest::TearDown();
    }

    // The shape at a fixed amount, drawn alone without lights or transform.
    void drawAt(float amount)
    {
        auto& variable = dynamic_cast<Core::FloatVariable&>(*morph->findVariable("Amount"));
        variable.setFunction(nullptr);
        variable.setValue(amount);
        shape->update(0); // the rest shape, then the morph alone (the swell needs music)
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

    Ref<SG::Model> shape;
    Ref<SG::MorphController> morph;
    Ref<SG::ExtrudeController> extrude;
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
    ASSERT_TRUE(extrude);
    EXPECT_EQ(extrude->getOperations().size(), 2u) << "the stored operations come back, pending";
    for (float amount : {0.0f, 1.0f}) {
        drawAt(amount);
        for (const Probe& probe : kProbes)
            EXPECT_EQ(covered(probe.x, probe.y), amount == 0 ? probe.ball : probe.cube)
                << "amount " << amount << " at (" << probe.x << ", " << probe.y << ")";
    }
}

} // namespace
