// Pipe: a scene node that draws a capped tube along the path of its own transform
// animation. Every postUpdate samples the "Position" variable of its "Transform"
// controller at `samples` rings per second of the window [startTime, endTime] up to the
// frame's time, sweeps a superformula cross-section along the samples and closes both
// ends with flat caps: the tube grows while the window runs. Vertices lie where the
// animation puts the node, so the build zeroes the node's position and rotation; its scale
// and pivot still act. Drawn by Rend::Renderer::drawPipe as lit, indexed triangles.
//
// The sweep frame is carried from ring to ring. A ring whose path point did not move keeps
// the previous ring's frame, and a reference direction parallel to the tangent (or zero)
// is replaced by the coordinate axis least aligned with it, so a paused path or one that
// starts at the origin keeps its full radius. A build of more than kMaxVertices vertices,
// or whose ring count does not fit an int, builds nothing.
//
// Stream form after the node part: startTime, endTime, a, b, m, N1, N2, N3, radius (f32),
// sides, samples (i32), the shader's name. Read stores the values as they stand; the
// setters clamp (sides >= 3, samples >= 1, radius >= 0.0001). sides <= 0 or samples <= 0
// build nothing, sides 1 or 2 degenerate triangles.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Rend/programs/Shader.h"
#include "SG/core/Node.h"

#include <cstdint>
#include <vector>

namespace SG {

// The superformula's point at angle phi (radians): radius 1 / s with
// s = (|cos(m phi / 4) / a|^N2 + |sin(m phi / 4) / b|^N3)^(1 / N1); (0, 0) when s is 0.
void superformula(float a, float b, float m, float n1, float n2, float n3, float phi, float& x, float& y);

class Pipe : public Node {
public:
    static constexpr int64_t kMaxVertices = int64_t(1) << 22;

    Pipe();

    void postUpdate(float timeSec) override;
    void draw(Rend::Renderer* renderer) override;
    // The largest build the window and rate allow (the whole pipe, at its end), within
    // kMaxVertices: its vertices and normals rebuilt every frame, its triangles drawn once,
    // its path evaluated for every ring, and the room reserved for it.
    Core::FrameCost frameCost() const override;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setShader(const Core::Ref<Rend::Shader>& shader); // transparent when it blends
    Core::Ref<Rend::Shader> getShader() const { return shader_; }

    void setTimeRange(float start, float end);
    void getTimeRange(float& start, float& end) const;
    void setShape(float a, float b, float m, float n1, float n2, float n3, float radius);
    void getShape(float& a, float& b, float& m, float& n1, float& n2, float& n3, float& radius) const;
    void setSides(int32_t n);
    int32_t getSides() const { return sides_; }
    void setSamples(int32_t n);
    int32_t getSamples() const { return samples_; }
    int32_t getRingCount() const { return ringCount_; }

    // The last build, in the node's parent space: the rings, then the two caps.
    const std::vector<Math::Vector3>& getVertices() const { return vertices_; }
    const std::vector<Math::Vector3>& getNormals() const { return normals_; }
    const std::vector<uint32_t>& getIndices() const { return indices_; }
    const std::vector<Math::Vector2>& getCrossSection() const { return crossSection_; }

    // The steps of a build, on the arrays as they stand.
    void buildCrossSection();
    void buildCaps();                 // both caps after the rings' vertices
    void buildSideIndices(int32_t rings);
    void computeNormals();            // area-weighted face normals, summed per vertex

private:
    void clearGeometry();
    void fitBoundingSphere(const Math::Vector3& boxMin, const Math::Vector3& boxMax);

    Core::Ref<Rend::Shader> shader_;
    std::vector<Math::Vector3> vertices_;
    std::vector<Math::Vector3> normals_;
    std::vector<uint32_t> indices_;
    std::vector<Math::Vector2> crossSection_;
    float startTime_ = 0, endTime_ = 0;
    float a_ = 1, b_ = 1, m_ = 0, n1_ = 1, n2_ = 1, n3_ = 1;
    float radius_ = 1;
    int32_t sides_ = 8;
    int32_t samples_ = 1;
    int32_t ringCount_ = 0;
};

using PipeCreator = Core::CreatorOf<Pipe>;

} // namespace SG
