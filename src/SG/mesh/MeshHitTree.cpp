#include "SG/mesh/MeshHitTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SG {

// Why the boxes hold every hit (u = 2^-24, the float rounding unit). Let S be the largest
// coordinate of the segment's ends. The face test computes a = plane(start) > 0,
// b = plane(end) <= 0, the crossing x = start + (end - start)·(a / (a - b)), and asks the
// edge planes for >= 0 at x. Each plane value is a sum of three products and a constant,
// off by at most 4.1u·(|normal|₁·|p|∞ + |d|). Working the rounding of a, b, the division and
// the crossing through gives: x lies within 5.1u·S of a point of the segment, the face
// plane's value at x is within 12.3u·(|n|₁·S + |d|) of 0, and each edge plane's value at x
// is above -4.2u·(|m|₁·S + |e|). So x lies in the face's triangle with each of the four
// planes moved out by at most 2^-19·(|normal|₁·S + |constant|) (32u, room to spare).
//
// When the three edge planes close a triangle on the face plane (their normals, seen along
// the face normal, turn the same way at each corner), every slice of that region parallel
// to the face plane is the triangle whose corners are where two edge planes meet it, and a
// corner moves with the planes through the inverse of the 3x3 system of the face plane and
// its two edge planes: by at most Σ|inverse(i, k)|·(shift of plane k) along axis i. The
// constants' share of the shifts is fixed and goes into the face's box; the normals' share
// is S times the growth factor, which the query applies. The corners and the inverse are
// worked out in double, whose rounding the 32u margin dwarfs; a denormal's rounding is
// covered by a fixed 1e-37 on the plane values.
//
// Nothing in the face test overflows while S stays below 1e18, the normals' components
// below 1e9 and the constants below 1e27; the query refuses larger segments, and faces
// with larger values get unbounded boxes.

namespace {

constexpr double kRoundingShift = 0x1p-19; // 32u: how far rounding moves a plane, per unit of its scale
constexpr double kDenormalShift = 1e-37;

struct PlaneRow {
    double normal[3];
    double constant;
    double normalSum; // |normal|₁
};

PlaneRow rowOf(const Math::Plane& plane)
{
    PlaneRow row{{plane.a, plane.b, plane.c}, plane.d, 0};
    row.normalSum = std::fabs(row.normal[0]) + std::fabs(row.normal[1]) + std::fabs(row.normal[2]);
    return row;
}

bool tame(const PlaneRow& row)
{
    for (double v : row.normal)
        if (!(std::fabs(v) < 1e9))
            return false;
    return std::fabs(row.constant) < 1e27;
}

double length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The determinant of the rows a, b, c: a · (b × c).
double determinant(const double a[3], const double b[3], const double c[3])
{
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

float roundDown(double v)
{
    const float f = static_cast<float>(v);
    return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float roundUp(double v)
{
    const float f = static_cast<float>(v);
    return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

} // namespace

MeshHitTree::FaceBox MeshHitTree::faceBox(const std::vector<MeshFace>& faces,
                                          const std::vector<MeshEdgePlanes>& edgePlanes, uint32_t face)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const FaceBox never{{inf, inf, inf}, {-inf, -inf, -inf}, 0};
    const FaceBox always{{-inf, -inf, -inf}, {inf, inf, inf}, 0};
    if (face >= edgePlanes.size())
        return never; // the face test refuses it
    const Math::Plane& plane = faces[face].plane;
    if (plane.a == 0 && plane.b == 0 && plane.c == 0)
        return never; // both ends get the value d: never > 0 and <= 0 at once

    PlaneRow rows[4] = {rowOf(plane)};
    for (int k = 0; k < 3; ++k)
        rows[k + 1] = rowOf(edgePlanes[face].planes[k]);
    for (const PlaneRow& row : rows)
        if (!tame(row))
            return always;

    FaceBox box{{inf, inf, inf}, {-inf, -inf, -inf}, 0};
    double growth = 0;
    double turn = 0; // the sign of the corners' determinants: all alike, or no triangle
    for (int corner = 0; corner < 3; ++corner) {
        const PlaneRow* system[3] = {&rows[0], &rows[1 + corner], &rows[1 + (corner + 1) % 3]};
        const double* n = system[0]->normal;
        const double* p = system[1]->normal;
        const double* q = system[2]->normal;
        const double det = determinant(n, p, q);
        const double scale = length(n) * length(p) * length(q);
        // Nearly parallel planes: the corner is too far, or too unsure, to bound.
        if (!(scale > 0 && std::fabs(det) >= 1e-9 * scale) || det * turn < 0)
            return always;
        turn = det;
        // The inverse's columns: (p × q, q × n, n × p) / det.
        const double inverse[3][3] = {
            {(p[1] * q[2] - p[2] * q[1]) / det, (q[1] * n[2] - q[2] * n[1]) / det, (n[1] * p[2] - n[2] * p[1]) / det},
            {(p[2] * q[0] - p[0] * q[2]) / det, (q[2] * n[0] - q[0] * n[2]) / det, (n[2] * p[0] - n[0] * p[2]) / det},
            {(p[0] * q[1] - p[1] * q[0]) / det, (q[0] * n[1] - q[1] * n[0]) / det, (n[0] * p[1] - n[1] * p[0]) / det}};
        for (int axis = 0; axis < 3; ++axis) {
            double point = 0, fixedShift = 0, sizeShift = 0;
            for (int k = 0; k < 3; ++k) {
                const double weight = std::fabs(inverse[axis][k]);
                point -= inverse[axis][k] * system[k]->constant;
                fixedShift += weight * (kRoundingShift * std::fabs(system[k]->constant) + kDenormalShift);
                sizeShift += weight * system[k]->normalSum;
            }
            if (!(std::fabs(point) + fixedShift < 1e38))
                return always; // beyond floats (or NaN): no box to store
            box.lo[axis] = std::min(box.lo[axis], roundDown(point - fixedShift));
            box.hi[axis] = std::max(box.hi[axis], roundUp(point + fixedShift));
            growth = std::max(growth, sizeShift);
        }
    }
    if (!(growth < 1e30))
        return always;
    box.growth = roundUp(growth);
    return box;
}

void MeshHitTree::update(uint64_t planesVersion, const std::vector<MeshFace>& faces,
                         const std::vector<MeshEdgePlanes>& edgePlanes)
{
    if (built_ && faces_ == faces.size() && edgePlanes_ == edgePlanes.size()) {
        refit(faces, edgePlanes);
    } else {
        nodes_.clear();
        order_.resize(faces.size());
        for (uint32_t i = 0; i < order_.size(); ++i)
            order_[i] = i;
        std::vector<FaceBox> boxes(faces.size());
        for (uint32_t i = 0; i < boxes.size(); ++i)
            boxes[i] = faceBox(faces, edgePlanes, i);
        nodes_.reserve(faces.size() + 1); // leaves hold two faces or more
        if (!faces.empty())
            build(boxes, 0, uint32_t(faces.size()), 0);
    }
    built_ = true;
    version_ = planesVersion;
    faces_ = faces.size();
    edgePlanes_ = edgePlanes.size();
}

uint32_t MeshHitTree::build(std::vector<FaceBox>& boxes, uint32_t begin, uint32_t end, int depth)
{
    const uint32_t index = uint32_t(nodes_.size());
    nodes_.push_back(Node{});
    if (end - begin <= kLeafFaces || depth + 1 >= kMaxDepth / 2) {
        std::sort(order_.begin() + begin, order_.begin() + end);
        Node& leaf = nodes_[index];
        leaf.start = begin;
        leaf.count = end - begin;
        leaf.firstFace = order_[begin];
        for (int axis = 0; axis < 3; ++axis) {
            leaf.lo[axis] = std::numeric_limits<float>::infinity();
            leaf.hi[axis] = -std::numeric_limits<float>::infinity();
        }
        leaf.growth = 0;
        for (uint32_t i = begin; i < end; ++i) {
            const FaceBox& box = boxes[order_[i]];
            for (int axis = 0; axis < 3; ++axis) {
                leaf.lo[axis] = std::min(leaf.lo[axis], box.lo[axis]);
                leaf.hi[axis] = std::max(leaf.hi[axis], box.hi[axis]);
            }
            leaf.growth = std::max(leaf.growth, box.growth);
        }
        return index;
    }
    // Split at the median of the box centres along the axis where they spread most; an
    // unbounded or empty box counts as centred at the origin.
    const auto centre = [&boxes](uint32_t face, int axis) {
        const float c = 0.5f * boxes[face].lo[axis] + 0.5f * boxes[face].hi[axis];
        return std::isfinite(c) ? c : 0.0f;
    };
    float spread[3];
    for (int axis = 0; axis < 3; ++axis) {
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        for (uint32_t i = begin; i < end; ++i) {
            lo = std::min(lo, centre(order_[i], axis));
            hi = std::max(hi, centre(order_[i], axis));
        }
        spread[axis] = hi - lo;
    }
    const int axis = int(std::max_element(spread, spread + 3) - spread);
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](uint32_t a, uint32_t b) { return centre(a, axis) < centre(b, axis); });
    build(boxes, begin, middle, depth + 1);
    const uint32_t right = build(boxes, middle, end, depth + 1);
    Node& inner = nodes_[index];
    const Node &l = nodes_[index + 1], &r = nodes_[right];
    inner.start = right;
    inner.count = 0;
    inner.firstFace = std::min(l.firstFace, r.firstFace);
    for (int a = 0; a < 3; ++a) {
        inner.lo[a] = std::min(l.lo[a], r.lo[a]);
        inner.hi[a] = std::max(l.hi[a], r.hi[a]);
    }
    inner.growth = std::max(l.growth, r.growth);
    return index;
}

void MeshHitTree::refit(const std::vector<MeshFace>& faces, const std::vector<MeshEdgePlanes>& edgePlanes)
{
    // Children follow their parent, so walking backwards meets them first.
    for (size_t n = nodes_.size(); n-- > 0;) {
        Node& node = nodes_[n];
        float lo[3], hi[3], growth = 0;
        if (node.count > 0) {
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::numeric_limits<float>::infinity();
                hi[axis] = -lo[axis];
            }
            for (uint32_t i = node.start; i < node.start + node.count; ++i) {
                const FaceBox box = faceBox(faces, edgePlanes, order_[i]);
                for (int axis = 0; axis < 3; ++axis) {
                    lo[axis] = std::min(lo[axis], box.lo[axis]);
                    hi[axis] = std::max(hi[axis], box.hi[axis]);
                }
                growth = std::max(growth, box.growth);
            }
        } else {
            const Node &l = nodes_[n + 1], &r = nodes_[node.start];
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::min(l.lo[axis], r.lo[axis]);
                hi[axis] = std::max(l.hi[axis], r.hi[axis]);
            }
            growth = std::max(l.growth, r.growth);
        }
        std::copy(lo, lo + 3, node.lo);
        std::copy(hi, hi + 3, node.hi);
        node.growth = growth;
    }
}

} // namespace SG
