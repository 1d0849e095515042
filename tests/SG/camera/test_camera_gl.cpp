// Rend::Renderer::setCamera with scene cameras: OpenGL's matrices against the gluPerspective
// and glOrtho formulas and the view V worked on the CPU, the infinite projection, the
// camera vectors, the frustum, and cameras with values no setter would allow.
#include "Core/Ref.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/support/SceneGLTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using SceneMath::Mat;

// The meaning of a, b and c depends on the perspective flag, so a row has to be read together with
// it.
struct CameraCase {
    const char* name;
    bool perspective;
    float a, b, c;                  // near, far, fov or width, height, depth
    Math::Vector3 parentRotation;   // the camera hangs below a node turned this way
    Math::Vector3 position, rotation;
    int viewportWidth, viewportHeight;
    friend void PrintTo(const CameraCase& camera, std::ostream* os) { *os << camera.name; }
};

// The rows go from no transform at all to three angles below a turned parent, so the first one to
// fail narrows down the cause. The 640 by 160 viewport has an aspect of 4 and shows an aspect
// ratio that is ignored or inverted.
const CameraCase kCameras[] = {
    {"PerspectiveAtOrigin", true, 1, 100, 60, {}, {}, {}, 640, 480},
    {"PerspectiveMovedAndTurned", true, 0.5f, 50, 45, {}, {1, 2, 3}, {0.5f, 0, 0}, 640, 480},
    {"PerspectiveTwoAngles", true, 2, 300, 90, {}, {-4, 0, 7}, {0.5f, 0.3f, 0}, 320, 240},
    {"PerspectiveThreeAnglesBelowATurnedParent", true, 1, 10, 30, {0.2f, 0, 0.1f}, {0, 0, 5}, {0.1f, -0.4f, 0.7f},
     640, 480},
    {"PerspectiveWideViewport", true, 1, 100, 60, {}, {}, {}, 640, 160},
    {"Orthographic", false, 200, 100, 50, {}, {0, 0, 10}, {}, 640, 480},
    {"OrthographicTurned", false, 64, 48, 20, {}, {3, -1, 2}, {0.25f, -0.5f, 1}, 640, 480},
};

class CameraView : public SceneGLTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraView, GLMatricesAreTheFormulasAndTheViewVectorsItsRows)
{
    const CameraCase& c = GetParam();
    // Set before the camera, because the projection that setCamera() loads takes its aspect ratio
    // from the viewport.
    renderer().setViewport(0, 0, c.viewportWidth, c.viewportHeight);

    Core::Ref<SG::Node> parent(new SG::Node);
    parent->setRotation(c.parentRotation);
    Core::Ref<SG::Camera> camera;
    Mat projection;
    if (c.perspective) {
        Core::Ref<SG::PerspectiveCamera> p(new SG::PerspectiveCamera);
        p->setRange(c.a, c.b);
        p->setFieldOfView(c.c);
        // The cast makes this a floating-point division; as integers 640 / 480 would be 1 instead
        // of 1.333.
        projection = SceneMath::perspective(c.c, double(c.viewportWidth) / c.viewportHeight, c.a, c.b);
        camera = p;
    } else {
        Core::Ref<SG::OrthographicCamera> o(new SG::OrthographicCamera);
        o->setWidth(c.a);
        o->setHeight(c.b);
        o->setDepth(c.c);
        // The box is centred on the camera: a width of 200 gives -100 to 100, and a depth of 50
        // reaches from -50 to 50, so it takes in things behind the camera too.
        projection = SceneMath::ortho(-c.a / 2, c.a / 2, -c.b / 2, c.b / 2, -c.c, c.c);
        camera = o;
    }
    camera->setPosition(c.position);
    camera->setRotation(c.rotation);
    parent->addChild(camera);
    // Works out the world position through the parent. It has to run before setCamera(), and
    // before getWorldPosition() is used for the expected view.
    parent->updateTree(0);

    renderer().setCamera(camera.get());
    EXPECT_EQ(camera.get(), renderer().getCamera());
    // World angles are the parent's and the child's added part by part, not two rotations
    // multiplied: (0.2, 0, 0.1) and (0.1, -0.4, 0.7) give (0.3, -0.4, 0.8).
    const Math::Vector3 worldRotation = c.parentRotation + c.rotation;
    const Mat view = SceneMath::view(camera->getWorldPosition(), worldRotation);
    SceneMath::expectMatrixNear(projection, SceneMath::glMatrix(GL_PROJECTION_MATRIX), 1e-5, "projection");
    SceneMath::expectMatrixNear(view, SceneMath::glMatrix(GL_MODELVIEW_MATRIX), 1e-5, "view");
    // The first three rows of the view matrix are the camera's right, up and backward axes in
    // world space, and the renderer's vectors must agree with them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(view.m[0][i], renderer().getViewRight()[i], 1e-5);
        EXPECT_NEAR(view.m[1][i], renderer().getViewUp()[i], 1e-5);
        EXPECT_NEAR(view.m[2][i], renderer().getViewBackward()[i], 1e-5);
    }

    // The renderer's frustum is the one of the GL matrices; a perspective camera's own
    // corner planes bound the same volume.
    Vis::Frustum fromMatrices;
    // Recomputed from the matrices GL holds now, then compared with the frustum the renderer
    // stored when the camera was set, which would differ if it were out of date.
    renderer().computeFrustum(fromMatrices);
    for (int i = 0; i < Vis::Frustum::PlaneCount; ++i) {
        EXPECT_NEAR(fromMatrices.getPlane(i).d, renderer().getFrustum().getPlane(i).d, 1e-5) << "plane " << i;
    }
    if (c.perspective) {
        Vis::Frustum fromCorners;
        camera->computeFrustumPlanes(fromCorners);
        for (int i = 0; i < Vis::Frustum::PlaneCount; ++i) {
            const Math::Plane& expected = fromMatrices.getPlane(i);
            const Math::Plane& actual = fromCorners.getPlane(i);
            // Planes through corners as far away as the far plane: single precision there.
            const double scale = std::max(1.0, 0.1 * c.b);
            EXPECT_NEAR(expected.a, actual.a, 1e-4) << "plane " << i;
            EXPECT_NEAR(expected.b, actual.b, 1e-4) << "plane " << i;
            EXPECT_NEAR(expected.c, actual.c, 1e-4) << "plane " << i;
            // Only the distance gets the wider tolerance. With a far plane at 300 the scale is 30
            // and the tolerance 0.003; up to a far plane of 10 it stays at 0.0001.
            EXPECT_NEAR(expected.d, actual.d, 1e-4 * scale) << "plane " << i;
        }
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glError());
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraView, ::testing::ValuesIn(kCameras), caseName<CameraCase>);

// The caller must hold on to the returned reference while the camera is current, since the
// renderer keeps none. The one updateTree() brings the world matrix up to date; range and field of
// view may still be changed afterwards, before setCamera().
Core::Ref<SG::PerspectiveCamera> placedCamera(const Math::Vector3& position, const Math::Vector3& rotation)
{
    Core::Ref<SG::PerspectiveCamera> camera(new SG::PerspectiveCamera);
    camera->setPosition(position);
    camera->setRotation(rotation);
    camera->updateTree(0);
    return camera;
}

TEST_F(SceneGLTest, ViewUndoesTheWorldMatrixOnlyWhileOneAngleIsSet)
{
    // Multiplies the view by the camera's world matrix and takes the largest deviation from
    // identity. True means that the view is the inverse of the world matrix to within 1e-5.
    const auto undoes = [this](const Math::Vector3& rotation) {
        Core::Ref<SG::PerspectiveCamera> camera = placedCamera({1, 2, 3}, rotation);
        renderer().setCamera(camera.get());
        const Math::Matrix4 product = renderer().getViewMatrix() * camera->getWorldMatrix();
        float largest = 0;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                largest = std::max(largest, std::fabs(product.get(r, col) - (r == col ? 1.0f : 0.0f)));
        return largest < 1e-5f;
    };
    EXPECT_TRUE(undoes({0.5f, 0, 0}));
    EXPECT_TRUE(undoes({0, 0, -1.2f}));
    // With two angles the product is not the identity, and the test holds that fast: code that
    // needs the exact inverse of the camera's world matrix cannot use the view matrix for it.
    EXPECT_FALSE(undoes({0.5f, 0.3f, 0}));
}

TEST_F(SceneGLTest, InfiniteProjectionMovesTheFarPlaneAway)
{
    Core::Ref<SG::PerspectiveCamera> camera = placedCamera({}, {});
    camera->setRange(1, 100);
    renderer().setCamera(camera.get());
    // The renderer keeps this matrix beside the one it loads into GL, so both can be compared for
    // the same camera and range.
    const float* infinite = renderer().getInfiniteProjection();
    GLfloat finite[16];
    glGetFloatv(GL_PROJECTION_MATRIX, finite);
    // OpenGL order: element (row, col) at col * 4 + row.
    EXPECT_FLOAT_EQ(-0.99999976f, infinite[2 * 4 + 2]);
    // As the far distance grows, the two depth terms tend to -1 and, with near at 1, to -2. The
    // expected values stop about 2.4e-7 short of these limits. For the finite range 1 to 100 the
    // first would be -101 / 99, about -1.02.
    EXPECT_FLOAT_EQ(-1.99999976f, infinite[3 * 4 + 2]);
    EXPECT_EQ(-1.0f, infinite[2 * 4 + 3]);
    EXPECT_EQ(0.0f, infinite[3 * 4 + 3]);
    // Elements 0 and 5 scale x and y, and 8 and 9 shift them. None depends on the far distance, so
    // they must be exactly those of the finite projection.
    for (int i : {0, 5, 8, 9})
        EXPECT_EQ(finite[i], infinite[i]) << i;
    // OpenGL keeps the finite projection.
    EXPECT_NE(finite[2 * 4 + 2], infinite[2 * 4 + 2]);
}

// A sphere and whether any part of it is in view; a sphere whose centre is outside still counts if
// its radius reaches in.
struct SphereCase {
    const char* name;
    Math::Vector3 centre;
    float radius;
    bool visible;
    friend void PrintTo(const SphereCase& c, std::ostream* os) { *os << c.name; }
};

// A camera at (0, 0, 10) turned to look along +x, field of view 90, range 1 … 100,
// viewport 640 × 480: half-height = distance, half-width = distance × 4 / 3.
const SphereCase kSpheres[] = {
    {"Ahead", {40, 0, 10}, 1, true},
    {"Behind", {-40, 0, 10}, 1, false},
    {"BeforeTheNearPlane", {0.5f, 0, 10}, 0.2f, false},
    {"BeyondTheFarPlane", {102, 0, 10}, 1, false},
    {"TouchingTheFarPlane", {100.5f, 0, 10}, 1, true},
    {"AboveTheTop", {10, 12, 10}, 1, false},
    {"ReachingOverTheTop", {10, 10.5f, 10}, 1, true},
    {"PastTheSide", {10, 0, 10 - 16}, 1, false},
    {"InsideTheSide", {10, 0, 10 - 13}, 1, true},
};

class CameraFrustum : public SceneGLTest, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(CameraFrustum, HoldsTheSpheresInView)
{
    Core::Ref<SG::PerspectiveCamera> camera = placedCamera({0, 0, 10}, {float(M_PI / 2), 0, 0});
    // Range and field of view do not enter the world matrix, so they can follow the updateTree()
    // in placedCamera(), but they must precede setCamera(), which builds the projection from them.
    camera->setRange(1, 100);
    camera->setFieldOfView(90);
    renderer().setCamera(camera.get());
    const Vis::BoundingSphere sphere(GetParam().centre, GetParam().radius);
    // At distance 10 the top plane is at height 10 and slopes by 45 degrees. A centre at height 12
    // is 2 / 1.414 = 1.41 away from it, more than the radius of 1, so it is out; at 10.5 it is
    // 0.35 away and still reaches in.
    EXPECT_EQ(GetParam().visible, sphere.isVisible(renderer().getFrustum()));
    // The planes built from the camera's corners must give the same verdict as those taken from
    // the matrices, since either may be used for culling.
    Vis::Frustum fromCorners;
    camera->computeFrustumPlanes(fromCorners);
    EXPECT_EQ(GetParam().visible, sphere.isVisible(fromCorners));
}

INSTANTIATE_TEST_SUITE_P(Spheres, CameraFrustum, ::testing::ValuesIn(kSpheres), caseName<SphereCase>);

TEST_F(SceneGLTest, NullCameraLoadsIdentityMatricesAndAxes)
{
    Core::Ref<SG::PerspectiveCamera> camera = placedCamera({1, 2, 3}, {0.3f, 0.2f, 0.1f});
    // A turned and moved camera is loaded first, so the identity found afterwards comes from the
    // null camera and is not just the starting state.
    renderer().setCamera(camera.get());
    renderer().setCamera(nullptr);
    EXPECT_EQ(nullptr, renderer().getCamera());
    SceneMath::expectMatrixNear(Mat::identity(), SceneMath::glMatrix(GL_PROJECTION_MATRIX), 0, "projection");
    SceneMath::expectMatrixNear(Mat::identity(), SceneMath::glMatrix(GL_MODELVIEW_MATRIX), 0, "model-view");
    EXPECT_EQ(1.0f, renderer().getViewRight().x);
    EXPECT_EQ(1.0f, renderer().getViewUp().y);
    EXPECT_EQ(1.0f, renderer().getViewBackward().z);
    // The stored frustum has to follow as well, or culling would go on with the planes of the
    // camera that was removed.
    Vis::Frustum cube;
    renderer().computeFrustum(cube);
    for (int i = 0; i < Vis::Frustum::PlaneCount; ++i)
        EXPECT_EQ(cube.getPlane(i).d, renderer().getFrustum().getPlane(i).d);
}

TEST_F(SceneGLTest, ViewportChangeReloadsTheCameraWithTheNewAspect)
{
    Core::Ref<SG::PerspectiveCamera> camera = placedCamera({}, {});
    renderer().setCamera(camera.get());
    // setCamera() is not called again: the viewport change alone must reload the projection. With
    // 45 degrees and an aspect of 2, element (0, 0) is 2.414 / 2 = 1.207; with the aspect of 1
    // below it is 2.414.
    renderer().setViewport(0, 0, 200, 100);
    EXPECT_NEAR(SceneMath::perspective(45, 2, 1, 256).m[0][0], SceneMath::glMatrix(GL_PROJECTION_MATRIX).m[0][0],
                1e-5);
    // No viewport area: aspect 1 rather than a division by zero.
    renderer().setViewport(0, 0, 200, 0);
    EXPECT_NEAR(SceneMath::perspective(45, 1, 1, 256).m[0][0], SceneMath::glMatrix(GL_PROJECTION_MATRIX).m[0][0],
                1e-5);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glError());
}

// The renderer holds the current camera without a reference: one that dies while current
// leaves it, so the next viewport change reloads nothing (before, it read the freed camera);
// one that dies while another is current leaves that one in place.
TEST_F(SceneGLTest, ACameraDyingWhileCurrentLeavesTheRenderer)
{
    Core::Ref<SG::PerspectiveCamera> other = placedCamera({}, {});
    Core::Ref<SG::PerspectiveCamera> camera = placedCamera({1, 2, 3}, {0.3f, 0, 0});
    renderer().setCamera(camera.get());
    // Drops the only reference to a camera that is not current, so it is destroyed here and must
    // not clear the renderer's pointer to the other one.
    other = nullptr;
    EXPECT_EQ(camera.get(), renderer().getCamera());

    const Mat projection = SceneMath::glMatrix(GL_PROJECTION_MATRIX);
    // The last reference goes, and the camera's end has to reset the renderer's pointer.
    camera = nullptr;
    EXPECT_EQ(nullptr, renderer().getCamera());
    // A reload would write a projection for the new aspect of 2, so exact equality with the matrix
    // read before shows that none took place.
    renderer().setViewport(0, 0, 200, 100);
    SceneMath::expectMatrixNear(projection, SceneMath::glMatrix(GL_PROJECTION_MATRIX), 0, "projection");
    EXPECT_EQ(GLenum(GL_NO_ERROR), glError());
}

// Values read from a stream stand as they are: whatever they are, loading them raises no
// GL error and does not crash.
TEST_F(SceneGLTest, StreamedValuesNoSetterAllowsLoadWithoutGLErrors)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The triples are near, far and field of view for one camera, and width, height and depth for
    // the other. They cover zeros, negatives, near equal to far, NaN, and the angles 0 and 180,
    // where the tangent in the projection formula is zero or has no finite value.
    const float floats[][3] = {{0, 0, 0}, {-1, -2, 0}, {5, 5, 5}, {nan, nan, nan}, {1, 100, 0}, {1, 100, 180}};
    for (const auto& v : floats) {
        // Through the stream: the setters would clamp.
        Core::Ref<SG::PerspectiveCamera> p(new SG::PerspectiveCamera);
        Core::Ref<SG::OrthographicCamera> o(new SG::OrthographicCamera);
        for (Core::Ref<SG::Camera> camera : {Core::Ref<SG::Camera>(p), Core::Ref<SG::Camera>(o)}) {
            std::string frame = SGFixtures::frameOf(camera);
            // The three floats are the last 12 bytes of the frame for both kinds of camera. A
            // field written after them in the stream would make this overwrite the wrong data, so
            // the offset has to follow the format.
            std::memcpy(&frame[frame.size() - 12], v, 12);
            Core::Ref<SG::Camera> read = SGFixtures::readFrame<SG::Camera>(frame);
            read->updateTree(0);
            renderer().setCamera(read.get());
            EXPECT_EQ(GLenum(GL_NO_ERROR), glError()) << v[0] << " " << v[1] << " " << v[2];
            // Takes the camera out before its reference ends with this pass, and lets the next one
            // start from identity matrices instead of whatever these values produced.
            renderer().setCamera(nullptr);
        }
    }
}

} // namespace
