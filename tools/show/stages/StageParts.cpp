/*
 * Builds the nodes, meshes and materials that stages assemble their scenes from. Geometry grows
 * step by step: sides are appended to a mesh, six of them make a box, and the mesh gets its
 * normals and planes before it becomes MSH bytes. Models go the other way and take a finished mesh
 * from the shared mesh library by name, so it has to be there first. Materials come back without
 * being added to a writer, except through addGlow, which hands over both its image and its shader.
 */
#include "show/stages/StageParts.h"

#include "show/Images.h"
#include "show/Meshes.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/VectorVariable.h"
#include "Rend/states/BlendState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/states/TextureState.h"
#include "Rend/states/ZBufferState.h"
#include "SG/core/TransformController.h"
#include "SG/mesh/MeshLibrary.h"

#include <cmath>

namespace Show {

namespace {

// A side of `columns` x `rows` cells from `corner` along `across` and `up`, facing
// across x up; u runs across, v from `repeats` at the corner to 0 at the far edge, so the
// texture repeats that many times each way.
void addSide(SG::Mesh& mesh, const Math::Vector3& corner, const Math::Vector3& across, const Math::Vector3& up,
             uint32_t columns, uint32_t rows, const Core::Ref<Rend::Shader>& material, float repeats = 1)
{
    // Face indices count from the start of the whole mesh, so the offset is taken before this
    // side's vertices go in; that lets several sides share one mesh. Both `columns` and `rows`
    // must be at least 1, as the loop divides by them.
    const uint32_t first = mesh.getVertexCount();
    for (uint32_t j = 0; j <= rows; ++j)
        for (uint32_t i = 0; i <= columns; ++i) {
            SG::MeshVertex vertex;
            const float u = float(i) / float(columns), v = float(j) / float(rows);
            vertex.position = corner + across * u + up * v;
            vertex.u = u * repeats;
            vertex.v = (1 - v) * repeats;
            mesh.addVertex(vertex);
        }
    for (uint32_t j = 0; j < rows; ++j)
        for (uint32_t i = 0; i < columns; ++i) {
            // Vertices lie row by row, columns + 1 to a row. With 1 column, 2 rows and first = 0,
            // the upper cell (j = 1) gets a = 2, b = 3, c = 5, d = 4. Going round a, b, c, d is
            // counter-clockwise seen from the side that across x up points to.
            const uint32_t a = first + j * (columns + 1) + i, b = a + 1, c = b + columns + 1, d = a + columns + 1;
            const uint32_t triangles[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& corners : triangles) {
                SG::MeshFace face;
                face.material = material;
                for (int k = 0; k < 3; ++k)
                    face.indices[k] = corners[k];
                mesh.addFace(face);
            }
        }
}

} // namespace

void animate(Core::VariableMap& map, const char* key, const char* x, const char* y, const char* z)
{
    auto vector = variable<Core::Vector3Variable>(map, key);
    const char* expressions[] = {x, y, z};
    // The first character decides whether a component is animated, so pass "" and not null for one
    // to be left alone.
    for (int c = 0; c < 3; ++c)
        if (*expressions[c])
            vector->setFunction(c, expression(expressions[c]));
}

Core::Ref<SG::Scene> emptyScene(const std::string& name)
{
    Core::Ref<SG::Scene> scene(new SG::Scene);
    scene->setName(name);
    scene->setRoot(named<SG::Group>(name));
    return scene;
}

Core::Ref<SG::Group> turningGroup(const std::string& name, const char* aboutY, const char* aboutX, const char* aboutZ)
{
    auto group = named<SG::Group>(name);
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    animate(*transform, "Rotation", aboutY, aboutX, aboutZ);
    group->addController(transform);
    return group;
}

// Only the direction counts, not the distance, and the roll stays 0. From eye (0.8, 0.2, 7) to
// target (0, -0.6, 0), d is (-0.8, -0.8, -7): yaw is atan2(-0.8, 7), about -0.114, and pitch is
// atan2(0.8, 7.05), about 0.113, a slight look down.
Math::Vector3 lookAtRotation(const Math::Vector3& eye, const Math::Vector3& target)
{
    const Math::Vector3 d = target - eye;
    // The view undoes the node's turn, so the angles carry the opposite signs of a
    // forward rotation: a positive pitch looks down.
    const float yaw = std::atan2(d.x, -d.z);
    const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
    return {yaw, pitch, 0};
}

// The aim is worked out once from `eye`; a controller that moves the camera later must also
// animate the rotation to keep the target in view.
Core::Ref<SG::PerspectiveCamera> lookAtCamera(const std::string& name, const Math::Vector3& eye,
                                              const Math::Vector3& target, float fieldOfView)
{
    auto camera = named<SG::PerspectiveCamera>(name);
    camera->setPosition(eye);
    camera->setRotation(lookAtRotation(eye, target));
    camera->setFieldOfView(fieldOfView);
    return camera;
}

// The eye and target are in the turning group's space, so the whole view swings round the y axis
// and only a target on that axis stays put in the scene. The scene needs its root already, as
// emptyScene gives it.
Core::Ref<SG::PerspectiveCamera> orbitCamera(SG::Scene& scene, const std::string& orbitName, const char* aboutY,
                                             const std::string& cameraName, const Math::Vector3& eye,
                                             const Math::Vector3& target, float fieldOfView)
{
    auto orbit = turningGroup(orbitName, aboutY, "", "");
    auto camera = lookAtCamera(cameraName, eye, target, fieldOfView);
    orbit->addChild(camera);
    scene.getRoot()->addChild(orbit);
    scene.addCameraKey(0, camera);
    return camera;
}

// Only the direction of `from` has an effect: (1, 3, 5) and (2, 6, 10) give the same light. The
// node's position is left unset.
Core::Ref<SG::DirectionalLight> sunLight(const std::string& name, const Math::Vector3& from,
                                         const Math::Vector4& diffuse)
{
    auto sun = named<SG::DirectionalLight>(name);
    sun->setRotation(lookAtRotation(from, {0, 0, 0}));
    sun->setDiffuse(diffuse);
    return sun;
}

Core::Ref<SG::Model> model(const std::string& name, const std::string& mesh)
{
    // A misspelt name, or a mesh not yet added, stops the build of the stage here instead of
    // giving a model without a mesh.
    Core::Ref<SG::Mesh> found = SG::MeshLibrary::instance().find(mesh);
    if (!found)
        throw std::logic_error("no mesh \"" + mesh + "\" in the library");
    auto node = named<SG::Model>(name);
    node->setMesh(found);
    return node;
}

namespace {

// boxMesh with its top cut into `topCells` x `topCells` and its texture repeated `topRepeats`
// times each way there.
Core::Ref<SG::Mesh> box(const Math::Vector3& centre, const Math::Vector3& half, uint32_t rows, uint32_t topCells,
                        float topRepeats, const std::string& material)
{
    Core::Ref<SG::Mesh> mesh(new SG::Mesh);
    // The shader carries just the name here; its states are set where the material of that name is
    // made.
    const Core::Ref<Rend::Shader> shader(new Rend::Shader(material));
    const float x = half.x, y = half.y, z = half.z;
    const Math::Vector3 up(0, 2 * y, 0);
    // Each side seen from outside: across x up points out of the box.
    addSide(*mesh, centre + Math::Vector3(-x, -y, z), {2 * x, 0, 0}, up, 1, rows, shader);
    addSide(*mesh, centre + Math::Vector3(x, -y, z), {0, 0, -2 * z}, up, 1, rows, shader);
    addSide(*mesh, centre + Math::Vector3(x, -y, -z), {-2 * x, 0, 0}, up, 1, rows, shader);
    addSide(*mesh, centre + Math::Vector3(-x, -y, -z), {0, 0, 2 * z}, up, 1, rows, shader);
    // Across +x and up -z give a normal of +y. `topCells` and `topRepeats` apply to this side
    // alone, so a fine floor adds no vertices to the others.
    addSide(*mesh, centre + Math::Vector3(-x, y, z), {2 * x, 0, 0}, {0, 0, -2 * z}, topCells, topCells, shader,
            topRepeats);
    addSide(*mesh, centre + Math::Vector3(-x, -y, -z), {2 * x, 0, 0}, {0, 0, 2 * z}, 1, 1, shader);
    return mesh;
}

} // namespace

Core::Ref<SG::Mesh> boxMesh(const Math::Vector3& centre, const Math::Vector3& half, uint32_t rows,
                            const std::string& material)
{
    return box(centre, half, rows, 1, 1, material);
}

// Works on the caller's mesh itself, filling in normals and planes before the bytes are made from
// it.
std::vector<uint8_t> mshBytes(SG::Mesh& mesh)
{
    mesh.computeNormals();
    mesh.computeFacePlanes();
    return batchedMsh(mesh);
}

std::vector<uint8_t> floorSlabMsh(float topY, float halfSize, const std::string& material, uint32_t cells,
                                  float repeats)
{
    // The box's centre lies half the thickness below the top: for topY = -0.5 it is at -0.6 and
    // the slab spans -0.7 to -0.5.
    return mshBytes(*box({0, topY - 0.1f, 0}, {halfSize, 0.1f, halfSize}, 1, cells, repeats, material));
}

Core::Ref<Rend::BlendState> additiveBlend()
{
    Core::Ref<Rend::BlendState> additive(new Rend::BlendState);
    additive->setEnabled(true);
    additive->setSource(1);      // GL_ONE
    additive->setDestination(1); // GL_ONE
    return additive;
}

Core::Ref<Rend::ZBufferState> depthTestOnly(int32_t function)
{
    Core::Ref<Rend::ZBufferState> depth(new Rend::ZBufferState);
    depth->setDepthWrite(false);
    depth->setFunction(function);
    return depth;
}

// Ambient is a quarter of the diffuse colour with alpha kept whole, so 0.8 red gives 0.2 ambient
// red. The caller adds the shader to the writer.
Core::Ref<Rend::Shader> litMaterial(const std::string& name, const Math::Vector4& diffuse, const std::string& image)
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader(name));
    Core::Ref<Rend::MaterialState> material(new Rend::MaterialState);
    material->setAmbient({diffuse.x * 0.25f, diffuse.y * 0.25f, diffuse.z * 0.25f, diffuse.w});
    material->setDiffuse(diffuse);
    material->setSpecular({0.6f, 0.6f, 0.6f, 1});
    material->setShininess(32);
    shader->addState(material);
    if (!image.empty()) {
        Core::Ref<Rend::TextureState> texture(new Rend::TextureState);
        texture->setEnabled(true);
        texture->setTexture(ShowWriter::imageTexture(image));
        texture->setSamplerName("Texture0"); // what the per-pixel-lighting programs sample
        shader->addState(texture);
    }
    shader->addState(Core::Ref<Rend::State>(new Rend::ZBufferState));
    return shader;
}

Core::Ref<Rend::Shader> glowMaterial(const std::string& name, const std::string& image, const std::string& samplerName)
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader(name));
    shader->addState(additiveBlend());
    Core::Ref<Rend::TextureState> glow(new Rend::TextureState);
    glow->setEnabled(true);
    glow->setTexture(ShowWriter::imageTexture(image));
    if (!samplerName.empty())
        glow->setSamplerName(samplerName);
    shader->addState(glow);
    // Solid things in front still hide a glow, while overlapping glows leave no depth to cut each
    // other off, so they add up in whatever order they are drawn.
    shader->addState(depthTestOnly(2));
    return shader;
}

// The image and the material's texture must use the same "<name>.png", which is why both are built
// from `name` here.
Core::Ref<Rend::Shader> addGlow(ShowWriter& writer, const std::string& name)
{
    writer.addImage(name + ".png", glow(64, 64));
    const Core::Ref<Rend::Shader> shader = glowMaterial(name, name + ".png");
    writer.addShader(shader);
    return shader;
}

} // namespace Show
