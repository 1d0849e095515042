// StageParts: builders shared by the show's 3D stages: named nodes, controller variables
// found by key and animated by expressions, turning groups, suns, cameras aimed at a point
// or orbiting it, models of library meshes, floor slabs, glow sprites and materials.
#pragma once

#include "Core/Ref.h"
#include "Core/variables/VariableMap.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Rend/states/BlendState.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/ZBufferState.h"
#include "SG/camera/PerspectiveCamera.h"
#include "SG/core/Group.h"
#include "SG/light/DirectionalLight.h"
#include "SG/mesh/Model.h"
#include "SG/scene/Scene.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Show {

class ShowWriter;

constexpr float kPi = 3.14159265f;
constexpr int32_t kKickBand = 1;  // the kick drum and the bass in the music's spectrum
constexpr int32_t kHatBand = 120; // the hi-hat

// The controller's variable of kind V under the key; throws when it has none.
template <class V>
Core::Ref<V> variable(Core::VariableMap& map, const char* key)
{
    Core::Ref<V> found = Core::refCast<V>(map.findVariable(key));
    if (!found)
        throw std::logic_error(std::string("no variable \"") + key + "\" of that kind");
    return found;
}

template <class T>
Core::Ref<T> named(const std::string& name)
{
    Core::Ref<T> node(new T);
    node->setName(name);
    return node;
}

// The vector variable's components follow the expressions; an empty one stays as it is.
void animate(Core::VariableMap& map, const char* key, const char* x, const char* y, const char* z);

// An empty scene of that name with a root group of the same name.
Core::Ref<SG::Scene> emptyScene(const std::string& name);

// A group whose rotation follows an expression per component (empty: not animated).
Core::Ref<SG::Group> turningGroup(const std::string& name, const char* aboutY, const char* aboutX, const char* aboutZ);

// Node rotations are (about Y, about X, about Z): the angles that turn a node at `eye` to
// look along -Z at `target`.
Math::Vector3 lookAtRotation(const Math::Vector3& eye, const Math::Vector3& target);

// A perspective camera at `eye` looking at `target`.
Core::Ref<SG::PerspectiveCamera> lookAtCamera(const std::string& name, const Math::Vector3& eye,
                                              const Math::Vector3& target, float fieldOfView = 50);

// The stage's camera at `eye` looking at `target`, carried round the y axis by a group
// turning by the expression `aboutY`; both go under the scene's root, the camera keyed
// from time 0.
Core::Ref<SG::PerspectiveCamera> orbitCamera(SG::Scene& scene, const std::string& orbitName, const char* aboutY,
                                             const std::string& cameraName, const Math::Vector3& eye,
                                             const Math::Vector3& target, float fieldOfView);

// A directional light shining from `from` towards the origin, in that colour.
Core::Ref<SG::DirectionalLight> sunLight(const std::string& name, const Math::Vector3& from,
                                         const Math::Vector4& diffuse);

// A model of the mesh library's mesh of that name; throws when the library has none.
Core::Ref<SG::Model> model(const std::string& name, const std::string& mesh);

// A box of half sizes `half` around `centre`, each side with vertices of its own (sharp
// edges) and the four upright sides cut into `rows` strips along y, so that a deformer
// bends them smoothly. Texture coordinates run over each side, v down y. Faces on a
// material of that name.
Core::Ref<SG::Mesh> boxMesh(const Math::Vector3& centre, const Math::Vector3& half, uint32_t rows,
                            const std::string& material);

// The mesh as MSH bytes, with its normals, face planes and batches, for ShowWriter::addMesh.
std::vector<uint8_t> mshBytes(SG::Mesh& mesh);

// A square slab 0.2 thick and `halfSize` across either way from the y axis, its top at
// `topY`, as MSH bytes with its faces on the material of that name. The top is cut into
// `cells` x `cells` squares, so that lights close to it pool on it rather than shading it
// from its corners alone, and its texture repeats `repeats` times each way.
std::vector<uint8_t> floorSlabMsh(float topY, float halfSize, const std::string& material, uint32_t cells = 1,
                                  float repeats = 1);

// Blending (one, one): what is drawn adds to the picture.
Core::Ref<Rend::BlendState> additiveBlend();

// Depth tested with the function (2: GL_LEQUAL, 7: always) but never written.
Core::Ref<Rend::ZBufferState> depthTestOnly(int32_t function);

// A lit, depth-tested material with a specular glint, textured with the show's image of
// that name when one is given.
Core::Ref<Rend::Shader> litMaterial(const std::string& name, const Math::Vector4& diffuse,
                                    const std::string& image = "");

// Additive glow (one, one) textured with the show's image, depth-tested without writing
// depth: for sprites and flares. A sampler name, when given, is what the texture is bound
// to in a GLSL program.
Core::Ref<Rend::Shader> glowMaterial(const std::string& name, const std::string& image,
                                     const std::string& samplerName = "");

// Adds a glow sprite image "<name>.png" and the glow material `name` on it, which it
// returns for the caller to use.
Core::Ref<Rend::Shader> addGlow(ShowWriter& writer, const std::string& name);

} // namespace Show
