// The soft stage: five cloth ribbons hang from points that sweep along curves, each
// pinned by its top corner; they trail behind the sweep, then keep swaying after their
// points stop at 1.8 s. Seen by a camera that drifts past them.
#include "show/stages/Stages.h"

#include "show/stages/StageParts.h"

#include "show/LwoWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/VectorVariable.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MeshLibrary.h"

#include <string>

namespace Show {

namespace {

constexpr int32_t kEdgesAndClientArrays = 0x50;
constexpr uint32_t kCells = 14;

// A strip of kCells quads hanging down from its top edge at `top` (point 0 is the top-left
// corner), facing +z, of the surface `material`.
std::vector<uint8_t> ribbon(const LwoVec3& top, float width, float cellLength, const std::string& material,
                            const LwoVec3& colour)
{
    std::vector<LwoVec3> points;
    std::vector<std::vector<uint32_t>> quads;
    for (uint32_t i = 0; i <= kCells; ++i) {
        const float y = top[1] - float(i) * cellLength;
        points.push_back({top[0], y, top[2]});
        points.push_back({top[0] + width, y, top[2]});
        if (i > 0)
            quads.push_back({2 * i - 2, 2 * i, 2 * i + 1, 2 * i - 1});
    }
    LwoSurfaceDesc surface;
    surface.name = material;
    surface.colour = colour;
    LwoWriter w;
    w.tags({material})
        .layer(0, "ribbon")
        .points(points)
        .polygons(quads)
        .surfaceTags(std::vector<uint16_t>(quads.size(), 0))
        .surface(surface);
    return w.bytes();
}

struct RibbonDesc {
    const char* name;
    LwoVec3 top;
    LwoVec3 colour;
    const char* sweep[3]; // the pinned corner's offset, x, y, z, while time <= 1.8
};

const RibbonDesc kRibbons[] = {
    {"red", {-1.9f, 1.6f, 0}, {0.95f, 0.25f, 0.3f}, {"sin(time * 2.2) * 1.2", "sin(time * 3.1) * 0.4", "0"}},
    {"gold", {-0.2f, 1.8f, -0.5f}, {1.0f, 0.75f, 0.2f}, {"0 - sin(time * 1.7)", "0", "sin(time * 2.4) * 0.8"}},
    {"teal", {1.5f, 1.5f, 0.3f}, {0.2f, 0.8f, 0.75f}, {"sin(time * 2.6) * 0.9", "0 - sin(time * 1.9) * 0.5", "0"}},
    {"violet", {-1.2f, 1.3f, 0.9f}, {0.6f, 0.35f, 0.95f}, {"sin(time * 1.9) * 0.7", "0", "0 - sin(time * 2.8) * 0.6"}},
    {"green", {0.6f, 1.4f, 1.0f}, {0.45f, 0.85f, 0.3f}, {"0 - sin(time * 2.4)", "sin(time * 2.0) * 0.3", "0"}},
};

// The sweep up to 1.8 s, then held where it stopped.
std::string heldAfterSweep(const char* sweep)
{
    const std::string text = sweep;
    std::string held = text;
    for (size_t at = held.find("time"); at != std::string::npos; at = held.find("time", at + 3))
        held.replace(at, 4, "1.8");
    return "if time <= 1.8 then " + text + " else " + held + " endif";
}

} // namespace

Core::Ref<SG::Scene> makeSoftStage(StageKit& kit)
{
    Core::Ref<SG::Scene> scene = emptyScene("soft");
    SG::Node& root = *scene->getRoot();

    root.addChild(sunLight("soft sun", {1, 3, 5}, {1.0f, 0.92f, 0.85f, 1}));
    auto fill = named<SG::PointLight>("soft fill");
    fill->setPosition({-3, -1, 3});
    fill->setDiffuse({0.35f, 0.4f, 0.8f, 1});
    root.addChild(fill);

    for (const RibbonDesc& desc : kRibbons) {
        const std::string mesh = std::string("soft ribbon ") + desc.name + ".lwo";
        const std::string material = std::string("soft cloth ") + desc.name;
        const float k = 0.55f; // under the sun and the fill together
        kit.writer.addShader(litMaterial(material, {desc.colour[0] * k, desc.colour[1] * k, desc.colour[2] * k, 1}));
        kit.writer.addMesh(mesh, ribbon(desc.top, 0.8f, 0.22f, material, desc.colour), kEdgesAndClientArrays);
        auto cloth = named<SG::SoftMesh>(std::string("soft ") + desc.name);
        cloth->setMesh(SG::MeshLibrary::instance().find(mesh));
        Core::Ref<SG::TransformController> sweep(new SG::TransformController);
        auto position = variable<Core::Vector3Variable>(*sweep, "Position");
        for (int c = 0; c < 3; ++c)
            position->setFunction(c, expression(heldAfterSweep(desc.sweep[c]).c_str()));
        cloth->addController(sweep);
        root.addChild(cloth);
    }

    auto camera = lookAtCamera("soft camera", {0.8f, 0.2f, 7}, {0, -0.6f, 0}, 55);
    Core::Ref<SG::TransformController> drift(new SG::TransformController);
    animate(*drift, "Position", "0.8 - time * 0.5", "0.2", "7 - time * 0.3");
    // Still facing the ribbons.
    animate(*drift, "Rotation", "atan((time * 0.5 - 0.8) / (7 - time * 0.3))", "atan(0.8 / (7 - time * 0.3))", "");
    camera->addController(drift);
    root.addChild(camera);
    scene->addCameraKey(0, camera);
    return scene;
}

} // namespace Show
