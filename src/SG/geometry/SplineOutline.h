// SplineOutline: a scene node that draws the feature edges of a mesh (borders and creases
// sharper than edgeAngle, see FeatureEdges.h) as smooth lines that fly in from an origin.
// With morph factor f and E selected edges, the first E · f edges are drawn (all of them
// from f = 1 on); edge i is scaled towards the origin by s = clamp(f − i · step, 0, 1) and
// spun about its first end by RY((1 − s) · 2π) · RX((1 − s) · π), so it lies on its mesh
// edge at s = 1 and is a point at the origin at s = 0. Every edge is in place at f = 2.
// Positions are read from the mesh at every update, so a deformed mesh is followed.
// Drawn by Rend::Renderer::drawSplineOutline as 2.5-pixel GL_LINES.
//
// The local bounding sphere is the mesh's, grown to the farthest line point placed, so
// lines flying in from far off are not culled. A reselection (new mesh or edge angle)
// places the lines at once: an animated angle never blanks a frame.
//
// Stream form after the node part: mesh name, shader name (both empty for none), origin
// (3 × f32), morph factor (f32, stored as read). The edge angle is not streamed.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/budget/MemoryBudget.h"
#include "Math/Vector3.h"
#include "Rend/programs/Shader.h"
#include "SG/core/Node.h"
#include "SG/mesh/Mesh.h"
#include "Vis/BoundingSphere.h"

#include <cstdint>
#include <vector>

namespace SG {

class SplineOutline : public Node {
public:
    SplineOutline(); // drawable, no mesh

    void update(float timeSec) override; // places the visible lines
    void draw(Rend::Renderer* renderer) override;
    // Every edge of the mesh selected and placed: two points placed and a wide line (two
    // triangles) drawn each, and the two arrays this node holds.
    Core::FrameCost frameCost() const override;
    // A reselection (an animated edge angle may ask for one every frame): every edge
    // looked at, two points taken for each. The controller's cost.
    Core::FrameCost selectionCost() const;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Takes the mesh's bounding sphere and selects its edges, its copies of them on the
    // memory account first (a refusal throws); null (or a mesh without edge
    // records) leaves no edges, null also a unit sphere at the origin.
    void setMesh(const Core::Ref<Mesh>& mesh);
    Core::Ref<Mesh> getMesh() const { return mesh_; }
    void setShader(const Core::Ref<Rend::Shader>& shader); // transparent when it blends
    Core::Ref<Rend::Shader> getShader() const { return shader_; }

    void setOrigin(const Math::Vector3& origin) { origin_ = origin; }
    Math::Vector3 getOrigin() const { return origin_; }
    void setMorphFactor(float factor); // clamped to 0 … 2; NaN counts as 0
    float getMorphFactor() const { return morphFactor_; }
    // Clamped to 0 … 90 degrees; a change of one degree or less is ignored, a larger one
    // reselects the edges.
    void setEdgeAngle(float degrees);
    float getEdgeAngle() const { return edgeAngle_; }

    // Selects the feature edges anew and puts their lines at rest, then places them.
    void computeEdges();

    const std::vector<uint32_t>& getEdgeVertexIndices() const { return edgeVertexIndices_; } // two per edge
    const std::vector<Math::Vector3>& getLinePoints() const { return linePoints_; }          // two per edge
    uint32_t getVisibleEdgeCount() const { return visibleEdgeCount_; } // the first 2 · count points are drawn
    uint32_t getSelectionCount() const { return selectionCount_; }     // selections since construction

private:
    static constexpr double kBytesPerEdge = 2 * (sizeof(uint32_t) + sizeof(Math::Vector3));

    void placeLines();

    Core::Ref<Mesh> mesh_;
    Core::Ref<Rend::Shader> shader_;
    std::vector<uint32_t> edgeVertexIndices_;
    std::vector<Math::Vector3> linePoints_;
    Core::MemoryBudget::Reservation memory_; // the copies' bytes, every edge record counted
    Vis::BoundingSphere meshBounds_;   // the mesh's sphere when it was set
    uint32_t verticesNeeded_ = 0;      // one past the largest selected vertex index
    Math::Vector3 origin_;
    float morphFactor_ = 0;
    float edgeAngle_;
    uint32_t visibleEdgeCount_ = 0;
    uint32_t selectionCount_ = 0;
};

using SplineOutlineCreator = Core::CreatorOf<SplineOutline>;

} // namespace SG
