// The waves stage: a red flag rippling from its pole, a blue sphere boiling with noise that
// scrolls through it, a golden block melting onto its floor on the kick drum, a green bean
// spinning back and forth and trailing like slime, and a violet one flying a loop behind
// itself, under a warm sun and a cool fill light, the camera drifting past.
#include "show/stages/StageParts.h"
#include "show/stages/Stages.h"

#include "show/Meshes.h"
#include "show/TrackParts.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/states/CullState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/programs/Shader.h"
#include "SG/core/TransformController.h"
#include "SG/deform/LazyPointsController.h"
#include "SG/deform/MeltController.h"
#include "SG/deform/PerlinController.h"
#include "SG/deform/SinWaveController.h"
#include "SG/deform/VectorSlimeController.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/Mesh.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Show {

namespace {

constexpr int32_t kDeformable = SG::Mesh::kClientArrays;

// A lit colour; the flag's is seen from both sides.
Core::Ref<Rend::Shader> colour(const std::string& name, Math::Vector4 diffuse, bool twoSided = false)
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader(name));
    Core::Ref<Rend::MaterialState> material(new Rend::MaterialState);
    material->setColorMaterial(0);
    material->setAmbient({diffuse.x * 0.35f, diffuse.y * 0.35f, diffuse.z * 0.35f, 1});
    material->setDiffuse(diffuse);
    material->setSpecular({0.6f, 0.6f, 0.6f, 1});
    material->setShininess(40);
    shader->addState(material);
    if (twoSided) {
        Core::Ref<Rend::CullState> cull(new Rend::CullState);
        cull->setEnabled(false);
        cull->setTwoSided(true);
        shader->addState(cull);
    }
    return shader;
}

// Two triangles per cell of a grid of (columns + 1) x (rows + 1) vertices placed by `at`
// (u, v in [0, 1]), counter-clockwise seen from the side the normals face.
Core::Ref<SG::Mesh> gridMesh(uint32_t columns, uint32_t rows, const Core::Ref<Rend::Shader>& material,
                             const std::function<Math::Vector3(float, float)>& at)
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    for (uint32_t row = 0; row <= rows; ++row)
        for (uint32_t column = 0; column <= columns; ++column) {
            SG::MeshVertex vertex;
            vertex.u = float(column) / float(columns);
            vertex.v = float(row) / float(rows);
            vertex.position = at(vertex.u, vertex.v);
            mesh->addVertex(vertex);
        }
    const uint32_t stride = columns + 1;
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column) {
            const uint32_t a = row * stride + column;
            addQuad(*mesh, material, a, a + 1, a + 1 + stride, a + stride);
        }
    return mesh;
}

std::vector<uint8_t> mshOf(SG::Mesh& mesh)
{
    mesh.computeNormals();
    return batchedMsh(mesh);
}

// An ellipsoid of half-axes `radii` about the origin, the rings of latitude going round the
// y axis. Closed by index: one vertex at each pole and none repeated along the seam, so no
// two vertices share a place. A deformer pushing along the normals (which it takes from
// the shape of the frame before) then cannot tear it: copies of one point would each get
// the normal of their own faces and part.
std::vector<uint8_t> ellipsoidMsh(const Math::Vector3& radii, const Core::Ref<Rend::Shader>& material)
{
    constexpr uint32_t kColumns = 48, kRows = 32; // kRows - 1 rings between the poles
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    const auto add = [&](float u, float v) {
        const float around = -2 * kPi * u, up = kPi * (v - 0.5f);
        SG::MeshVertex vertex;
        vertex.position = Math::Vector3(radii.x * std::cos(up) * std::cos(around), radii.y * std::sin(up),
                                        radii.z * std::cos(up) * std::sin(around));
        vertex.u = u;
        vertex.v = v;
        mesh->addVertex(vertex);
    };
    add(0, 0); // the south pole
    for (uint32_t row = 1; row < kRows; ++row)
        for (uint32_t column = 0; column < kColumns; ++column)
            add(float(column) / float(kColumns), float(row) / float(kRows));
    add(0, 1); // the north pole
    const uint32_t north = mesh->getVertexCount() - 1;
    const auto at = [](uint32_t row, uint32_t column) { return 1 + (row - 1) * kColumns + column % kColumns; };
    for (uint32_t column = 0; column < kColumns; ++column) {
        SG::MeshFace south;
        south.material = material;
        south.indices[0] = 0, south.indices[1] = at(1, column + 1), south.indices[2] = at(1, column);
        mesh->addFace(south);
        for (uint32_t row = 1; row + 1 < kRows; ++row)
            addQuad(*mesh, material, at(row, column), at(row, column + 1), at(row + 1, column + 1),
                    at(row + 1, column));
        SG::MeshFace top;
        top.material = material;
        top.indices[0] = north, top.indices[1] = at(kRows - 1, column), top.indices[2] = at(kRows - 1, column + 1);
        mesh->addFace(top);
    }
    return mshOf(*mesh);
}

// A box of half-size `half` about the origin, each side its own grid so that the edges stay sharp.
std::vector<uint8_t> blockMsh(float half, uint32_t cells, const Core::Ref<Rend::Shader>& material)
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    // Each side: its outward axis and two axes spanning it counter-clockwise seen from outside.
    const Math::Vector3 sides[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                       {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                       {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const auto& side : sides) {
        Core::Ref<SG::Mesh> face = gridMesh(cells, cells, material, [&](float u, float v) {
            return (side[0] + side[1] * (2 * u - 1) + side[2] * (2 * v - 1)) * half;
        });
        const uint32_t first = mesh->getVertexCount();
        for (const SG::MeshVertex& vertex : face->getVertices())
            mesh->addVertex(vertex);
        for (SG::MeshFace f : face->getFaces()) {
            for (uint32_t& index : f.indices)
                index += first;
            mesh->addFace(f);
        }
    }
    return mshOf(*mesh);
}

// The flag: a sheet in the xy plane from the pole at x = 0 to x = 2.4, y in [0, 1.5].
std::vector<uint8_t> flagMsh(const Core::Ref<Rend::Shader>& material)
{
    Core::Ref<SG::Mesh> mesh =
        gridMesh(48, 30, material, [](float u, float v) { return Math::Vector3(2.4f * u, 1.5f * v, 0); });
    return mshOf(*mesh);
}

// A transform controller for the node, starting from the node's own transform (the
// controller writes its variables over the node's every frame).
Core::Ref<SG::TransformController> moving(SG::Node& node)
{
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    variable<Core::Vector3Variable>(*transform, "Position")->setValue(node.getPosition());
    variable<Core::Vector3Variable>(*transform, "Rotation")->setValue(node.getRotation());
    node.addController(transform);
    return transform;
}

// The rotation whose Z axis (a directional light's direction towards the light, row 2 of
// RY(a) · RX(b)) is the unit vector `towardLight`.
Math::Vector3 facing(const Math::Vector3& towardLight)
{
    const Math::Vector3 v = towardLight.normalized();
    return {std::asin(v.x), std::atan2(-v.y, v.z), 0};
}

Core::Ref<SG::Model> flag()
{
    auto node = model("waves flag", "waves flag.msh");
    node->setPosition({-3.0f, 0.25f, -2.1f});
    node->setRotation({0.35f, 0, 0});
    Core::Ref<SG::Controller> wave(new SG::SinWaveController);
    variable<Core::IntegerVariable>(*wave, "Axis")->setValue(2);
    variable<Core::FloatVariable>(*wave, "Amplitude 1")->setValue(0.05f);
    variable<Core::FloatVariable>(*wave, "Amplitude 2")->setValue(0.05f);
    variable<Core::FloatVariable>(*wave, "Wave")->setValue(1.2f);
    variable<Core::FloatVariable>(*wave, "Decay")->setValue(-0.3f); // the free end flies wider
    variable<Core::FloatVariable>(*wave, "Flex")->setValue(1);
    variable<Core::FloatVariable>(*wave, "Phase")->setFunction(expression("time * -0.5"));
    // Far behind the pole, so that the crests run down the flag nearly straight.
    variable<Core::Vector3Variable>(*wave, "Center")->setValue({-2.5f, 0.75f, 0});
    node->addController(wave);
    return node;
}

Core::Ref<SG::Model> boilingSphere()
{
    auto node = model("waves sphere", "waves sphere.msh");
    node->setPosition({1.2f, 1.2f, -1.9f});
    Core::Ref<SG::Controller> noise(new SG::PerlinController);
    variable<Core::IntegerVariable>(*noise, "Type")->setValue(2);
    variable<Core::IntegerVariable>(*noise, "Displace")->setValue(0x38); // along the normals
    variable<Core::Vector3Variable>(*noise, "Scale")->setValue({0.45f, 0.45f, 0.45f});
    auto offset = variable<Core::Vector3Variable>(*noise, "Offset");
    Core::Ref<Math::Vector3Envelope> scroll(new Math::Vector3Envelope);
    scroll->setComponent(0, linearEnvelope({{0, 0}, {3, 2.4f}}));
    scroll->setComponent(1, linearEnvelope({{0, 0}, {3, -1.5f}}));
    scroll->setComponent(2, linearEnvelope({{0, 0.3f}, {3, 0.9f}}));
    offset->setEnvelope(scroll);
    node->addController(noise);
    return node;
}

Core::Ref<SG::Model> meltingBlock()
{
    auto node = model("waves block", "waves block.msh");
    node->setPosition({-1.45f, -0.55f, 0.6f});
    animate(*moving(*node), "Rotation", "0.6 + time * 0.2", "", "");
    Core::Ref<SG::Controller> melt(new SG::MeltController);
    variable<Core::IntegerVariable>(*melt, "Neg Axis")->setValue(1);
    variable<Core::FloatVariable>(*melt, "Vis Value")->setValue(3); // the edges sag before the middle
    variable<Core::FloatVariable>(*melt, "YBR")->setValue(0.7f);
    variable<Core::FloatVariable>(*melt, "ZBR")->setValue(0.15f); // the foot only spreads
    variable<Core::Vector3Variable>(*melt, "Size")->setValue({0.5f, 0.5f, 0.5f});
    // Slumping further through the stage, and a little more on each kick.
    variable<Core::FloatVariable>(*melt, "Bulge")->setFunction(expression("time * 0.4 + fft(1) * 0.3"));
    node->addController(melt);
    return node;
}

Core::Ref<SG::Model> slimyBean()
{
    auto node = model("waves slime", "waves bean.msh");
    node->setPosition({0.75f, -0.35f, 1.0f});
    animate(*moving(*node), "Rotation", "sin(time * 2.6) * 2.2", "0.3", "sin(time * 1.7) * 0.4");
    Core::Ref<SG::Controller> slime(new SG::VectorSlimeController);
    variable<Core::FloatVariable>(*slime, "LagRate")->setValue(0.3f);
    node->addController(slime);
    return node;
}

Core::Ref<SG::Model> flyingBean()
{
    auto node = model("waves flyer", "waves flyer.msh");
    // At the origin: the expressions give the whole path, a loop in front of the flag and
    // the sphere and high over the block and the slime, so it passes none of them.
    auto transform = moving(*node);
    animate(*transform, "Position", "sin(time * 2.1) * 2.2 + 0.4", "1.75 + sin(time * 4.2) * 0.3",
            "cos(time * 2.1) * 0.8 + 0.5");
    animate(*transform, "Rotation", "time * 2.1", "", "sin(time * 4.2) * 0.5");
    Core::Ref<SG::Controller> lazy(new SG::LazyPointsController);
    variable<Core::FloatVariable>(*lazy, "LagRate")->setValue(0.3f);
    node->addController(lazy);
    return node;
}

} // namespace

Core::Ref<SG::Scene> makeWavesStage(StageKit& kit)
{
    const struct {
        const char* mesh;
        Core::Ref<Rend::Shader> shader;
    } materials[] = {
        {"waves flag.msh", colour("waves flag", {0.85f, 0.12f, 0.1f, 1}, true)},
        {"waves sphere.msh", colour("waves sphere", {0.2f, 0.45f, 0.95f, 1})},
        {"waves block.msh", colour("waves block", {0.95f, 0.7f, 0.15f, 1})},
        {"waves bean.msh", colour("waves bean", {0.3f, 0.85f, 0.35f, 1})},
        {"waves flyer.msh", colour("waves flyer", {0.7f, 0.35f, 0.95f, 1})},
    };
    for (const auto& m : materials)
        kit.writer.addShader(m.shader);
    kit.writer.addMesh("waves flag.msh", flagMsh(materials[0].shader), kDeformable);
    kit.writer.addMesh("waves sphere.msh", ellipsoidMsh({0.75f, 0.75f, 0.75f}, materials[1].shader), kDeformable);
    kit.writer.addMesh("waves block.msh", blockMsh(0.5f, 10, materials[2].shader), kDeformable);
    kit.writer.addMesh("waves bean.msh", ellipsoidMsh({0.8f, 0.32f, 0.32f}, materials[3].shader), kDeformable);
    kit.writer.addMesh("waves flyer.msh", ellipsoidMsh({0.75f, 0.3f, 0.3f}, materials[4].shader), kDeformable);

    Core::Ref<SG::Scene> scene = emptyScene("waves");
    SG::Node& root = *scene->getRoot();
    auto sun = named<SG::DirectionalLight>("waves sun");
    sun->setRotation(facing({-0.45f, 0.7f, 0.55f}));
    sun->setDiffuse({1.0f, 0.9f, 0.75f, 1});
    sun->setSpecular({1, 1, 1, 1});
    root.addChild(sun);
    auto fill = named<SG::PointLight>("waves fill");
    fill->setPosition({-4, 2, 3});
    fill->setDiffuse({0.35f, 0.45f, 0.8f, 1});
    root.addChild(fill);

    root.addChild(flag());
    root.addChild(boilingSphere());
    root.addChild(meltingBlock());
    root.addChild(slimyBean());
    root.addChild(flyingBean());

    auto camera = lookAtCamera("waves camera", {0, 1.3f, 5.6f}, {-0.4f, 0.5f, 0}, 55);
    animate(*moving(*camera), "Position", "sin(time * 0.6) * 0.9", "time * 0.1", "time * -0.25");
    root.addChild(camera);
    scene->addCameraKey(0, camera);
    return scene;
}

} // namespace Show
