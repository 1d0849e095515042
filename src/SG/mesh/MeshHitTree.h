// MeshHitTree: a bounding-volume hierarchy over a mesh's faces for the segment hit test, so
// that a segment is tested only against the faces it can reach. It does not decide a hit:
// the mesh's own face test does, on the faces the tree lets through, and the tree returns
// the lowest-index face that passes, the answer of trying every face in order.
//
// A face's hit test reads nothing but its plane and its three edge planes, so a face's box
// is made from them, not from the vertices: the region where the test can pass, widened
// by what float rounding may add to it. Rounding grows with the size of the segment's
// coordinates, so each box carries a growth factor that the query scales by its own size.
// A face that can never pass (a zero normal, no edge planes) gets an empty box; one whose
// region has no bounds that can be trusted (planes that do not close a triangle, values
// not finite or too large) gets an unbounded one and is always tested.
//
// Built once for a face count (allocates), refitted in place when the planes change (no
// allocation); queries allocate nothing.
#pragma once

#include "Math/Vector3.h"
#include "SG/mesh/MeshEdgePlanes.h"
#include "SG/mesh/MeshFace.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace SG {

class MeshHitTree {
public:
    // Whether the tree was made for these planes: the same counts and the same change count.
    bool matches(uint64_t planesVersion, size_t faceCount, size_t edgePlaneCount) const
    {
        return built_ && version_ == planesVersion && faces_ == faceCount && edgePlanes_ == edgePlaneCount;
    }
    // Refits when only the plane values changed, rebuilds when the counts did.
    void update(uint64_t planesVersion, const std::vector<MeshFace>& faces,
                const std::vector<MeshEdgePlanes>& edgePlanes);

    // False when the segment's reach cannot be bounded (coordinates of 1e18 or more): the
    // caller tries every face. Otherwise calls hits(face) on the faces near the segment and
    // sets `first` to the lowest one for which it returns true, or UINT32_MAX.
    template <class Hits>
    bool firstHit(const Math::Vector3& start, const Math::Vector3& end, Hits hits, uint32_t& first) const;

    size_t nodeCount() const { return nodes_.size(); }

private:
    struct Node {
        float lo[3], hi[3];   // the faces' boxes; unbounded faces make them infinite
        float growth;         // the largest of the faces' rounding growth factors
        uint32_t firstFace;   // the lowest face index below
        uint32_t start;       // leaf: first entry in order_; inner: index of the right child
        uint32_t count;       // leaf: faces in order_ from start; inner: 0 (left child follows)
    };
    struct FaceBox {
        float lo[3], hi[3];
        float growth;
    };

    static constexpr uint32_t kLeafFaces = 4;
    static constexpr int kMaxDepth = 64; // splits halve the faces: depth stays below 33

    static FaceBox faceBox(const std::vector<MeshFace>& faces, const std::vector<MeshEdgePlanes>& edgePlanes,
                           uint32_t face);
    uint32_t build(std::vector<FaceBox>& boxes, uint32_t begin, uint32_t end, int depth);
    void refit(const std::vector<MeshFace>& faces, const std::vector<MeshEdgePlanes>& edgePlanes);
    bool reaches(const Node& node, const float segLo[3], const float segHi[3], float scaled, float fixed) const;

    std::vector<Node> nodes_;     // depth first: an inner node's left child follows it
    std::vector<uint32_t> order_; // face indices, ascending within each leaf
    bool built_ = false;
    uint64_t version_ = 0;
    size_t faces_ = 0, edgePlanes_ = 0;
};

template <class Hits>
bool MeshHitTree::firstHit(const Math::Vector3& start, const Math::Vector3& end, Hits hits, uint32_t& first) const
{
    const float segLo[3] = {std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)};
    const float segHi[3] = {std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)};
    const float size = std::max(std::max(std::max(-segLo[0], segHi[0]), std::max(-segLo[1], segHi[1])),
                                std::max(-segLo[2], segHi[2]));
    if (!(size < 1e18f))
        return false;
    // A box is widened by its growth factor times `scaled`, plus `fixed`: the face test's
    // rounding at this size, where its crossing point may stray from the segment, and the
    // rounding of the widening itself (see MeshHitTree.cpp).
    const float scaled = size * 0x1p-19f;
    const float fixed = size * 0x1p-20f + 1e-37f;
    first = UINT32_MAX;
    if (nodes_.empty())
        return true;
    const Node* const nodes = nodes_.data();
    const uint32_t* const order = order_.data();
    if (!reaches(nodes[0], segLo, segHi, scaled, fixed))
        return true;
    uint32_t stack[kMaxDepth]; // nodes that the segment reaches
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const uint32_t index = stack[--top];
        const Node& node = nodes[index];
        if (node.firstFace >= first)
            continue;
        if (node.count > 0) {
            for (const uint32_t *face = order + node.start, *last = face + node.count; face != last && *face < first;
                 ++face)
                if (hits(*face)) {
                    first = *face;
                    break;
                }
            continue;
        }
        // The child holding the lower faces is taken first: a hit there prunes the other.
        uint32_t left = index + 1, right = node.start;
        if (nodes[right].firstFace < nodes[left].firstFace)
            std::swap(left, right);
        if (reaches(nodes[right], segLo, segHi, scaled, fixed))
            stack[top++] = right;
        if (reaches(nodes[left], segLo, segHi, scaled, fixed))
            stack[top++] = left;
    }
    return true;
}

inline bool MeshHitTree::reaches(const Node& node, const float segLo[3], const float segHi[3], float scaled,
                                 float fixed) const
{
    const float margin = node.growth * scaled + fixed;
    return node.lo[0] <= segHi[0] + margin && node.hi[0] >= segLo[0] - margin && node.lo[1] <= segHi[1] + margin &&
           node.hi[1] >= segLo[1] - margin && node.lo[2] <= segHi[2] + margin && node.hi[2] >= segLo[2] - margin;
}

} // namespace SG
