// SG::Terrain: a height field built from an 8-bit image, cut into square patches that get
// a level of detail from their distance to the eye (or none outside the view). A patch at
// level L is triangulated at a stride of 2^L; the border vertices of a finer patch snap
// onto the stride of a coarser neighbour, so no cracks open between them. Drawn by
// Rend::Renderer::drawTerrain from interleaved client arrays.
//
// Grid vertex (X, Z) has the index X * gridSize + Z: X runs along the image's columns and
// world x, Z along its rows and world z. Patch (i, j) is patches[i * patchCount + j] and
// covers X from j * patchSpan and Z from i * patchSpan, patchSpan + 1 vertices each way.
//
// The selection, index build and normal pass run only when the camera moved or turned by
// more than the deltas, or after the grid was rebuilt. They take the frustum and eye in
// world space and the node's world matrix, so they run without GL; draw passes the
// renderer's. Distances and thresholds are squared and compared as 64-bit integers; a
// patch's distance is the larger of the world one and the one in the terrain's own space.
//
// Bad grids build nothing: a height map narrower than 2 or wider than kMaxGridSize pixels,
// and a patchSize below 2 builds no patches.
//
// Stream form after the node part: patchSize, lodLevels (i32), scale (3 x f32), the
// shader's name, the height map's name.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Img/Image2D.h"
#include "Math/Matrix4.h"
#include "Math/Vector3.h"
#include "Rend/programs/Shader.h"
#include "SG/core/Node.h"
#include "SG/geometry/TerrainPatch.h"
#include "SG/mesh/MeshVertex.h"
#include "Vis/Frustum.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SG {

class Terrain : public Node {
public:
    static constexpr int32_t kMaxGridSize = 4097;

    Terrain();

    void draw(Rend::Renderer* renderer) override; // nothing without a renderer camera
    // A draw whose camera moved: the selection, the most triangles it can index and draw
    // (mostTrianglesSelected, at most two per grid cell), the normal pass over the grid; and
    // the grid, index list and patches held. Nothing without a grid or a shader.
    Core::FrameCost frameCost() const override;
    // The most triangles one selection can index, wherever the eye is: every patch at the
    // coarsest level but those that can lie nearer than a finer level's threshold (at most
    // as many as the patch centres' lattice puts within that distance of one point).
    double mostTrianglesSelected() const;
    // What a rebuild of this grid (setHeightMap) asks for at any patch size: its vertices,
    // and as many patches as a patch size of 2 makes. The terrain controller's cost.
    Core::FrameCost rebuildCost() const;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // Builds the grid, its smoothing, the patches and the thresholds, and drops the index
    // list (it would index the old grid): the next draw selects again. Null does nothing.
    void setHeightMap(const Core::Ref<Img::Image2D>& image);
    Core::Ref<Img::Image2D> getHeightMap() const { return heightMap_; }
    void setShader(const Core::Ref<Rend::Shader>& shader); // transparent when it blends
    Core::Ref<Rend::Shader> getShader() const { return shader_; }

    // Stored as given; the grid is rebuilt only by setHeightMap. The terrain's scale
    // (grid spacing and height step) hides the node's transform scale (Node::setScale).
    void setPatchSize(int32_t size) { patchSize_ = size; }
    int32_t getPatchSize() const { return patchSize_; }
    void setScale(const Math::Vector3& scale) { scale_ = scale; }
    Math::Vector3 getScale() const { return scale_; }
    void setMovementDelta(float delta) { movementDelta_ = delta; } // world units
    float getMovementDelta() const { return movementDelta_; }
    void setRotationDelta(float delta) { rotationDelta_ = delta; } // radians
    float getRotationDelta() const { return rotationDelta_; }

    int32_t getPatchSpan() const { return patchSpan_; }
    int32_t getLodLevels() const { return lodLevels_; }
    int32_t getGridSize() const { return gridSize_; }
    int32_t getPatchCount() const { return patchCount_; }
    const std::vector<MeshVertex>& getVertices() const { return vertices_; }
    const std::vector<uint32_t>& getIndices() const { return indices_; }
    const std::vector<int64_t>& getLodThresholds() const { return lodThresholds_; }
    std::vector<TerrainPatch>& getPatches() { return patches_; } // levels may be set by hand
    const std::vector<TerrainPatch>& getPatches() const { return patches_; }

    // The camera step of a draw: when a selection is due or the camera moved or turned
    // past the deltas, selectLOD, buildIndices and (lit only) computeNormals, then the
    // camera is remembered. True when it ran.
    bool refresh(const Vis::Frustum& frustum, const Math::Vector3& eye, const Math::Vector3& eyeRotation,
                 const Math::Matrix4& worldFromTerrain);
    uint64_t getRefreshCount() const { return refreshCount_; } // selections run so far

    // Each patch's level from its sphere carried into world space: -1 outside the
    // frustum, else the largest level whose threshold the squared distance reaches.
    void selectLOD(const Vis::Frustum& frustum, const Math::Vector3& eye, const Math::Matrix4& worldFromTerrain);
    void buildIndices(); // two triangles per cell at each drawn patch's stride
    // The grid index of offset (x, z) in patch (row, column), snapped to a coarser
    // neighbour's stride along a shared border.
    uint32_t vertexIndex(int32_t row, int32_t column, const TerrainPatch& patch, uint32_t x, uint32_t z) const;
    void computeNormals(); // summed face normals of the current triangles, normalized

    // The grid's positions and the current triangles as an LWO2 object: one layer, one
    // surface "Default". 0 on success; -1 when there are no triangles, an index does not
    // fit a VX, or the file cannot be created, written, sought or closed (a partly
    // written file is removed).
    int exportLWO(const std::string& path) const;

private:
    void clearGrid();
    void buildGrid(const Img::Image2D& image);
    void smoothGrid();
    void buildPatches();

    int32_t patchSize_ = 9;
    int32_t patchSpan_ = 8;
    int32_t lodLevels_ = 8;
    int32_t gridSize_ = 0;
    Math::Vector3 scale_{1, 32.0f / 255.0f, 1};
    std::vector<TerrainPatch> patches_;
    std::vector<MeshVertex> vertices_;
    std::vector<uint32_t> indices_;
    int32_t patchCount_ = 0;
    std::vector<int64_t> lodThresholds_;
    Core::Ref<Rend::Shader> shader_;
    Core::Ref<Img::Image2D> heightMap_;
    Math::Vector3 lastCameraPosition_{999999, 999999, 999999};
    Math::Vector3 lastCameraRotation_{999999, 999999, 999999};
    float movementDelta_ = 5;
    float rotationDelta_ = 0.08726646f;
    bool selectionDue_ = true; // the grid changed since the last selection
    uint64_t refreshCount_ = 0;
};

using TerrainCreator = Core::CreatorOf<Terrain>;

} // namespace SG
