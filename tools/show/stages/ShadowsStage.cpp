// Shadows: a crate, a torus and a star turn above a tiled stone floor while a lamp circles
// over them; each throws its stencil shadow onto the floor, and the shadows swing round
// with the lamp. The camera drifts slowly round the three.
#include "show/stages/Stages.h"

#include "show/Images.h"
#include "show/Meshes.h"
#include "show/stages/StageParts.h"

#include "Rend/states/MaterialState.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/TextureState.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Show {

namespace {

const char* const kTilesImage = "shadows tiles.png";
const char* const kFloorMaterial = "shadows floor";
const char* const kTorusMaterial = "shadows torus";
const char* const kFloorMesh = "shadows floor.msh";
const char* const kTorusMesh = "shadows torus.msh";
constexpr int32_t kFloorFlags = 0x8;     // drawn from buffers; it casts nothing
constexpr int32_t kCasterFlags = 0x148;  // buffers, edges, shadow casting

constexpr float kFloorHalfSize = 36;
constexpr uint32_t kFloorCells = 72; // fine enough for the lamp's light to pool on it
constexpr float kTileRepeats = 25;   // the tile picture across the floor

// A square at y = 0 facing up, in cells of two triangles, its texture repeating.
std::vector<uint8_t> floorMsh()
{
    const uint32_t side = kFloorCells + 1;
    Core::Ref<SG::Mesh> mesh(new SG::Mesh(side * side, 2 * kFloorCells * kFloorCells));
    for (uint32_t j = 0; j < side; ++j)
        for (uint32_t i = 0; i < side; ++i) {
            const float u = float(i) / kFloorCells, v = float(j) / kFloorCells;
            SG::MeshVertex vertex;
            vertex.position.set((2 * u - 1) * kFloorHalfSize, 0, (2 * v - 1) * kFloorHalfSize);
            vertex.normal.set(0, 1, 0);
            vertex.u = u * kTileRepeats;
            vertex.v = v * kTileRepeats;
            mesh->addVertex(vertex);
        }
    const Core::Ref<Rend::Shader> material(new Rend::Shader(kFloorMaterial));
    for (uint32_t j = 0; j < kFloorCells; ++j)
        for (uint32_t i = 0; i < kFloorCells; ++i) {
            const uint32_t a = j * side + i, b = a + 1, d = a + side, c = d + 1;
            addQuad(*mesh, material, a, d, c, b); // counter-clockwise seen from above
        }
    mesh->computeFacePlanes();
    return batchedMsh(*mesh);
}

Core::Ref<Rend::MaterialState> material(const Math::Vector4& ambient, const Math::Vector4& diffuse,
                                        const Math::Vector4& specular, float shininess)
{
    Core::Ref<Rend::MaterialState> state(new Rend::MaterialState);
    state->setColorMaterial(0); // these colours, not the current one
    state->setAmbient(ambient);
    state->setDiffuse(diffuse);
    state->setSpecular(specular);
    state->setShininess(shininess);
    return state;
}

Core::Ref<Rend::Shader> floorShader()
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader(kFloorMaterial));
    shader->addState(material({0.6f, 0.6f, 0.65f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 0));
    Core::Ref<Rend::TextureState> stone(new Rend::TextureState);
    stone->setEnabled(true);
    stone->setTexture(ShowWriter::imageTexture(kTilesImage));
    shader->addState(stone);
    return shader;
}

Core::Ref<Rend::Shader> torusShader()
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader(kTorusMaterial));
    shader->addState(material({0.05f, 0.25f, 0.3f, 1}, {0.1f, 0.65f, 0.75f, 1}, {1, 1, 1, 1}, 40));
    return shader;
}

// A shadow-casting model of the library's mesh, hung at `at` and turning there.
Core::Ref<SG::Group> hungModel(const std::string& name, const std::string& mesh, const Math::Vector3& at, float scale,
                               const char* aboutY, const char* aboutX)
{
    auto place = named<SG::Group>("shadows " + name + " place");
    place->setPosition(at);
    auto turning = turningGroup("shadows " + name + " turn", aboutY, aboutX, "");
    auto shown = model("shadows " + name, mesh);
    shown->setScale({scale, scale, scale});
    shown->setCastsShadows(true);
    turning->addChild(shown);
    place->addChild(turning);
    return place;
}

} // namespace

Core::Ref<SG::Scene> makeShadowsStage(StageKit& kit)
{
    // The shaders go in before the meshes, so that the meshes read back find them.
    kit.writer.addImage(kTilesImage, tiles(256));
    kit.writer.addShader(floorShader());
    kit.writer.addShader(torusShader());
    kit.writer.addMesh(kFloorMesh, floorMsh(), kFloorFlags);
    TorusDesc torus;
    torus.material = kTorusMaterial;
    kit.writer.addMesh(kTorusMesh, torusMsh(torus), kCasterFlags);

    Core::Ref<SG::Scene> scene = emptyScene("shadows");
    SG::Node& root = *scene->getRoot();
    root.addChild(model("shadows floor", kFloorMesh));
    root.addChild(hungModel("crate", "crate.lwo", {-2.4f, 1.6f, 0.4f}, 0.75f, "time * 0.9", "time * 0.4"));
    root.addChild(hungModel("torus", kTorusMesh, {0.5f, 1.4f, -1.9f}, 1.0f, "time * -0.7", "0.9 + time * 0.5"));
    root.addChild(hungModel("star", "star.lwo", {2.5f, 1.8f, 0.7f}, 0.95f, "time * 1.3", "0.3"));

    // The lamp circles above the three, a little more than once round in the stage.
    auto orbit = turningGroup("shadows lamp orbit", "time * 1.7 + 0.4", "", "");
    auto lamp = named<SG::PointLight>("shadows lamp");
    lamp->setPosition({2.3f, 4.6f, 0});
    lamp->setAmbient({0.12f, 0.12f, 0.15f, 1});
    lamp->setDiffuse({1.0f, 0.9f, 0.75f, 1});
    lamp->setSpecular({1, 1, 1, 1});
    orbit->addChild(lamp);
    root.addChild(orbit);

    orbitCamera(*scene, "shadows camera drift", "time * 0.22 - 0.35", "shadows camera", {0, 8, 7.5f}, {0, 0.6f, 0.2f}, 50);
    return scene;
}

} // namespace Show
