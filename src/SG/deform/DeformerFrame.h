// The steps every mesh deformer shares: find the mesh it may rewrite (its owner's model's
// mesh, unless that mesh is drawn from buffer objects), evaluate its parameters once per
// apply, rewrite the positions in one in-place pass, then rebuild the normals. A deformer
// class only adds its parameters, its early stops and its per-vertex formula.
#pragma once

#include "Core/Ref.h"
#include "Core/budget/FrameCost.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Math/Vector3.h"
#include "SG/mesh/Mesh.h"

#include <cstdint>
#include <string_view>

namespace Core {
class VariableMap;
}

namespace SG {

class Controller;

// Declaring a parameter: a new variable of the kind under the key, with its description
// and value. Integer choices get their first flag set; no other flag is set.
void addIntegerParameter(Core::VariableMap& variables, const char* key, const char* description,
                         int32_t value);
void addFloatParameter(Core::VariableMap& variables, const char* key, const char* description, float value);
void addVectorParameter(Core::VariableMap& variables, const char* key, const char* description,
                        const Math::Vector3& value = Math::Vector3());

// The mesh of the model that owns the controller, or null: no owner, an owner that is
// not a model, a model without a mesh, or a mesh drawn from buffer objects (kBuffers).
// The reference keeps the mesh alive for the apply.
Core::Ref<Mesh> deformableMesh(const Controller& controller);

// The work of one apply that moves `moved` vertices of the controller's deformable mesh and
// then rebuilds its normals: each vertex's normal cleared and normalised, each face's plane
// taken and its three corners added to their vertices (all the mesh's vertices when
// `moved` is negative). Nothing without such a mesh: the apply then stops at once.
Core::FrameCost deformCost(const Controller& controller, int64_t moved = -1);

// A deformer's parameters at one time. One value object per kind, reused for every key
// of that kind in turn: a key that is missing, or holds a variable of another kind,
// yields what the previous evaluation of that kind left (0 before the first).
// finite() is false once the time or any float evaluated so far is NaN or infinite: the
// deformer then stops, as it does for its own early stops. Nothing more is evaluated
// once it is false (envelopes and functions never see a NaN time).
class DeformerParameters {
public:
    DeformerParameters(const Core::VariableMap& variables, float timeSec);

    int32_t integer(std::string_view key);
    float number(std::string_view key);
    Math::Vector3 vector(std::string_view key);

    bool finite() const { return finite_; }

private:
    const Core::VariableMap& variables_;
    float timeSec_;
    bool finite_;
    Core::IntegerValue integer_;
    Core::FloatValue number_;
    Core::Vector3Value vector_;
};

// One pass over the vertices in order, handing each position to `move` to rewrite (or to
// leave, for a vertex the formula skips), then the smooth normals and face planes again.
template <class Move>
void deformPositions(Mesh& mesh, Move&& move)
{
    for (MeshVertex& vertex : mesh.getVertices())
        move(vertex.position);
    mesh.computeNormals();
}

// The same pass for a formula that also reads the vertex's normal (as it stood before the
// pass: the normals are only rebuilt after it).
template <class Move>
void deformVertices(Mesh& mesh, Move&& move)
{
    for (MeshVertex& vertex : mesh.getVertices())
        move(vertex);
    mesh.computeNormals();
}

} // namespace SG
