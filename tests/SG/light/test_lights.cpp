// Light nodes: accessors and bounds, their stream fields laid out by hand, and a whole
// tree with controllers, cameras and every light kind written back byte for byte.
#include "Core/variables/FloatVariable.h"
#include "Core/stream/Stream.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/programs/Shader.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/camera/FieldOfViewController.h"
#include "SG/camera/OrthographicCamera.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/TransformController.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/ProjectiveLight.h"
#include "SG/light/SpotLight.h"
#include "SG/support/SGFixture.h"
#include "SG/support/SceneTreeFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class Lights : public SGTest {
protected:
    // The shader library is a singleton that would outlive the test; without this, a "flare" added
    // by one test could still be found by name in the next.
    void TearDown() override
    {
        Rend::ShaderLibrary::destroyInstance();
        SGTest::TearDown();
    }
};

TEST_F(Lights, ConstructorsSetFlagsColoursAndBounds)
{
    Core::Ref<SG::DirectionalLight> directional(new SG::DirectionalLight);
    Core::Ref<SG::SpotLight> spot(new SG::SpotLight);
    Core::Ref<SG::PointLight> point(new SG::PointLight);
    Core::Ref<SG::ProjectiveLight> projective(new SG::ProjectiveLight);
    // The casts give the braced list a single element type, which the range-for needs to deduce it
    // from four different classes.
    for (SG::Light* light : {(SG::Light*)directional.get(), (SG::Light*)spot.get(), (SG::Light*)point.get(),
                             (SG::Light*)projective.get()}) {
        EXPECT_TRUE(light->isDrawable());
        EXPECT_EQ(0.8f, light->getDiffuse().y);
        EXPECT_EQ(0.0f, light->getAmbient().x);
        EXPECT_EQ(1.0f, light->getAmbient().w);
        EXPECT_EQ(1.0f, light->getSpecular().z);
    }
    EXPECT_EQ(10240.0f, directional->getBoundingSphere().getRadius());
    EXPECT_EQ(10240.0f, spot->getBoundingSphere().getRadius());
    EXPECT_EQ(10240.0f, point->getBoundingSphere().getRadius());
    // The projective light is the exception: its sphere has radius 1, while the other three kinds
    // start at 10240.
    EXPECT_EQ(1.0f, projective->getBoundingSphere().getRadius());
    EXPECT_TRUE(point->isTransparent());
    EXPECT_FALSE(spot->isTransparent());
    EXPECT_EQ(90.0f, spot->getCutoff());
    EXPECT_EQ(1.0f, spot->getExponent());
    EXPECT_EQ(256.0f, projective->getRange());
    EXPECT_EQ(45.0f, projective->getAngle());
}

TEST_F(Lights, SpotAttenuationSetsTheRadiusAndPointAttenuationDoesNot)
{
    Core::Ref<SG::SpotLight> spot(new SG::SpotLight);
    spot->setAttenuation(1, 0.5f, 0);
    // A positive linear term shrinks the sphere to 5 and a negative one brings back 10240, so the
    // radius follows each call rather than only ever shrinking.
    EXPECT_EQ(5.0f, spot->getBoundingSphere().getRadius());
    spot->setAttenuation(1, -1, 0);
    EXPECT_EQ(10240.0f, spot->getBoundingSphere().getRadius());
    float constant, linear, quadratic;
    spot->getAttenuation(constant, linear, quadratic);
    // The negative term is stored as given, even though it did not shrink the bounds.
    EXPECT_EQ(-1.0f, linear);

    Core::Ref<SG::PointLight> point(new SG::PointLight);
    point->setAttenuation(1, 0.5f, 0.25f);
    point->getAttenuation(constant, linear, quadratic);
    EXPECT_EQ(0.25f, quadratic);
    EXPECT_EQ(10240.0f, point->getBoundingSphere().getRadius());
}

// The setters clamp: an angle of 0 becomes 1 and 200 becomes 180, and a range of -5 becomes 0.
// Reading from a stream does not, as the hand-laid fields in the next test show.
TEST_F(Lights, ProjectiveSettersKeepTheirRanges)
{
    Core::Ref<SG::ProjectiveLight> light(new SG::ProjectiveLight);
    light->setAngle(0);
    EXPECT_EQ(1.0f, light->getAngle());
    light->setAngle(200);
    EXPECT_EQ(180.0f, light->getAngle());
    light->setRange(-5);
    EXPECT_EQ(0.0f, light->getRange());
}

// Writes the components in r, g, b, a order at four bytes each, so a colour takes 16 bytes.
void writeColour(std::ostream& out, float r, float g, float b, float a)
{
    for (float v : {r, g, b, a})
        Core::writeFloat(out, v);
}

// The node part of an unnamed leaf (lit, identity transform, no controllers), then the
// three colours.
std::string lightPart(const char* className)
{
    // The order of these writes is the stream format. Fields carry no tags here, so one that is
    // moved, added or dropped shifts everything read after it.
    std::ostringstream out;
    Core::writeString(out, className);
    // This string is the node's name, which the spot light below is expected to give back.
    Core::writeString(out, "lamp");
    Core::writeU32(out, 0);
    Core::writeBool(out, true);
    Core::writeBool(out, false);
    for (float v : {0.f, 0.f, 0.f, 1.f, 2.f, 3.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f})
        Core::writeFloat(out, v);
    Core::writeU32(out, 0);
    // Ambient, diffuse and specular in that order, with different numbers in each so that a swap
    // is noticed: the 0.5 alpha belongs to the diffuse colour and the 0.8 green to the specular.
    writeColour(out, 0.1f, 0.2f, 0.3f, 1);
    writeColour(out, 0.4f, 0.5f, 0.6f, 0.5f);
    writeColour(out, 0.7f, 0.8f, 0.9f, 1);
    return out.str();
}

TEST_F(Lights, FieldsLaidOutByHandReadAsTheyStandAndWriteBack)
{
    std::ostringstream spotBytes;
    spotBytes << lightPart("SpotLight");
    for (float v : {120.f, 300.f, 1.f, -2.f, 0.5f}) // cutoff, exponent, attenuation: unclamped
        Core::writeFloat(spotBytes, v);
    Core::Ref<SG::SpotLight> spot = SGFixtures::readFrame<SG::SpotLight>(spotBytes.str());
    EXPECT_EQ("lamp", spot->getName());
    EXPECT_EQ(0.5f, spot->getDiffuse().w);
    EXPECT_EQ(0.8f, spot->getSpecular().y);
    // Cutoff, exponent and the negative linear term all come through untouched. Clamping on read
    // would change the bytes written back and break the comparison below.
    EXPECT_EQ(120.0f, spot->getCutoff());
    EXPECT_EQ(300.0f, spot->getExponent());
    EXPECT_EQ(10240.0f, spot->getBoundingSphere().getRadius()); // reading leaves the bounds
    EXPECT_EQ(spotBytes.str(), SGFixtures::frameOf(spot));

    // The stream holds only a shader's name, which reading looks up in the library, so the shader
    // has to be registered before any point light is read.
    Rend::ShaderLibrary::instance().addShader(Core::Ref<Rend::Shader>(new Rend::Shader("flare")));
    // A known name, an unknown one and the empty string for no shader; only the first may leave
    // the light with a shader.
    for (const char* name : {"flare", "missing", ""}) {
        std::ostringstream pointBytes;
        pointBytes << lightPart("PointLight");
        for (float v : {1.f, 0.25f, 0.f})
            Core::writeFloat(pointBytes, v);
        Core::writeString(pointBytes, name);
        Core::Ref<SG::PointLight> point = SGFixtures::readFrame<SG::PointLight>(pointBytes.str());
        EXPECT_EQ(std::string(name) == "flare", bool(point->getShader())) << name;
        // "flare" and the empty name come back unchanged. "missing" loses its name on reading, so
        // its frame is the common part, 12 bytes for three attenuation floats and one byte for the
        // empty name.
        const std::string back = SGFixtures::frameOf(point);
        if (std::string(name) != "missing")
            EXPECT_EQ(pointBytes.str(), back) << name;
        else // an unknown shader reads as none, which writes one 0 byte
            EXPECT_EQ(lightPart("PointLight").size() + 12 + 1, back.size());
    }

    std::ostringstream projectiveBytes;
    projectiveBytes << lightPart("ProjectiveLight");
    // Range comes before angle in the stream. Both values lie outside what the setters allow, so
    // getting -5 and 200 back shows that reading bypasses the clamps.
    Core::writeFloat(projectiveBytes, -5);
    Core::writeFloat(projectiveBytes, 200);
    Core::Ref<SG::ProjectiveLight> projective = SGFixtures::readFrame<SG::ProjectiveLight>(projectiveBytes.str());
    EXPECT_EQ(200.0f, projective->getAngle());
    EXPECT_EQ(-5.0f, projective->getRange());
    EXPECT_EQ(projectiveBytes.str(), SGFixtures::frameOf(projective));

    // Cut anywhere, each kind is an error, not a light full of zeros.
    for (const std::string& bytes : {spotBytes.str(), projectiveBytes.str(), lightPart("DirectionalLight")})
        for (size_t keep = 0; keep < bytes.size(); ++keep)
            EXPECT_THROW(SGFixtures::readFrame<SG::Light>(bytes.substr(0, keep)), std::runtime_error) << keep;
}

TEST_F(Lights, TreeOfEveryKindRoundTripsByteForByte)
{
    Core::Ref<SG::Node> root = SceneTreeFixture::makeTree();
    const std::string bytes = SGFixtures::frameOf(root);
    Core::Ref<SG::Node> read = SGFixtures::readFrame<SG::Node>(bytes);
    // Comparing two writes covers every field that is written, but would not notice one that both
    // writes leave out. The checks below therefore look at the read objects themselves.
    EXPECT_EQ(bytes, SGFixtures::frameOf(read));
    const auto* bulb = dynamic_cast<SG::PointLight*>(read->getSceneChild(1));
    // Stops the test here if the second child is missing or of another kind, before the pointer is
    // used.
    ASSERT_NE(nullptr, bulb);
    // The shader travels as a name, so the bulb has to end up with the one the tree fixture
    // registered.
    EXPECT_EQ(SceneTreeFixture::flareShader(), bulb->getShader());
    EXPECT_EQ(2u, read->getControllerCount());
    // Asks the tree that was read for a position at time 0.5, so the loaded data has to work and
    // not just match in bytes.
    EXPECT_NEAR(1.5f, read->getPositionAt(0.5f).x, 1e-6);
}

} // namespace
