// LwoGeometry: the little vector arithmetic the post-processing of a layer needs, on the
// layer's flat float arrays. The reader's internal helper.
#pragma once

#include "SG/mesh/lwo/LwoRecords.h"

#include <cmath>

struct lwoVec {
    float x = 0, y = 0, z = 0;

    lwoVec operator+(const lwoVec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    lwoVec operator-(const lwoVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    lwoVec operator*(float s) const { return {x * s, y * s, z * s}; }
    float dot(const lwoVec& o) const { return x * o.x + y * o.y + z * o.z; }
    lwoVec cross(const lwoVec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    lwoVec normalised() const
    {
        const float l = length();
        return l != 0 ? *this * (1 / l) : *this;
    }
};

inline lwoVec lwoPointAt(const lwoLayer& layer, uint32_t point)
{
    const float* p = &layer.points.positions[size_t(point) * 3];
    return {p[0], p[1], p[2]};
}

// Newell's normal of a polygon: twice its area as length, facing the side it turns around.
inline lwoVec lwoNewellNormal(const lwoLayer& layer, const lwoPolygon& polygon)
{
    lwoVec n;
    const uint32_t* corners = layer.corners(polygon);
    lwoVec current = lwoPointAt(layer, corners[polygon.count - 1]);
    for (uint16_t i = 0; i < polygon.count; ++i) {
        const lwoVec next = lwoPointAt(layer, corners[i]);
        n.x += (current.y - next.y) * (current.z + next.z);
        n.y += (current.z - next.z) * (current.x + next.x);
        n.z += (current.x - next.x) * (current.y + next.y);
        current = next;
    }
    return n;
}
