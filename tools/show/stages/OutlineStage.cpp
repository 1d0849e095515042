// The outline stage: a dark crystal star turns in front of a slowly approaching camera.
// Bright lines fly in from a wandering point, one after another, until they trace every
// crease of the star; then warm shafts of light break out past its edges from a glow
// behind it.
#include "show/stages/Stages.h"

#include "show/stages/StageParts.h"

#include "show/LwoWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/states/MaterialState.h"
#include "Rend/states/TextureState.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/LightShaftController.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/geometry/SplineOutlineController.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MeshLibrary.h"

#include <cmath>

namespace Show {

namespace {

constexpr const char* kStarMesh = "outline star.lwo";
constexpr const char* kShaftImage = "outline shaft.png";
constexpr int32_t kEdgesAndBuffers = 0x48;

// A five-pointed star prism, 0.5 deep, its front facing +z: flat fans on the front and
// back, one quad per side; every side meets its neighbours and both faces at a crease.
std::vector<uint8_t> starPrism()
{
    constexpr int kCorners = 10;
    std::vector<LwoVec3> points;
    for (float z : {0.25f, -0.25f})
        for (int k = 0; k < kCorners; ++k) {
            const float angle = kPi / 2 + float(k) * kPi / 5, radius = k % 2 ? 0.72f : 1.7f;
            points.push_back({radius * std::cos(angle), radius * std::sin(angle), z});
        }
    points.push_back({0, 0, 0.25f});  // 20: the front's centre
    points.push_back({0, 0, -0.25f}); // 21: the back's
    std::vector<std::vector<uint32_t>> polygons;
    for (uint32_t k = 0; k < kCorners; ++k) {
        const uint32_t next = (k + 1) % kCorners;
        polygons.push_back({20, k, next});                    // front, facing +z
        polygons.push_back({21, 10 + next, 10 + k});          // back, facing -z
        polygons.push_back({k, 10 + k, 10 + next, next});     // side, facing out
    }
    LwoSurfaceDesc surface;
    surface.name = "Crystal";
    surface.colour = {0.22f, 0.2f, 0.42f};
    LwoWriter w;
    w.tags({"Crystal"})
        .layer(0, "star")
        .points(points)
        .polygons(polygons)
        .surfaceTags(std::vector<uint16_t>(polygons.size(), 0))
        .surface(surface);
    return w.bytes();
}

// White, bright along the edge (v = 0) and fading out towards the far end and the sides.
Picture shaftGradient()
{
    Picture picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float along = 1 - float(y) / 63, across = std::sin(kPi * (float(x) + 0.5f) / 64);
            const auto value = static_cast<uint8_t>(255 * along * along * std::sqrt(across));
            picture.at(x, y) = {value, value, value, 255};
        }
    return picture;
}

Core::Ref<Rend::MaterialState> colour(const Math::Vector4& rgba)
{
    Core::Ref<Rend::MaterialState> material(new Rend::MaterialState);
    material->setColorMaterial(4); // GL_AMBIENT_AND_DIFFUSE: the colour is the current one
    material->setDiffuse(rgba);
    return material;
}

// Added on top, unlit, without writing depth; `depthFunction` 7 draws over everything.
Core::Ref<Rend::Shader> glowShader(const char* name, const Math::Vector4& rgba, int32_t depthFunction,
                                   const char* image)
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader(name));
    shader->addState(additiveBlend());
    shader->addState(colour(rgba));
    shader->addState(depthTestOnly(depthFunction));
    if (image) {
        Core::Ref<Rend::TextureState> texture(new Rend::TextureState);
        texture->setEnabled(true);
        texture->setTexture(ShowWriter::imageTexture(image));
        shader->addState(texture);
    }
    return shader;
}

Core::Ref<Math::Envelope> ramp(float from, float to, float startSec, float endSec)
{
    return linearEnvelope({{startSec, from}, {endSec, to}});
}

} // namespace

Core::Ref<SG::Scene> makeOutlineStage(StageKit& kit)
{
    kit.writer.addMesh(kStarMesh, starPrism(), kEdgesAndBuffers);
    kit.writer.addImage(kShaftImage, shaftGradient());
    const Core::Ref<Rend::Shader> lines = glowShader("outline lines", {0.55f, 0.95f, 1.0f, 1}, 7, nullptr);
    const Core::Ref<Rend::Shader> shafts = glowShader("outline shafts", {1.0f, 0.72f, 0.35f, 1}, 2, kShaftImage);
    kit.writer.addShader(lines);
    kit.writer.addShader(shafts);
    const Core::Ref<SG::Mesh> star = SG::MeshLibrary::instance().find(kStarMesh);

    Core::Ref<SG::Scene> scene = emptyScene("outline");
    SG::Node& root = *scene->getRoot();

    root.addChild(sunLight("outline sun", {2, 3, 4}, {0.75f, 0.7f, 1.0f, 1}));
    auto rim = named<SG::PointLight>("outline rim");
    rim->setPosition({-2, -1.5f, 2.5f});
    rim->setDiffuse({0.3f, 0.5f, 1.0f, 1});
    root.addChild(rim);

    // The star swings gently so its creases catch the light.
    auto turning = turningGroup("outline turn", "sin(time * 0.9) * 0.45", "sin(time * 0.6) * 0.25", "time * 0.15");
    root.addChild(turning);
    turning->addChild(model("outline star", kStarMesh));

    // Lines fly out from just in front of the star's heart to its creases, all in place by
    // 2.2 s: seen from the camera they stay within the star instead of trailing off as debris.
    auto outline = named<SG::SplineOutline>("outline lines");
    outline->setMesh(star);
    outline->setShader(lines);
    outline->setLit(false);
    Core::Ref<SG::SplineOutlineController> flyIn(new SG::SplineOutlineController);
    variable<Core::FloatVariable>(*flyIn, "MorphFactor")->setEnvelope(ramp(0, 2, 0.1f, 2.2f));
    variable<Core::FloatVariable>(*flyIn, "EdgeAngle")->setValue(25);
    auto from = variable<Core::Vector3Variable>(*flyIn, "Origin");
    from->setValue({0, 0, 0.6f});
    outline->addController(flyIn);
    turning->addChild(outline);

    // Shafts grow from 1.2 s, cast from a glow just behind the star.
    auto rays = named<SG::LightShaft>("outline shafts");
    rays->setMesh(star);
    rays->setShader(shafts);
    rays->setLit(false);
    rays->setLength(0);
    Core::Ref<SG::LightShaftController> cast(new SG::LightShaftController);
    variable<Core::FloatVariable>(*cast, "MorphFactor")->setEnvelope(ramp(0, 2.2f, 1.2f, 2.8f));
    variable<Core::FloatVariable>(*cast, "EdgeAngle")->setValue(25);
    variable<Core::Vector3Variable>(*cast, "Origin")->setValue({0, 0, -1.2f});
    rays->addController(cast);
    turning->addChild(rays);

    // The camera drifts in and a little round.
    auto camera = lookAtCamera("outline camera", {0.6f, 0.4f, 6.0f}, {0, 0, 0}, 50);
    Core::Ref<SG::TransformController> drift(new SG::TransformController);
    animate(*drift, "Position", "0.6 - time * 0.3", "0.4", "6 - time * 0.4");
    // Still facing the star.
    animate(*drift, "Rotation", "atan((time * 0.3 - 0.6) / (6 - time * 0.4))", "atan(0.4 / (6 - time * 0.4))", "");
    camera->addController(drift);
    root.addChild(camera);
    scene->addCameraKey(0, camera);
    return scene;
}

} // namespace Show
