/*
 * Writes small meshes as LWO2 bytes, turns such bytes into library meshes and builds an animated
 * scene around one of them. The shapes are lists of points and of polygons that index them, and
 * they all pass through one helper that adds a single surface. The scene fetches its mesh and
 * shader from the libraries by name, so both have to be there before it is built.
 */
#include "SG/support/EdgeFixtures.h"

#include "Core/variables/FloatVariable.h"
#include "Core/container/Property.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/Group.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/LightShaft.h"
#include "SG/geometry/LightShaftController.h"
#include "SG/geometry/SoftMesh.h"
#include "SG/geometry/SplineOutline.h"
#include "SG/geometry/SplineOutlineController.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/support/StreamFixtures.h"
#include "show/LwoWriter.h"

#include <cmath>

using Show::LwoSurfaceDesc;
using Show::LwoVec3;
using Show::LwoWriter;

namespace EdgeFixtures {

namespace {

// Every polygon gets tag 0, the single entry "Edges"; the surface bears the same name so that the
// tag leads to it.
std::vector<uint8_t> object(const std::vector<LwoVec3>& points, const std::vector<std::vector<uint32_t>>& polygons)
{
    LwoSurfaceDesc surface;
    surface.name = "Edges";
    LwoWriter w;
    w.tags({"Edges"})
        .layer(0, "edges")
        .points(points)
        .polygons(polygons)
        .surfaceTags(std::vector<uint16_t>(polygons.size(), 0))
        .surface(surface);
    return w.bytes();
}

// Factor from `from` to `to`, edge angle from 80 to 10 and origin from (0, 4, 0) to
// (0, -4, 2) over the first second.
void animate(SG::Controller& controller, float from, float to)
{
    // The variables are looked up by name, so one helper serves both controller types as long as
    // each has all three under these names.
    Core::Ref<Math::Envelope> factor(new Math::Envelope);
    factor->insertKey(Math::Envelope::makeLinearKey(from, 0));
    factor->insertKey(Math::Envelope::makeLinearKey(to, 1));
    Core::refCast<Core::FloatVariable>(controller.findVariable("MorphFactor"))->setEnvelope(factor);
    Core::Ref<Math::Envelope> angle(new Math::Envelope);
    angle->insertKey(Math::Envelope::makeLinearKey(80, 0));
    angle->insertKey(Math::Envelope::makeLinearKey(10, 1));
    Core::refCast<Core::FloatVariable>(controller.findVariable("EdgeAngle"))->setEnvelope(angle);
    Core::refCast<Core::Vector3Variable>(controller.findVariable("Origin"))
        ->setEnvelope(SGFixtures::ramp({0, 4, 0}, {0, -4, 2}));
}

} // namespace

Core::Ref<SG::MeshResource> resource(const std::vector<uint8_t>& lwo, int32_t flags, const std::string& name)
{
    Core::Ref<SG::MeshResource> made(new SG::MeshResource());
    made->setName(name);
    made->setData(lwo.data(), uint32_t(lwo.size()));
    made->findPropertyAs<Core::IntegerProperty>("Flags")->setValue(flags);
    // Comes last because the mesh is made from the name, data and flags set above.
    made->loadMesh();
    return made;
}

Core::Ref<SG::Mesh> load(const std::vector<uint8_t>& lwo, int32_t flags, const std::string& name)
{
    return resource(lwo, flags, name)->getMesh();
}

std::vector<uint8_t> hinge(float degrees)
{
    // Direction of the second wing, measured from the first about the shared edge. 0 degrees gives
    // a half turn, so the wings lie on opposite sides; 90 puts the fold at (0, 0.8, 0.5). The
    // reach of 0.8 keeps point 3 apart from point 2 even at 180.
    const double away = (180.0 - double(degrees)) * M_PI / 180.0;
    const LwoVec3 fold = {float(0.8 * std::cos(away)), float(0.8 * std::sin(away)), 0.5f};
    // The second triangle runs along the shared edge the other way, 1 to 0, so both normals agree
    // when the hinge is flat.
    return object({{0, 0, 0}, {0, 0, 1}, {1, 0, 0.5f}, fold}, {{0, 1, 2}, {1, 0, 3}});
}

// With a single polygon, none of the three edges has a neighbour.
std::vector<uint8_t> triangle()
{
    return object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
}

std::vector<uint8_t> ribbon(uint32_t cells, float width, float cellLength)
{
    std::vector<LwoVec3> points;
    std::vector<std::vector<uint32_t>> quads;
    // There is one more row of points than cells; row 0 has no row before it and so makes no quad.
    // For i = 1 the quad is 0, 2, 3, 1.
    for (uint32_t i = 0; i <= cells; ++i) {
        const float y = -float(i) * cellLength;
        points.push_back({0, y, 0});
        points.push_back({width, y, 0});
        if (i > 0)
            quads.push_back({2 * i - 2, 2 * i, 2 * i + 1, 2 * i - 1});
    }
    return object(points, quads);
}

std::vector<uint8_t> tiles(uint32_t count)
{
    std::vector<LwoVec3> points;
    std::vector<std::vector<uint32_t>> quads;
    for (uint32_t i = 0; i < count; ++i) {
        // Unit tiles on a pitch of 1.5 leave gaps of 0.5. Tile 205 starts at (7.5, 3).
        const float x = float(i % 100) * 1.5f, y = float(i / 100) * 1.5f;
        // Taken before the four points are added. Each tile owns its points, so no edge is shared.
        const uint32_t first = uint32_t(points.size());
        points.insert(points.end(), {{x, y, 0}, {x, y + 1, 0}, {x + 1, y + 1, 0}, {x + 1, y, 0}});
        quads.push_back({first, first + 1, first + 2, first + 3});
    }
    return object(points, quads);
}

Core::Ref<SG::Scene> edgeScene(const std::string& meshName, const std::string& shaderName)
{
    const Core::Ref<SG::Mesh> mesh = SG::MeshLibrary::instance().find(meshName);
    const Core::Ref<Rend::Shader> shader = Rend::ShaderLibrary::instance().findShader(shaderName);
    Core::Ref<SG::Group> root(new SG::Group);
    root->setName("root");

    Core::Ref<SG::SplineOutline> outline(new SG::SplineOutline);
    outline->setName("outline");
    outline->setMesh(mesh);
    outline->setShader(shader);
    // Differs from (0, 4, 0), where the controller's origin ramp starts.
    outline->setOrigin({0, 3, 0});
    Core::Ref<SG::SplineOutlineController> outlineControl(new SG::SplineOutlineController);
    animate(*outlineControl, 0, 2);
    outline->addController(outlineControl);
    root->addChild(outline);

    Core::Ref<SG::LightShaft> shaft(new SG::LightShaft);
    shaft->setName("shaft");
    shaft->setMesh(mesh);
    shaft->setShader(shader);
    shaft->setLength(2);
    Core::Ref<SG::LightShaftController> shaftControl(new SG::LightShaftController);
    // Only the range of the morph factor differs from the outline's ramps.
    animate(*shaftControl, 0.5f, 3);
    shaft->addController(shaftControl);
    root->addChild(shaft);

    // Uses the same mesh but is given no shader; its motion comes from the transform controller
    // alone, not from animate.
    Core::Ref<SG::SoftMesh> soft(new SG::SoftMesh);
    soft->setName("soft");
    soft->setMesh(mesh);
    Core::Ref<SG::TransformController> sweep(new SG::TransformController);
    Core::refCast<Core::Vector3Variable>(sweep->findVariable("Position"))->setEnvelope(SGFixtures::ramp({0, 0, 0}, {2, 1, 0}));
    Core::refCast<Core::Vector3Variable>(sweep->findVariable("Rotation"))->setEnvelope(SGFixtures::ramp({0, 0, 0}, {1, 0.5f, 0}));
    soft->addController(sweep);
    root->addChild(soft);

    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("edges");
    scene->setRoot(root);
    return scene;
}

} // namespace EdgeFixtures
