// TunnelEffect: flies the viewer through a textured tube of "Rows" rings of "Cols"
// vertices around the z axis. Init builds the tube (no GL call); update moves every vertex
// radially by travelling sine waves, twists the rings, scrolls the texture and recomputes
// the normals in place; render looks down the axis in perspective and draws the mesh with
// one indexed call from interleaved client arrays, depth-tested unless the drawing mode is
// "additive". Render leaves the depth function GL_LEQUAL and, unless "additive", depth
// writes on. Without a texture, a mesh or a renderer nothing is drawn.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Rend/textures/Texture.h"

#include <cstdint>
#include <vector>

namespace EFX {

class TunnelEffect : public Effect {
public:
    // The interleaved record handed to GL: twelve floats.
    struct Vertex {
        Math::Vector3 position;
        Math::Vector3 normal;
        Math::Vector2 texCoord;
        Math::Vector4 color; // RGBA; new: (0, 0, 0, 1)
    };

    TunnelEffect();
    ~TunnelEffect() override;

    void init() override;    // draw mode, texture, the tube's vertices and quad indices
    void release() override; // drops the texture and the mesh
    void update(float timeSec) override;
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // Ring j, column i is vertex j * cols + i.
    const std::vector<Vertex>& getVertices() const { return vertices_; }
    const std::vector<uint32_t>& getIndices() const { return indices_; } // four per quad
    int32_t getRows() const { return rows_; } // as built by the last init; 0 without a mesh
    int32_t getCols() const { return cols_; }
    float getPhase(int i) const { return phases_[i]; } // p1 .. p6 of the last update, i in 0..5
    const Core::Ref<Rend::Texture>& getTexture() const { return texture_; }

private:
    // What update computes once per column and once per ring before it walks the vertices.
    struct ColumnTerms {
        float u, sinTheta, cosTheta, sinP, cosP;
    };
    struct RingTerms {
        float v, w, sinQ, cosQ, sinTwist, cosTwist;
    };

    Core::Ref<Rend::Texture> texture_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<ColumnTerms> columns_; // sized by init: update allocates nothing
    std::vector<RingTerms> rings_;
    float phases_[6] = {};
    int32_t rows_ = 0, cols_ = 0; // update walks the mesh init built, not the parameters
    float length_ = 0;            // "Length" at init: the far plane is 1.1 times it
};

static_assert(sizeof(TunnelEffect::Vertex) == 12 * sizeof(float), "the vertex arrays are twelve packed floats");

using TunnelEffectCreator = Core::CreatorOf<TunnelEffect>;

} // namespace EFX
