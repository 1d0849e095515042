// Array: one mesh of the mesh library repeated on a regular grid of count X × count Y ×
// count Z cells around the node's origin. Cell (x, y, z) sits at
// ((x − countX / 2) · spacing.x, (y − countY / 2) · spacing.y, (z − countZ / 2) · spacing.z),
// count / 2 rounding toward zero; each cell is one plain drawMesh of the mesh (no lighting
// switch, no shadow volumes).
//
// Bounds, recomputed in update, enclose every copy: centre = the middle of the cells' box
// plus the mesh's bounds centre, radius = half the box's diagonal plus the mesh's radius.
// Without a mesh, or with an empty grid, the sphere sits on the pivot with half the largest
// extent (count × spacing) as its radius.
//
// Stream part after the node part: the mesh name (empty for none), spacing x, y, z (f32),
// count X, Y, Z (i32). Reading keeps counts as they stand (a count ≤ 0 draws nothing) but
// refuses a grid of more than kMaxCells cells; the setters store max(count, 1). A grid
// beyond kMaxCells made through the setters, or a non-finite spacing, draws nothing.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Math/Vector3.h"
#include "SG/core/Node.h"
#include "SG/mesh/Mesh.h"

#include <cstdint>

namespace SG {

class Array : public Node {
public:
    static constexpr int64_t kMaxCells = 1000000;

    Array(); // drawable, 1 × 1 × 1 cells of spacing (1, 1, 1), no mesh

    void update(float timeSec) override; // recomputes the bounds
    void draw(Rend::Renderer* renderer) override;
    // The mesh's draw once per cell drawn, each in its own frame (meshCopyCost; the counts
    // as they stand: no controller animates them), and a view's fill for each copy that can hold the eye with the others
    // (mostCellsAroundOnePoint); nothing when draw would draw nothing.
    Core::FrameCost frameCost() const override;
    // The most cells whose copies' bounding spheres can all hold one point: their centres
    // lie within a diameter of each other, floor(diameter / spacing) + 1 along each axis.
    // Each such copy may cover the whole view.
    double mostCellsAroundOnePoint() const;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setMesh(const Core::Ref<Mesh>& mesh) { mesh_ = mesh; }
    Core::Ref<Mesh> getMesh() const { return mesh_; }
    void setCountX(int32_t count);
    void setCountY(int32_t count);
    void setCountZ(int32_t count);
    int32_t getCountX() const { return count_[0]; }
    int32_t getCountY() const { return count_[1]; }
    int32_t getCountZ() const { return count_[2]; }
    void setSpacing(const Math::Vector3& spacing) { spacing_ = spacing; }
    Math::Vector3 getSpacing() const { return spacing_; }

    // The number of cells drawn: 0 when a count is ≤ 0, else the product (in double, so
    // that any three int32 counts compare safely with kMaxCells).
    double getCellCount() const;
    // The offset of cell (x, y, z) from the node's origin.
    Math::Vector3 getCellOffset(int64_t x, int64_t y, int64_t z) const;

private:
    Core::Ref<Mesh> mesh_;
    Math::Vector3 spacing_{1, 1, 1};
    int32_t count_[3] = {1, 1, 1};
};

using ArrayCreator = Core::CreatorOf<Array>;

} // namespace SG
