// The soft stage: five cloth ribbons, each pinned by its top corner to a point that sweeps
// out and back once; they hang, trail behind the sweep, then keep swaying after their
// points come to rest. Seen by a camera that drifts past them.
//
// The soft mesh knows no gravity: a cloth hangs only while its pinned point accelerates
// upwards in the frame the cloth moves in. So the ribbons move in a group sinking ever
// faster (kFallExpr) while their points rise as fast within it: in the scene the points
// stay where their sweeps put them, and the cloth feels a weight.
#include "show/stages/Stages.h"

#include "show/stages/StageParts.h"

#include "show/LwoWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/VectorVariable.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/MeshLibrary.h"

#include <cmath>
#include <string>

namespace Show {

namespace {

constexpr int32_t kEdgesAndClientArrays = 0x50;
// Few long cells: the mesh holds its edges with one pass a frame, so a long chain of short
// cells stretches under its weight, the more so the lower the frame rate.
constexpr uint32_t kCells = 6;
constexpr float kCellLength = 0.48f, kWidth = 0.8f;
// 1.2 t² gives a weight of 2.4 units/s², above what the sweeps shake the points by (at most
// 1.6), so the ribbons hang rather than fly; the group sinks 19.2 units over the stage.
const char* const kFallExpr = "time * time * 1.2";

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
    float sweepX, sweepZ; // how far the pinned corner goes out before it comes back
    float sweepSec;       // out and back, at rest at both ends
};

const RibbonDesc kRibbons[] = {
    {"red", {-1.9f, 1.6f, 0}, {0.95f, 0.25f, 0.3f}, 0.5f, 0, 2.6f},
    {"gold", {-0.2f, 1.8f, -0.5f}, {1.0f, 0.75f, 0.2f}, -0.4f, 0.15f, 3.4f},
    {"teal", {1.5f, 1.5f, 0.3f}, {0.2f, 0.8f, 0.75f}, 0.45f, 0, 2.4f},
    {"violet", {-1.2f, 1.3f, 0.9f}, {0.6f, 0.35f, 0.95f}, 0.4f, -0.12f, 3.0f},
    {"green", {0.6f, 1.4f, 1.0f}, {0.45f, 0.85f, 0.3f}, -0.32f, 0, 2.9f},
};

// distance * sin²(pi * time / seconds) up to `seconds`, then 0: out and back, starting and
// ending at rest, so the sweep sets the cloth swaying without a jolt.
std::string sweepExpr(float distance, float seconds)
{
    if (distance == 0)
        return "0";
    const std::string wave = "sin(time * " + std::to_string(kPi / seconds) + ")";
    // The expressions know no unary minus.
    return "if time <= " + std::to_string(seconds) + " then " + (distance < 0 ? "0 - " : "") + wave + " * " + wave +
           " * " + std::to_string(std::fabs(distance)) + " else 0 endif";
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

    auto fall = named<SG::Group>("soft fall");
    Core::Ref<SG::TransformController> sink(new SG::TransformController);
    animate(*sink, "Position", "", (std::string("0 - ") + kFallExpr).c_str(), "");
    fall->addController(sink);
    root.addChild(fall);

    for (const RibbonDesc& desc : kRibbons) {
        const std::string mesh = std::string("soft ribbon ") + desc.name + ".lwo";
        const std::string material = std::string("soft cloth ") + desc.name;
        const float k = 0.55f; // under the sun and the fill together
        kit.writer.addShader(litMaterial(material, {desc.colour[0] * k, desc.colour[1] * k, desc.colour[2] * k, 1}));
        kit.writer.addMesh(mesh, ribbon(desc.top, kWidth, kCellLength, material, desc.colour), kEdgesAndClientArrays);
        auto cloth = named<SG::SoftMesh>(std::string("soft ") + desc.name);
        cloth->setMesh(SG::MeshLibrary::instance().find(mesh));
        Core::Ref<SG::TransformController> sweep(new SG::TransformController);
        auto position = variable<Core::Vector3Variable>(*sweep, "Position");
        position->setFunction(0, expression(sweepExpr(desc.sweepX, desc.sweepSec).c_str()));
        position->setFunction(1, expression(kFallExpr)); // rising as fast as the group sinks
        position->setFunction(2, expression(sweepExpr(desc.sweepZ, desc.sweepSec).c_str()));
        cloth->addController(sweep);
        fall->addChild(cloth);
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
