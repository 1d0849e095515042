// Core::FrameCost: the work one frame of a show can ask for, counted when the show loads
// from what its files hold (mesh sizes, counts, list lengths), before any frame is drawn.
// A scene sums its nodes' costs; a track sums the costs of the effects that can be active
// at one time. Doubles, so a hostile file's products (count × count × count) cannot wrap.
#pragma once

namespace Core {

struct FrameCost {
    double triangles = 0; // triangles (quads count two) sent to the driver
    double draws = 0;     // draw calls and immediate-mode batches
    double vertices = 0;  // vertices rebuilt or deformed on the CPU, normals included
    double updates = 0;   // element updates: particle × operator, solver steps, hit tests
    double bytes = 0;     // memory the frame's rebuilt geometry and render targets hold
    double fill = 0;      // screen area the frame's draws cover, in views (1 = the whole view)

    FrameCost& operator+=(const FrameCost& other)
    {
        triangles += other.triangles;
        draws += other.draws;
        vertices += other.vertices;
        updates += other.updates;
        bytes += other.bytes;
        fill += other.fill;
        return *this;
    }
    friend FrameCost operator+(FrameCost a, const FrameCost& b) { return a += b; }
    // The same work done `times` times (clones, array cells, effects sharing a scene).
    friend FrameCost operator*(FrameCost a, double times)
    {
        a.triangles *= times;
        a.draws *= times;
        a.vertices *= times;
        a.updates *= times;
        a.bytes *= times;
        a.fill *= times;
        return a;
    }
};

} // namespace Core
