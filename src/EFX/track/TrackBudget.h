// TrackBudget: the most work one frame of an effects track can ask for, counted when the
// track loads, and its check against the frame budget. A node runs only while the time lies
// in its own interval and in every ancestor's (the root runs at any time), so the worst
// frame is found by a sweep over the clipped intervals' starts and ends: at each instant
// the costs of the nodes active then add up; a node's cost includes one evaluation of each
// of its parameters. Draws nothing and needs no GL.
#pragma once

#include "Core/budget/FrameCost.h"
#include "EFX/track/Node.h"

namespace EFX {

class TrackBudget {
public:
    // Each part of the result is the largest sum of that part over any one instant (the
    // parts may peak at different instants). Intervals are closed: two nodes of which one
    // ends where the other starts are active together at that instant.
    static Core::FrameCost worstFrame(const Node& root);

    // Throws std::runtime_error when the worst frame passes the budget, naming the track:
    // "track \"show\": a frame would draw 4000001 triangles, over the budget of 4000000".
    static void check(const Node& root);

    // Inits the tree in initTree's order (each node, then its children), adding up the
    // memory each node holds once initialised: every effect holds its own from init on,
    // whether it plays then or not. Throws as soon as the sum passes the memory budget,
    // so no more than one effect's memory is taken past it. Iterative.
    static void initWithinMemory(Node& root);
};

} // namespace EFX
