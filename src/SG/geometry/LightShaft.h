// LightShaft: a scene node that casts a shaft of light past each feature edge of a mesh
// (borders and creases sharper than edgeAngle, see FeatureEdges.h): a textured quad from
// the edge to `length` further out, each far corner pushed away from the origin along the
// line from the origin through its near corner. Corners per edge: Pa, Pb, far Pb, far Pa,
// with texture coordinates (0, 0), (1, 0), (1, 1), (0, 1). The near corners are the mesh's
// positions at selection time. Drawn by Rend::Renderer::drawLightShaft as GL_QUADS.
//
// The local bounding sphere is the mesh's with its radius grown by the length, so shafts
// reaching past the mesh are not culled. A reselection extrudes the quads at once.
//
// Stream form after the node part: mesh name, shader name (both empty for none), origin
// (3 × f32), length (f32, stored as read). The edge angle is not streamed.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/budget/MemoryBudget.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Rend/programs/Shader.h"
#include "SG/core/Node.h"
#include "SG/mesh/Mesh.h"
#include "Vis/BoundingSphere.h"

#include <vector>

namespace SG {

class LightShaft : public Node {
public:
    LightShaft(); // drawable, no mesh

    void update(float timeSec) override; // extrudes the quads
    void draw(Rend::Renderer* renderer) override;
    // Every edge of the mesh selected: a quad (two triangles) each, its two far corners
    // extruded every update, and the corners this node holds.
    Core::FrameCost frameCost() const override;
    // A reselection (an animated edge angle may ask for one every frame): every edge
    // looked at, four corners made for each. The controller's cost.
    Core::FrameCost selectionCost() const;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Takes the mesh's bounding sphere and selects its edges, its copies of them on the
    // memory account first (a refusal throws); null (or a mesh without edge
    // records) leaves no quads, null also a unit sphere at the origin.
    void setMesh(const Core::Ref<Mesh>& mesh);
    Core::Ref<Mesh> getMesh() const { return mesh_; }
    void setShader(const Core::Ref<Rend::Shader>& shader); // transparent when it blends
    Core::Ref<Rend::Shader> getShader() const { return shader_; }

    void setOrigin(const Math::Vector3& origin) { origin_ = origin; }
    Math::Vector3 getOrigin() const { return origin_; }
    void setLength(float length); // kept >= 0; NaN counts as 0
    float getLength() const { return length_; }
    // Clamped to 0 … 90 degrees; a change of one degree or less is ignored, a larger one
    // reselects the edges.
    void setEdgeAngle(float degrees);
    float getEdgeAngle() const { return edgeAngle_; }

    // Selects the feature edges anew, then extrudes their quads.
    void computeShafts();

    const std::vector<Math::Vector3>& getShaftVertices() const { return shaftVertices_; }   // four per edge
    const std::vector<Math::Vector2>& getShaftTexCoords() const { return shaftTexCoords_; } // four per edge

private:
    static constexpr double kBytesPerEdge = 4 * (sizeof(Math::Vector3) + sizeof(Math::Vector2));

    void extrude();
    void fitBounds();

    Core::Ref<Mesh> mesh_;
    Core::Ref<Rend::Shader> shader_;
    std::vector<Math::Vector3> shaftVertices_;
    std::vector<Math::Vector2> shaftTexCoords_;
    Core::MemoryBudget::Reservation memory_; // the copies' bytes, every edge record counted
    Vis::BoundingSphere meshBounds_; // the mesh's sphere when it was set
    float length_ = 1;
    float edgeAngle_;
    Math::Vector3 origin_;
};

using LightShaftCreator = Core::CreatorOf<LightShaft>;

} // namespace SG
