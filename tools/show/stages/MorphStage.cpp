// The morph stage: a glossy ball turns into a cube, then a fourteen-pointed star, then a
// ball again, one shape a second. Each change takes the first beat of its second and the
// shape holds through the second beat; the kick swells the shape a little. Warm key light,
// cool rim light, the camera circling.
#include "show/stages/Stages.h"

#include "show/Meshes.h"
#include "show/TrackParts.h"
#include "show/stages/StageParts.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/states/MaterialState.h"
#include "SG/core/TransformController.h"
#include "SG/deform/edit/ExtrudeController.h"
#include "SG/deform/edit/MorphController.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace Show {

namespace {

constexpr uint32_t kDivisions = 24; // cells along each edge of the cube the ball is made from
constexpr float kRadius = 1.2f;     // of the ball
constexpr float kCubeHalf = 0.96f;  // of the cube
const char* const kMesh = "morph ball.msh";
const char* const kSkin = "morph skin";

// Amount: the whole second plus an eased step that takes the first beat (0.5 s at 120 BPM)
// and then holds, so every shape is reached on the beat: ball, cube, star, ball.
const char* const kAmount = "floor(time) + (if ((time % 1) * 2) <= 1 then "
                            "((time % 1) * 2) * (((time % 1) * 2) * (3 - (2 * ((time % 1) * 2)))) else 1 endif)";

// A ball made from a subdivided cube: every lattice point on the cube's surface once,
// pushed out to the sphere, so the cube target's edges run along the mesh's own lines.
std::vector<uint8_t> ballMsh()
{
    const uint32_t side = kDivisions + 1;
    std::vector<int32_t> lattice(size_t(side) * side * side, -1);
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    const auto vertexAt = [&](std::array<uint32_t, 3> p) {
        int32_t& index = lattice[(size_t(p[0]) * side + p[1]) * side + p[2]];
        if (index < 0) {
            Math::Vector3 onCube;
            for (int c = 0; c < 3; ++c)
                onCube[c] = 2.0f * float(p[c]) / float(kDivisions) - 1;
            SG::MeshVertex vertex;
            vertex.normal = onCube.normalized();
            vertex.position = vertex.normal * kRadius;
            vertex.u = 0.5f + 0.5f * onCube.x;
            vertex.v = 0.5f + 0.5f * onCube.y;
            index = int32_t(mesh->addVertex(vertex));
        }
        return uint32_t(index);
    };
    const Core::Ref<Rend::Shader> skin(new Rend::Shader(kSkin));
    const auto addFace = [&](uint32_t a, uint32_t b, uint32_t c) {
        SG::MeshFace face;
        face.material = skin;
        face.indices[0] = a, face.indices[1] = b, face.indices[2] = c;
        mesh->addFace(face);
    };
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3; // u x v = +axis
        for (uint32_t high : {0u, kDivisions}) {
            for (uint32_t i = 0; i < kDivisions; ++i) {
                for (uint32_t j = 0; j < kDivisions; ++j) {
                    std::array<uint32_t, 3> corner[4];
                    const uint32_t steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 4; ++k) {
                        corner[k][axis] = high;
                        corner[k][u] = i + steps[k][0];
                        corner[k][v] = j + steps[k][1];
                    }
                    const uint32_t c0 = vertexAt(corner[0]), c1 = vertexAt(corner[1]);
                    const uint32_t c2 = vertexAt(corner[2]), c3 = vertexAt(corner[3]);
                    if (high) { // counter-clockwise seen from outside
                        addFace(c0, c1, c2);
                        addFace(c0, c2, c3);
                    } else {
                        addFace(c0, c2, c1);
                        addFace(c0, c3, c2);
                    }
                }
            }
        }
    }
    mesh->computeFacePlanes();
    return batchedMsh(*mesh);
}

// Fourteen pointed spikes, along the axes and the cube's diagonals (where the ball has a
// vertex each): cones 26 degrees wide at the base, standing on a smaller ball.
float starRadius(const Math::Vector3& direction)
{
    constexpr float kSpikeAngle = 0.45f;
    float spike = 0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                const int nonZero = (x != 0) + (y != 0) + (z != 0);
                if (nonZero == 1 || nonZero == 3) {
                    const float along = direction.dot(Math::Vector3(float(x), float(y), float(z)).normalized());
                    const float angle = std::acos(std::clamp(along, -1.0f, 1.0f));
                    spike = std::max(spike, 1 - angle / kSpikeAngle);
                }
            }
    return kRadius * (0.6f + 0.8f * spike);
}

// The three shapes, each a copy of the mesh's vertices with its own positions.
template <class Shape>
SG::MorphTarget shapeOf(const char* name, const SG::Mesh& mesh, Shape&& shape)
{
    SG::MorphTarget target{name, mesh.getVertices()};
    for (SG::MeshVertex& vertex : target.vertices)
        vertex.position = shape(vertex.position.normalized());
    return target;
}

Core::Ref<SG::MorphController> shapeMorph(const SG::Mesh& mesh)
{
    Core::Ref<SG::MorphController> morph(new SG::MorphController);
    morph->addTarget(shapeOf("ball", mesh, [](const Math::Vector3& d) { return d * kRadius; }));
    morph->addTarget(shapeOf("cube", mesh, [](const Math::Vector3& d) {
        return d * (kCubeHalf / std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}));
    }));
    morph->addTarget(shapeOf("star", mesh, [](const Math::Vector3& d) { return d * starRadius(d); }));
    auto amount = variable<Core::FloatVariable>(*morph, "Amount");
    amount->setValue(0);
    amount->setFunction(expression(kAmount));
    return morph;
}

// An extrude controller holding two operations as a scene stores them: made on a scratch
// quad, then read back without a model, so they stay pending and the ball draws unchanged.
Core::Ref<SG::Controller> storedExtrude()
{
    Core::Ref<SG::Mesh> quad(new SG::Mesh);
    for (const auto& corner : {Math::Vector3(0, 0, 0), Math::Vector3(1, 0, 0), Math::Vector3(1, 1, 0),
                               Math::Vector3(0, 1, 0)}) {
        SG::MeshVertex vertex;
        vertex.position = corner;
        quad->addVertex(vertex);
    }
    SG::MeshFace face;
    face.indices[0] = 0, face.indices[1] = 1, face.indices[2] = 2;
    quad->addFace(face);
    face.indices[1] = 2, face.indices[2] = 3;
    quad->addFace(face);
    quad->setFlags(SG::Mesh::kClientArrays);
    auto scratch = named<SG::Model>("morph scratch");
    scratch->setMesh(quad);
    Core::Ref<SG::ExtrudeController> extrude(new SG::ExtrudeController);
    scratch->addController(extrude);
    extrude->addOperation(0, linearEnvelope({{0, 0}, {1, 0.5f}}), {0, 0, 1});
    extrude->addOperation(1, linearEnvelope({{0, 0.25f}, {1, 0}}), {0, 0, -1});
    std::stringstream frame;
    Core::writeObject(frame, extrude);
    return Core::readObject<SG::Controller>(frame);
}

// The kick swells the shape by up to 12 %.
Core::Ref<SG::TransformController> kickSwell()
{
    Core::Ref<SG::TransformController> swell(new SG::TransformController);
    auto scale = variable<Core::Vector3Variable>(*swell, "Scale");
    scale->setValue({1, 1, 1});
    for (int c = 0; c < 3; ++c)
        scale->setFunction(c, spectrumBand(kKickBand, 0.12f, 2));
    return swell;
}

Core::Ref<Rend::Shader> skinShader()
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader(kSkin));
    Core::Ref<Rend::MaterialState> material(new Rend::MaterialState);
    material->setColorMaterial(0); // the colours below, not the current colour
    material->setAmbient({0.25f, 0.08f, 0.05f, 1});
    material->setDiffuse({0.95f, 0.42f, 0.16f, 1});
    material->setSpecular({1.0f, 0.9f, 0.8f, 1});
    material->setShininess(48);
    shader->addState(material);
    return shader;
}

} // namespace

Core::Ref<SG::Scene> makeMorphStage(StageKit& kit)
{
    kit.writer.addShader(skinShader());
    kit.writer.addMesh(kMesh, ballMsh(), SG::Mesh::kClientArrays);

    Core::Ref<SG::Scene> scene = emptyScene("morph");
    SG::Node& root = *scene->getRoot();

    auto sun = sunLight("morph key light", {4, 5, 3}, {1.0f, 0.9f, 0.75f, 1});
    sun->setPosition({4, 5, 3});
    sun->setSpecular({1, 1, 1, 1});
    sun->setAmbient({0.2f, 0.2f, 0.25f, 1});
    root.addChild(sun);
    auto rim = named<SG::PointLight>("morph rim light");
    rim->setPosition({-4, -1.5f, -3});
    rim->setDiffuse({0.25f, 0.45f, 1.0f, 1});
    rim->setAttenuation(1, 0, 0);
    root.addChild(rim);

    auto turning = turningGroup("morph turn", "time * 0.6", "0.35", "time * 0.2");
    auto shape = model("morph shape", kMesh);
    shape->addController(storedExtrude());
    shape->addController(shapeMorph(*shape->getMesh()));
    shape->addController(kickSwell());
    turning->addChild(shape);
    root.addChild(turning);

    orbitCamera(*scene, "morph orbit", "time * -0.35", "morph camera", {0, 1.1f, 3.7f}, {0, 0, 0}, 50);
    return scene;
}

} // namespace Show
