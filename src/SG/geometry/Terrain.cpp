/*
 * Turns a height image into a smoothed vertex grid with patches over it, then picks each patch's
 * level for the current eye and writes one shared index list for drawing. setHeightMap does the
 * slow part and marks a selection as due; draw goes through refresh, which reruns the level, index
 * and normal steps in that order, since each uses what the one before left behind. The vertex
 * positions stay fixed between rebuilds, and only levels, indices and normals follow the camera.
 * The cost methods bound this work from the grid and thresholds without running a selection.
 */
#include "SG/geometry/Terrain.h"

#include "Core/stream/Stream.h"
#include "Img/ImageLibrary.h"
#include "Math/Scalar.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/camera/Camera.h"
#include "SG/core/ShaderTransparency.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SG {

namespace {

constexpr int kSmoothingPasses = 4;

// Toward zero, saturating: huge or infinite values keep their order instead of wrapping,
// and NaN counts as 0.
int64_t truncateToInt64(float value)
{
    constexpr float kLimit = 9.2233715e18f; // the largest float below 2^63
    // Tested first because NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Detail levels a patch of this size can use; other sizes keep all eight.
int32_t levelsForPatchSize(int32_t patchSize)
{
    // A size of 2^n + 1 vertices gets n levels: 9 vertices span 8 cells and get strides 1, 2 and
    // 4, so even the coarsest level still cuts the patch into 2 x 2 cells.
    switch (patchSize) {
    case 9: return 3;
    case 17: return 4;
    case 33: return 5;
    case 65: return 6;
    case 129: return 7;
    default: return 8;
    }
}

// The largest growth of a length under the matrix's upper 3 x 3.
float largestScale(const Math::Matrix4& m)
{
    float largest = 0;
    // Column c is where the matrix carries axis c, so its length is that axis's scale: a rotation
    // combined with scales 1, 2 and 3 gives 3.
    for (int column = 0; column < 3; ++column) {
        const Math::Vector3 axis(m.get(0, column), m.get(1, column), m.get(2, column));
        largest = std::max(largest, axis.length());
    }
    return largest;
}

// The terrain-space point the world matrix carries to `world` (its upper 3 x 3 solved by
// Cramer's rule, in double); false when that part is singular or not finite.
bool terrainPoint(const Math::Matrix4& m, const Math::Vector3& world, Math::Vector3& out)
{
    double a[3][4];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            a[row][column] = m.get(row, column);
        a[row][3] = double(world[row]) - double(m.get(row, 3));
    }
    // Determinant of the three chosen columns of a. Column 3 holds the right-hand side, so passing
    // 3 in place of an index swaps it in for that unknown.
    const auto det = [&a](int c0, int c1, int c2) {
        return a[0][c0] * (a[1][c1] * a[2][c2] - a[1][c2] * a[2][c1]) -
               a[0][c1] * (a[1][c0] * a[2][c2] - a[1][c2] * a[2][c0]) +
               a[0][c2] * (a[1][c0] * a[2][c1] - a[1][c1] * a[2][c0]);
    };
    const double whole = det(0, 1, 2);
    // Written as a negated comparison so that a NaN determinant is refused along with zero.
    if (!(std::fabs(whole) > 0) || !std::isfinite(whole))
        return false;
    out = Math::Vector3(static_cast<float>(det(3, 1, 2) / whole), static_cast<float>(det(0, 3, 2) / whole),
                        static_cast<float>(det(0, 1, 3) / whole));
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Compares axis by axis, not by distance: with a delta of 5, a move of (4, 4, 4) does not count
// although it is about 6.9 units long.
bool movedPast(const Math::Vector3& now, const Math::Vector3& before, float delta)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(now[i] - before[i]) > delta)
            return true;
    return false;
}

} // namespace

Terrain::Terrain()
{
    setDrawable(true);
}

void Terrain::setShader(const Core::Ref<Rend::Shader>& shader)
{
    shader_ = shader;
    takeTransparencyFrom(*this, shader_.get());
}

// Patches, indices and thresholds describe the grid, so they are dropped together with it. The
// height map, patch span and level count are left as they are.
void Terrain::clearGrid()
{
    gridSize_ = 0;
    vertices_.clear();
    patches_.clear();
    indices_.clear();
    lodThresholds_.clear();
    patchCount_ = 0;
}

void Terrain::setHeightMap(const Core::Ref<Img::Image2D>& image)
{
    if (!image)
        return;
    // Kept even when its width is refused below, so write still stores its name; the grid is then
    // empty and draw returns early.
    heightMap_ = image;
    clearGrid();
    selectionDue_ = true;
    const int32_t width = image->getWidth();
    if (width < 2 || width > kMaxGridSize)
        return;

    // The order matters: smoothing needs the grid, patch bounds are taken from the smoothed
    // heights, and buildPatches reads the level count and span set just before it.
    buildGrid(*image);
    smoothGrid();
    // Replaces whatever level count read took from the stream.
    lodLevels_ = std::min(8, levelsForPatchSize(patchSize_));
    patchSpan_ = patchSize_ >= 2 ? patchSize_ - 1 : 0; // below 2: no patches
    buildPatches();
}

void Terrain::buildGrid(const Img::Image2D& image)
{
    gridSize_ = image.getWidth();
    // Centres the grid on the origin: 5 vertices run from -2 to 2, while 4 run from -2 to 1
    // because the halving rounds down.
    const int32_t half = gridSize_ / 2;
    // Divides by the vertex count, not the cell count, so the last texture coordinate stays just
    // below 1: 0.8 for 5 vertices.
    const float step = 1.0f / static_cast<float>(gridSize_);
    vertices_.reserve(static_cast<size_t>(gridSize_) * static_cast<size_t>(gridSize_));
    for (int32_t x = 0; x < gridSize_; ++x) {
        for (int32_t z = 0; z < gridSize_; ++z) {
            MeshVertex vertex;
            // The height is the pixel's lowest 8 bits; higher bits are ignored.
            const float height = static_cast<float>(image.getPixel(x, z) & 0xFFu);
            vertex.position = Math::Vector3(scale_.x * static_cast<float>(x - half), scale_.y * height,
                                            scale_.z * static_cast<float>(z - half));
            vertex.u = static_cast<float>(x) * step;
            vertex.v = static_cast<float>(z) * step;
            vertices_.push_back(vertex);
        }
    }

    // Heights span 0 to 255 steps.
    const float h = static_cast<float>(half);
    const Math::Vector3 lo(-h * scale_.x, 0, -h * scale_.z);
    const Math::Vector3 hi(h * scale_.x, 255 * scale_.y, h * scale_.z);
    // Set before smoothing and still valid after it, because averaging heights between 0 and 255
    // steps cannot leave that range.
    setBoundingSphere(Vis::BoundingSphere(Math::lerp(lo, hi, 0.5f), 0.5f * lo.distance(hi)));
}

// Along the vertex order (running on across a column's end, the vertex itself left out),
// then across columns, each in place.
void Terrain::smoothGrid()
{
    // Working in place means that a vertex averages neighbours already smoothed in this pass with
    // ones still to come. The first and last two vertices keep their heights in the first part,
    // the first and last columns in the second.
    const size_t count = vertices_.size();
    const size_t across = static_cast<size_t>(gridSize_);
    for (int pass = 0; pass < kSmoothingPasses; ++pass)
        for (size_t u = 2; u + 2 < count; ++u)
            vertices_[u].position.y = (vertices_[u - 2].position.y + vertices_[u - 1].position.y +
                                       vertices_[u + 1].position.y + vertices_[u + 2].position.y) / 4;
    for (int pass = 0; pass < kSmoothingPasses; ++pass)
        for (size_t u = across; u + across < count; ++u)
            vertices_[u].position.y = (vertices_[u - across].position.y + vertices_[u + across].position.y) / 2;
}

void Terrain::buildPatches()
{
    patches_.clear();
    lodThresholds_.clear();
    // Whole patches only: 257 vertices at span 8 make 32 per side, but 256 make 31, and the last 7
    // cells each way get no triangles.
    patchCount_ = patchSpan_ >= 1 ? (gridSize_ - 1) / patchSpan_ : 0;
    const size_t count = static_cast<size_t>(patchCount_);
    // Sized once before the loop, because the neighbour links below point into this vector and
    // would dangle if it grew later.
    patches_.resize(count * count);

    for (int32_t i = 0; i < patchCount_; ++i) {
        for (int32_t j = 0; j < patchCount_; ++j) {
            TerrainPatch& patch = patches_[static_cast<size_t>(i) * count + static_cast<size_t>(j)];
            // The far row and column belong to the neighbours.
            Math::Vector3 lo(999999, 999999, 999999), hi(-999999, -999999, -999999);
            for (int32_t x = j * patchSpan_; x < (j + 1) * patchSpan_; ++x) {
                for (int32_t z = i * patchSpan_; z < (i + 1) * patchSpan_; ++z) {
                    const Math::Vector3& p = vertices_[static_cast<size_t>(x) * gridSize_ + static_cast<size_t>(z)].position;
                    for (int c = 0; c < 3; ++c) {
                        lo[c] = std::min(lo[c], p[c]);
                        hi[c] = std::max(hi[c], p[c]);
                    }
                }
            }
            // The radius is 0.6 of the box's diagonal, a fifth more than the half that just
            // encloses the box. A flat 8-cell patch at unit scale has a box 7 units wide, a
            // diagonal of 9.9 and a radius of 5.94.
            patch.bounds = Vis::BoundingSphere(Math::lerp(lo, hi, 0.5f), 0.6f * lo.distance(hi));
            patch.centre = patch.bounds.getCenter();
            // Rows step along z and columns along x, so z neighbours lie a whole row of patches
            // away in the vector and x neighbours one entry away. Null marks the terrain's edge.
            patch.zMinus = i > 0 ? &patch - count : nullptr;
            patch.zPlus = i + 1 < patchCount_ ? &patch + count : nullptr;
            patch.xMinus = j > 0 ? &patch - 1 : nullptr;
            patch.xPlus = j + 1 < patchCount_ ? &patch + 1 : nullptr;
        }
    }

    // Level n starts at (patchSize * k)^2 square units with k = 1, 2, 4, 5, 7, 8, 10, 11.
    const float area = static_cast<float>(int64_t(patchSize_) * patchSize_) * scale_.x * scale_.z;
    for (int32_t n = 0; n < lodLevels_; ++n) {
        // For patchSize 9 at unit scale the area is 81, and the three levels get 81, 324 and 1296,
        // that is distances of 9, 18 and 36.
        const int32_t k = n + n / 2 + 1;
        lodThresholds_.push_back(truncateToInt64(area * static_cast<float>(k * k)));
    }
}

bool Terrain::refresh(const Vis::Frustum& frustum, const Math::Vector3& eye, const Math::Vector3& eyeRotation,
                      const Math::Matrix4& worldFromTerrain)
{
    // The remembered camera starts at 999999 on each axis, so an ordinary first camera counts as
    // moved.
    const bool moved = movedPast(eye, lastCameraPosition_, movementDelta_) ||
                       movedPast(eyeRotation, lastCameraRotation_, rotationDelta_);
    if (!moved && !selectionDue_)
        return false;
    selectLOD(frustum, eye, worldFromTerrain);
    buildIndices();
    if (isLit())
        computeNormals();
    // Remembered only when a selection ran, so many small steps add up until they pass a delta
    // instead of being forgotten one by one.
    lastCameraRotation_ = eyeRotation;
    lastCameraPosition_ = eye;
    selectionDue_ = false;
    ++refreshCount_;
    return true;
}

void Terrain::selectLOD(const Vis::Frustum& frustum, const Math::Vector3& eye, const Math::Matrix4& worldFromTerrain)
{
    // Bounding radii are in terrain units; the largest axis scale carries them into world space
    // for the frustum test.
    const float radiusScale = largestScale(worldFromTerrain);
    const int32_t last = static_cast<int32_t>(lodThresholds_.size()) - 1;
    // The distance is the larger of the world one and the terrain-space one, so a world
    // matrix that shrinks the terrain cannot bring more patches to the finer levels than
    // the unscaled terrain has (frameCost counts on that); a singular one gives the coarsest.
    Math::Vector3 eyeInTerrain;
    const bool invertible = terrainPoint(worldFromTerrain, eye, eyeInTerrain);
    for (TerrainPatch& patch : patches_) {
        const Math::Vector3 centre = worldFromTerrain * patch.bounds.getCenter();
        if (!frustum.containsSphere(centre, patch.bounds.getRadius() * radiusScale)) {
            // The -1 makes buildIndices skip the patch, and it also ranks below the levels of
            // drawn patches, so a hidden neighbour does not cause snapping.
            patch.lod = -1;
            continue;
        }
        const Math::Vector3 toPatch = eye - centre;
        int64_t d2 = truncateToInt64(toPatch.dot(toPatch));
        if (invertible) {
            const Math::Vector3 toLocal = eyeInTerrain - patch.bounds.getCenter();
            d2 = std::max(d2, truncateToInt64(toLocal.dot(toLocal)));
        }
        // Walks down from the coarsest level while the distance falls short of that level's
        // threshold. With 81, 324 and 1296, a squared distance of 400 misses 1296 but reaches 324,
        // giving level 1. Level 0 takes the rest, so its own threshold is not compared.
        int32_t level = last;
        while (invertible && level > 0 && d2 < lodThresholds_[static_cast<size_t>(level)])
            --level;
        patch.lod = std::max(level, 0);
    }
}

namespace {

// False at the terrain's edge, where the link is null.
bool coarser(const TerrainPatch* neighbour, const TerrainPatch& patch)
{
    return neighbour && neighbour->lod > patch.lod;
}

} // namespace

void Terrain::buildIndices()
{
    indices_.clear();
    indices_.reserve(vertices_.size() / 3);
    const uint32_t span = static_cast<uint32_t>(std::max(patchSpan_, 0));
    const uint32_t g = static_cast<uint32_t>(gridSize_);
    for (int32_t i = 0; i < patchCount_; ++i) {
        for (int32_t j = 0; j < patchCount_; ++j) {
            const TerrainPatch& patch = patches_[static_cast<size_t>(i) * patchCount_ + static_cast<size_t>(j)];
            if (patch.lod < 0)
                continue;
            // With a patchSize of 5 the span is 4 but eight levels exist, so the step can reach
            // 128; the loops then run once and vertexIndex clamps the far corners to the span.
            const uint32_t step = 1u << patch.lod;
            // Only border cells beside a coarser neighbour snap; a step past the span clamps.
            const bool snaps = coarser(patch.zMinus, patch) || coarser(patch.zPlus, patch) ||
                               coarser(patch.xMinus, patch) || coarser(patch.xPlus, patch) || step > span;
            // Grid index of the patch's first vertex: the column moves along X, where one step is
            // a whole grid column of g vertices, and the row along Z, where it is one.
            const uint32_t origin = static_cast<uint32_t>(j) * span * g + static_cast<uint32_t>(i) * span;
            for (uint32_t z = 0; z < span; z += step) {
                for (uint32_t x = 0; x < span; x += step) {
                    uint32_t a, b, c, d;
                    // Other cells lie away from the border and inside the span, so plain index
                    // arithmetic gives the same corners without the neighbour checks.
                    if (snaps && (x == 0 || z == 0 || x + step >= span || z + step >= span)) {
                        a = vertexIndex(i, j, patch, x, z);
                        b = vertexIndex(i, j, patch, x + step, z);
                        c = vertexIndex(i, j, patch, x + step, z + step);
                        d = vertexIndex(i, j, patch, x, z + step);
                    } else {
                        a = origin + x * g + z;
                        b = a + step * g;
                        c = b + step;
                        d = a + step;
                    }
                    // Both triangles share the diagonal from a to c and wind the same way, so with
                    // positive scales computeNormals gets face normals towards +y from each.
                    indices_.push_back(a);
                    indices_.push_back(d);
                    indices_.push_back(c);
                    indices_.push_back(c);
                    indices_.push_back(b);
                    indices_.push_back(a);
                }
            }
        }
    }
}

uint32_t Terrain::vertexIndex(int32_t row, int32_t column, const TerrainPatch& patch, uint32_t x, uint32_t z) const
{
    const uint32_t span = static_cast<uint32_t>(patchSpan_);
    // Along a z border, x falls onto a coarser neighbour's stride; along an x border, z.
    const TerrainPatch* zSide = z == 0 ? patch.zMinus : z == span ? patch.zPlus : nullptr;
    // With a level 2 neighbour, offsets 1, 2 and 3 fall to 0 and 5 falls to 4, leaving the edge
    // from 0 to 4 that the neighbour draws. Triangles that collapse this way have no area.
    if (zSide && zSide->lod > patch.lod)
        x -= x % (1u << zSide->lod);
    const TerrainPatch* xSide = x == 0 ? patch.xMinus : x == span ? patch.xPlus : nullptr;
    if (xSide && xSide->lod > patch.lod)
        z -= z % (1u << xSide->lod);
    // Clamped only after the border tests, so an offset past the span matches no neighbour on that
    // side.
    z = std::min(z, span);
    x = std::min(x, span);
    const uint32_t gridX = static_cast<uint32_t>(column) * span + x;
    const uint32_t gridZ = static_cast<uint32_t>(row) * span + z;
    return gridX * static_cast<uint32_t>(gridSize_) + gridZ;
}

void Terrain::computeNormals()
{
    for (MeshVertex& vertex : vertices_)
        vertex.normal = Math::Vector3();
    for (size_t k = 0; k + 2 < indices_.size(); k += 3) {
        MeshVertex& v0 = vertices_[indices_[k]];
        MeshVertex& v1 = vertices_[indices_[k + 1]];
        MeshVertex& v2 = vertices_[indices_[k + 2]];
        // Left unnormalized: its length is twice the triangle's area, so larger triangles weigh
        // more in the shared vertex normals, and collapsed ones add nothing.
        const Math::Vector3 face = (v1.position - v0.position).cross(v2.position - v0.position);
        v0.normal += face;
        v1.normal += face;
        v2.normal += face;
    }
    for (MeshVertex& vertex : vertices_)
        vertex.normal.normalize();
}

Core::FrameCost Terrain::frameCost() const
{
    if (vertices_.empty() || !shader_ || gridSize_ < 2)
        return {};
    const double cells = double(gridSize_ - 1) * double(gridSize_ - 1);
    Core::FrameCost cost;
    cost.triangles = std::min(2 * cells, mostTrianglesSelected());
    cost.draws = 1;
    // The whole grid is counted, not just the visible part, because the normal pass visits each
    // vertex.
    cost.vertices = double(vertices_.size());
    cost.updates = double(patches_.size());
    cost.bytes = double(vertices_.size()) * sizeof(MeshVertex) + 6 * cells * sizeof(uint32_t) +
                 double(patches_.size()) * sizeof(TerrainPatch);
    return cost;
}

double Terrain::mostTrianglesSelected() const
{
    const double total = double(patches_.size());
    if (total == 0 || lodThresholds_.empty())
        return 0;
    const double span = patchSpan_;
    const auto trianglesAt = [span](size_t level) {
        // Rounds up like the index loops, which start a last cell even when the stride does not
        // divide the span. Span 8 gives 128, 32 and 8 triangles at levels 0, 1 and 2.
        const double cells = std::ceil(span / std::ldexp(1.0, int(level)));
        return 2 * cells * cells;
    };
    // Patch centres lie on a lattice of a x b in the terrain's plane; the cells of the
    // lattice points within r of the eye lie within r + half a cell's diagonal of it.
    const double a = span * std::fabs(double(scale_.x)), b = span * std::fabs(double(scale_.z));
    const double halfDiagonal = 0.5 * std::sqrt(a * a + b * b);
    const auto within = [&](int64_t thresholdSquared) {
        // A flattened or non-finite lattice has no usable cell area, so the bound falls back to
        // all patches.
        if (!(a * b > 0) || !std::isfinite(a * b))
            return total;
        const double r = std::sqrt(std::max(0.0, double(thresholdSquared) + 1)) + halfDiagonal; // + 1: truncated distances
        // The disc's area over one lattice cell's area limits how many centres fit, whatever the
        // eye's position.
        return std::min(total, 3.14159265358979 * r * r / (a * b));
    };
    // Every patch at the coarsest level, plus, for each finer level L, what a patch there
    // adds over level L + 1, for the patches that can be nearer than level L + 1's threshold.
    const size_t last = lodThresholds_.size() - 1;
    double triangles = total * trianglesAt(last);
    // The surcharges add up for near patches: at span 8, one at level 0 lies within both distances
    // and is counted as 8 + 24 + 96 = 128 triangles, its full cost.
    for (size_t level = 0; level < last; ++level)
        triangles += (trianglesAt(level) - trianglesAt(level + 1)) * std::floor(within(lodThresholds_[level + 1]));
    return triangles;
}

Core::FrameCost Terrain::rebuildCost() const
{
    if (!heightMap_ || gridSize_ < 2)
        return {};
    const double cells = double(gridSize_ - 1) * double(gridSize_ - 1);
    Core::FrameCost cost;
    cost.vertices = double(gridSize_) * double(gridSize_);
    cost.updates = cells; // patches
    // The patches beyond those held now, at the smallest patch size.
    cost.bytes = std::max(0.0, cells - double(patches_.size())) * sizeof(TerrainPatch);
    return cost;
}

void Terrain::draw(Rend::Renderer* renderer)
{
    if (!renderer || vertices_.empty() || !shader_)
        return;
    const Camera* camera = renderer->getCamera();
    if (!camera)
        return;
    refresh(renderer->getFrustum(), camera->getWorldPosition(), camera->getWorldRotation(), getWorldMatrix());
    // The list is empty when no patch is in view, and the renderer is then not called.
    if (!indices_.empty())
        renderer->drawTerrain(*this);
}

// The fields are read in the order write puts them out. The height map comes last because building
// the grid uses the patch size and scale read before it.
void Terrain::read(std::istream& in)
{
    Node::read(in);
    patchSize_ = Core::readI32(in);
    lodLevels_ = Core::readI32(in);
    scale_ = readVector3(in);
    const std::string shaderName = Core::readString(in);
    const std::string imageName = Core::readString(in);
    checkStream(in, "terrain '" + getName() + "'");
    // An empty name means none (the libraries would match it against empty aliases).
    setShader(shaderName.empty() ? nullptr : Rend::ShaderLibrary::instance().findShader(shaderName));
    if (!imageName.empty()) {
        const Core::Ref<Img::Image> image = Img::ImageLibrary::instance().findImage(imageName);
        // An image of another kind casts to null, which setHeightMap ignores, so the terrain keeps
        // the grid it had.
        setHeightMap(Core::Ref<Img::Image2D>(dynamic_cast<Img::Image2D*>(image.get())));
    }
}

void Terrain::write(std::ostream& out)
{
    Node::write(out);
    Core::writeI32(out, patchSize_);
    Core::writeI32(out, lodLevels_);
    writeVector3(out, scale_);
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
    Core::writeString(out, heightMap_ ? heightMap_->getName() : std::string());
}

} // namespace SG
