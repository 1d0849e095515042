// SG::ParticleMesh: shows the vertices of a mesh as camera-facing quads of half size
// `scale`, drawn near to far with a shader. The points are read from the mesh every
// frame, so a deformed mesh becomes a moving cloud; only min(points, vertex count) are
// read. Nothing is drawn without a mesh or shader or with a scale that is not a positive
// number. Drawn by Rend::Renderer::drawParticleMesh.
//
// Stream part after the node part: scale (f32), mesh name, shader name.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/budget/MemoryBudget.h"
#include "Rend/programs/Shader.h"
#include "SG/core/Node.h"
#include "SG/mesh/Mesh.h"

#include <cstdint>
#include <vector>

namespace SG {

class ParticleMesh : public Node {
public:
    ParticleMesh();

    void draw(Rend::Renderer* renderer) override;
    // Every point read, its depth taken and sorted, and drawn as a quad (two triangles) in
    // one draw; the copies of the points this node holds.
    Core::FrameCost frameCost() const override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Fixes the number of points to the mesh's vertex count and takes its bounds. The points'
    // copies go on the memory account before they are made: a refusal throws, leaving no mesh.
    void setMesh(const Core::Ref<Mesh>& mesh);
    Core::Ref<Mesh> getMesh() const { return mesh_; }
    void setShader(const Core::Ref<Rend::Shader>& shader); // transparent when it blends
    Core::Ref<Rend::Shader> getShader() const { return shader_; }
    void setScale(float scale) { scale_ = scale; }
    float getScale() const { return scale_; }

    // Points from the mesh, their world depths from the near plane, indices near to far.
    void refresh(const Math::Plane& nearPlane);

    const std::vector<Math::Vector3>& getPoints() const { return points_; }
    const std::vector<int32_t>& getSortedIndices() const { return sortedIndices_; }
    uint32_t getPointCount() const { return pointCount_; } // points refreshed in the last frame

private:
    Core::Ref<Mesh> mesh_;
    Core::Ref<Rend::Shader> shader_;
    std::vector<Math::Vector3> points_;
    std::vector<float> depths_;
    std::vector<int32_t> sortedIndices_;
    Core::MemoryBudget::Reservation memory_; // the three copies' bytes
    uint32_t pointCount_ = 0;
    float scale_ = 1;
};

using ParticleMeshCreator = Core::CreatorOf<ParticleMesh>;

} // namespace SG
