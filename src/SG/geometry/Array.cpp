/*
 * Draws one mesh repeatedly on a three-dimensional grid without making copies of it. getCellOffset
 * places a cell, and both the bounds in update and the loop in draw rely on it, so the sphere
 * follows the drawn cells. getCellCount is the shared gate: update, frameCost and draw treat 0 as
 * an empty grid, and the latter two also refuse more than kMaxCells. Counts can come from the
 * setters, which raise them to 1, or from a stream, which does not.
 */
#include "SG/geometry/Array.h"

#include "Core/stream/Stream.h"
#include "Math/Matrix4.h"
#include "Rend/Renderer.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"
#include "SG/mesh/MeshCopy.h"
#include "SG/mesh/MeshLibrary.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace SG {

namespace {

bool isFinite(const Math::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

Array::Array()
{
    setDrawable(true);
}

void Array::setCountX(int32_t count)
{
    count_[0] = std::max(count, 1);
}

void Array::setCountY(int32_t count)
{
    count_[1] = std::max(count, 1);
}

void Array::setCountZ(int32_t count)
{
    count_[2] = std::max(count, 1);
}

// The product is formed in double because three 32-bit counts can multiply to about 2^93, beyond a
// 64-bit integer. A zero or negative count makes the grid empty, which also stops two negative
// counts from giving a positive product.
double Array::getCellCount() const
{
    if (count_[0] <= 0 || count_[1] <= 0 || count_[2] <= 0)
        return 0;
    return double(count_[0]) * double(count_[1]) * double(count_[2]);
}

// The halving is an integer division, so an odd count is centred and an even one leans to the low
// side: at spacing 10, a count of 3 gives -10, 0, 10 and a count of 4 gives -20, -10, 0, 10.
Math::Vector3 Array::getCellOffset(int64_t x, int64_t y, int64_t z) const
{
    return {static_cast<float>(x - count_[0] / 2) * spacing_.x, static_cast<float>(y - count_[1] / 2) * spacing_.y,
            static_cast<float>(z - count_[2] / 2) * spacing_.z};
}

void Array::update(float)
{
    if (!mesh_ || getCellCount() == 0) {
        // Nothing is drawn: half the largest extent around the pivot (ties keep the earlier axis).
        float extent = static_cast<float>(count_[0]) * spacing_.x;
        for (int axis = 1; axis < 3; ++axis)
            extent = std::max(extent, static_cast<float>(count_[axis]) * spacing_[axis]);
        setBoundingSphere(Vis::BoundingSphere(getPivotPoint(), extent / 2));
        return;
    }
    // The box of the cell offsets, grown by the mesh's own sphere.
    const Math::Vector3 first = getCellOffset(0, 0, 0);
    // First and last are opposite corners of the offset box, even with negative spacing. For 4 x 1
    // x 1 cells at spacing 10 they lie at x = -20 and 10, so the sphere is centred 5 below the
    // mesh's own centre in x, with radius 15 plus the mesh's.
    const Math::Vector3 last = getCellOffset(count_[0] - 1, count_[1] - 1, count_[2] - 1);
    const Vis::BoundingSphere& meshBounds = mesh_->getBounds();
    const Math::Vector3 centre = (first + last) * 0.5f + meshBounds.getCenter();
    setBoundingSphere(Vis::BoundingSphere(centre, 0.5f * first.distance(last) + meshBounds.getRadius()));
}

Core::FrameCost Array::frameCost() const
{
    const double cells = getCellCount();
    // Apart from the renderer, these are the tests draw makes; keep the two in step, or a grid
    // that draws nothing would still report a cost.
    if (!mesh_ || cells == 0 || cells > double(kMaxCells) || !isFinite(spacing_))
        return {};
    Core::FrameCost cost = meshCopyCost(*mesh_) * cells;
    // Fill is replaced, not scaled by the cell count: cells that are spread out do not cover the
    // same point, so the overlap is what counts.
    if (cost.draws > 0)
        cost.fill = mostCellsAroundOnePoint();
    return cost;
}

double Array::mostCellsAroundOnePoint() const
{
    if (!mesh_)
        return 0;
    // Two spheres of equal radius can share a point while their centres are at most one diameter
    // apart, hence twice the radius.
    const double reach = 2 * std::fabs(double(mesh_->getBounds().getRadius()));
    double cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const double spacing = std::fabs(double(spacing_[axis]));
        // With radius 5 and spacing 4, floor(10 / 4) + 1 = 3 cells can overlap along the axis,
        // later capped by the count. At spacing 0 the cells all coincide, so the whole count is
        // taken, as it is when the quotient is not finite.
        const double along = spacing > 0 ? std::floor(reach / spacing) + 1 : double(count_[axis]);
        cells *= std::min(double(std::max(count_[axis], 0)), std::isfinite(along) ? along : double(count_[axis]));
    }
    return cells;
}

void Array::draw(Rend::Renderer* renderer)
{
    const double cells = getCellCount();
    if (!renderer || !mesh_ || cells == 0 || cells > double(kMaxCells) || !isFinite(spacing_))
        return;
    Math::Matrix4 cell;
    for (int64_t z = 0; z < count_[2]; ++z)
        for (int64_t y = 0; y < count_[1]; ++y)
            for (int64_t x = 0; x < count_[0]; ++x) {
                // Push and pop are paired within each cell, so offsets do not add up from one cell
                // to the next.
                renderer->pushMatrix(Math::Matrix4::translation(cell, getCellOffset(x, y, z)));
                renderer->drawMesh(mesh_.get());
                renderer->popMatrix();
            }
}

void Array::read(std::istream& in)
{
    Node::read(in);
    const std::string meshName = Core::readString(in);
    spacing_ = readVector3(in);
    for (int32_t& count : count_)
        count = Core::readI32(in);
    const std::string what = "array '" + getName() + "'";
    checkStream(in, what);
    // The setters do not enforce this limit, which is why frameCost and draw test it again.
    if (getCellCount() > double(kMaxCells))
        throw std::runtime_error(what + ": " + std::to_string(count_[0]) + " x " + std::to_string(count_[1]) + " x " +
                                 std::to_string(count_[2]) + " cells, more than " + std::to_string(kMaxCells));
    mesh_ = meshName.empty() ? nullptr : MeshLibrary::instance().find(meshName);
}

void Array::write(std::ostream& out)
{
    Node::write(out);
    // The mesh is saved by name alone and looked up again by read; an empty name stands for no
    // mesh.
    Core::writeString(out, mesh_ ? mesh_->getName() : std::string());
    writeVector3(out, spacing_);
    for (int32_t count : count_)
        Core::writeI32(out, count);
}

} // namespace SG
