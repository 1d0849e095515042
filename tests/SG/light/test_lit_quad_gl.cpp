// Pixels: a camera and a directional light set through the renderer show a lit quad where
// the CPU projection puts it, in the colour of OpenGL's lighting equation worked on the CPU.
#include "Core/stream/ClassRegistry.h"
#include "Rend/Renderer.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/light/DirectionalLight.h"
#include "SG/support/SceneGLTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using SceneMath::Mat;

// A drawable 2 × 2 quad in its node's z = 0 plane, facing +z, with its own material;
// registered only in this test.
class LitQuad : public SG::Node {
public:
    static constexpr float kAmbient[4] = {0.5f, 0.5f, 0.5f, 1};
    static constexpr float kDiffuse[4] = {0.6f, 0.4f, 0.2f, 1};

    LitQuad() { setDrawable(true); }

    void draw(Rend::Renderer*) override
    {
        static const float black[4] = {0, 0, 0, 1};
        static const GLfloat corners[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT); // the material is this quad's alone
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kDiffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glNormal3f(0, 0, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, corners);
        glDrawArrays(GL_QUADS, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopAttrib();
    }
};

class LitQuadPixels : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        Core::ClassRegistry::instance().registerClass<LitQuad>("LitQuad");
    }

    // Window position of a world point through the CPU's projection and view.
    std::array<double, 2> project(const Mat& projectionView, double x, double y, double z)
    {
        const std::array<double, 4> clip = projectionView.apply(x, y, z, 1);
        return {(clip[0] / clip[3] + 1) / 2 * renderer().getViewportWidth(),
                (clip[1] / clip[3] + 1) / 2 * renderer().getViewportHeight()};
    }
};

TEST_F(LitQuadPixels, QuadAppearsWhereProjectedInTheLightingEquationsColour)
{
    Rend::Renderer& r = renderer();
    r.applyDefaultStates();
    r.setClearColor(0, 0, 0, 1);
    r.clear(3);

    Core::Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setPosition({0, 0, 4});
    camera->setFieldOfView(60);
    camera->updateTree(0);
    Core::Ref<SG::DirectionalLight> light(new SG::DirectionalLight);
    light->setRotation({0.5f, 0.3f, 0});
    light->setAmbient({0.1f, 0.1f, 0.1f, 1});
    light->setDiffuse({0.9f, 0.8f, 0.7f, 1});
    light->updateTree(0);
    Core::Ref<SG::Node> quad = Core::refCast<SG::Node>(Core::ClassRegistry::instance().create("LitQuad"));
    ASSERT_TRUE(quad);
    quad->setPosition({0.5f, 0.25f, 0});
    quad->setScale({1.5f, 1, 1});
    quad->updateTree(0);

    r.setCamera(camera.get());
    r.addLight(light.get());
    r.pushMatrix(quad->getWorldMatrix());
    quad->draw(&r);
    r.popMatrix();
    r.removeAllLights();
    ASSERT_EQ(GLenum(GL_NO_ERROR), glError());

    // The colour: global ambient and the light's ambient on the material's ambient, plus
    // N · L of the light's diffuse on the material's diffuse (no specular, no emission).
    GLfloat modelAmbient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    const Math::Vector3 toLight = light->getWorldDirection();
    const double nDotL = std::max(0.0, double(toLight.z)); // the quad faces +z; the view does not turn
    int expected[3];
    for (int i = 0; i < 3; ++i) {
        const double c = LitQuad::kAmbient[i] * (modelAmbient[i] + light->getAmbient()[i]) +
                         nDotL * light->getDiffuse()[i] * LitQuad::kDiffuse[i];
        expected[i] = int(std::lround(std::min(1.0, c) * 255));
    }
    ASSERT_GT(nDotL, 0.5);

    const Mat projectionView =
        SceneMath::perspective(60, double(r.getViewportWidth()) / r.getViewportHeight(), 1, 256) *
        SceneMath::view(camera->getWorldPosition(), camera->getWorldRotation());
    const auto expectColour = [&](double x, double y, bool inside) {
        const RendTest::Pixel p = readPixel(int(x), int(y));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(inside ? expected[i] : 0, p[i], 2) << "at " << int(x) << ", " << int(y) << " channel " << i;
    };
    const std::array<double, 2> centre = project(projectionView, 0.5, 0.25, 0);
    expectColour(centre[0], centre[1], true);
    // Three pixels inside and outside each corner, along the diagonal.
    for (const auto& corner : {std::array<double, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const std::array<double, 2> at = project(projectionView, 0.5 + 1.5 * corner[0], 0.25 + corner[1], 0);
        expectColour(at[0] - 3 * corner[0], at[1] - 3 * corner[1], true);
        expectColour(at[0] + 3 * corner[0], at[1] + 3 * corner[1], false);
    }
}

} // namespace
