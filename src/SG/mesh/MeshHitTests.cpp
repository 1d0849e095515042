// Mesh: segment, ray and moving-sphere tests against the faces.
#include "SG/mesh/Mesh.h"

#include <algorithm>
#include <cmath>

namespace SG {

namespace {

bool finite(const Math::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Whether the segment start -> end crosses the face's plane, shifted `offset` along its
// normal, from the front; `crossing` receives the point where it does.
bool Mesh::faceHitBySegment(uint32_t face, const Math::Vector3& start, const Math::Vector3& end, float offset,
                            Math::Vector3& crossing) const
{
    if (face >= faces.size() || face >= edgePlanes.size())
        return false;
    const Math::Plane& plane = faces[face].plane;
    const float a = plane.distance(start) - offset;
    if (!(a > 0))
        return false;
    const float b = plane.distance(end) - offset;
    if (!(b <= 0))
        return false;
    crossing = start + (end - start) * (a / (a - b));
    return true;
}

bool Mesh::segmentHitsFace(uint32_t face, const Math::Vector3& start, const Math::Vector3& end,
                           Math::Vector3& hit) const
{
    Math::Vector3 crossing;
    if (!faceHitBySegment(face, start, end, 0, crossing) || !edgePlanes[face].contains(crossing))
        return false;
    hit = crossing;
    return true;
}

bool Mesh::intersectSegment(const Math::Vector3& start, const Math::Vector3& end, Math::Vector3& hit,
                            uint32_t* faceIndex, size_t* faceTests) const
{
    // A segment with an infinite or NaN end crosses nowhere: a plane value or the crossing
    // point comes out NaN, and every comparison with NaN fails.
    if (!finite(start) || !finite(end))
        return false;
    Math::Vector3 crossing;
    uint32_t first = UINT32_MAX;
    const auto hits = [&](uint32_t face) {
        if (faceTests) {
            if (*faceTests == 0)
                return false;
            --*faceTests;
        }
        return segmentHitsFace(face, start, end, crossing);
    };
    bool walked = false;
    if (faces.size() > kPlainHitFaces) {
        if (!hitTree.matches(planesVersion, faces.size(), edgePlanes.size()))
            hitTree.update(planesVersion, faces, edgePlanes);
        walked = hitTree.firstHit(start, end, hits, first);
    }
    if (!walked) {
        for (uint32_t i = 0; i < faces.size() && first == UINT32_MAX; ++i)
            if (hits(i))
                first = i;
    }
    if (first == UINT32_MAX)
        return false;
    hit = crossing;
    if (faceIndex)
        *faceIndex = first;
    return true;
}

bool Mesh::intersectRay(const Math::Vector3& origin, const Math::Vector3& direction, Math::Vector3& hit,
                        uint32_t* faceIndex) const
{
    const size_t count = std::min(faces.size(), edgePlanes.size());
    for (uint32_t i = 0; i < count; ++i) {
        const Math::Plane& plane = faces[i].plane;
        const float facing = plane.getNormal().dot(direction);
        if (!(facing < 0))
            continue; // parallel, or travelling with the normal
        const float t = -plane.distance(origin) / facing;
        if (!(t >= 0))
            continue; // the plane lies behind the origin
        const Math::Vector3 point = origin + direction * t;
        if (edgePlanes[i].contains(point)) {
            hit = point;
            if (faceIndex)
                *faceIndex = i;
            return true;
        }
    }
    return false;
}

bool Mesh::intersectSphere(const Math::Vector3& start, float radius, const Math::Vector3& end, Math::Vector3& hit,
                           uint32_t* faceIndex) const
{
    // The sphere's centre crosses the plane pushed out by the radius where its surface
    // touches the face plane; the contact point lies one radius behind the centre.
    for (uint32_t i = 0; i < faces.size(); ++i) {
        Math::Vector3 centre;
        if (!faceHitBySegment(i, start, end, radius, centre))
            continue;
        const Math::Vector3 contact = centre - faces[i].plane.getNormal() * radius;
        if (edgePlanes[i].contains(contact)) {
            hit = contact;
            if (faceIndex)
                *faceIndex = i;
            return true;
        }
    }
    return false;
}

} // namespace SG
