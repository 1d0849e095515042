// Core::FrameBudget: what one frame may cost at most, whatever a show holds. A show whose
// worst frame would cost more fails to load, with a message naming what is over and by
// how much. The budget sits far above what a show uses: it bounds a hostile file, so
// that any frame it can make is drawn within seconds on a software rasteriser.
#pragma once

#include "Core/budget/FrameCost.h"
#include "Core/budget/MemoryBudget.h"

#include <string>

namespace Core {

class FrameBudget {
public:
    // One frame at each of these three, on llvmpipe on one thread, takes well under a
    // second (benchmarks/SG/bench_frame_budget); the sample show uses under a tenth. A
    // triangle drawn in a batch costs about 0.3 us there (a terrain, a lit pass); a copy
    // drawn in its own frame costs far more, but those copies are bounded by the draws.
    static constexpr double kTriangles = 3e6;
    static constexpr double kDraws = 1.5e5;
    static constexpr double kVertices = 4e6;
    static constexpr double kUpdates = 64e6;
    // Memory a frame's objects hold (a scene's rebuilt geometry, a track's grids and plans):
    // the one total of the show's memory account (Core::MemoryBudget), so that what the
    // account holds and what a frame holds are bounded by the same figure.
    static constexpr double kBytes = MemoryBudget::kBytes;
    // Screen area covered by a frame's draws, in views: blending and texturing on the
    // software rasteriser cost per pixel, whatever the triangle count.
    static constexpr double kFill = 256;

    // The budgets in force are the constants above times this factor (1 by default). The fuzz
    // targets run at a tenth, so that an input at the budget stays far inside their timeout.
    static double scale();
    static void setScale(double factor);
    static double triangles() { return kTriangles * scale(); }
    static double draws() { return kDraws * scale(); }
    static double vertices() { return kVertices * scale(); }
    static double updates() { return kUpdates * scale(); }
    static double bytes() { return kBytes * scale(); }
    static double fill() { return kFill * scale(); }

    // Throws std::runtime_error when `cost` passes any part of the budget, e.g.
    // "scene \"city\": a frame would draw 5000000 triangles, over the budget of 4000000".
    // `what` names the scene, track or node the cost is of.
    static void check(const FrameCost& cost, const std::string& what);
};

} // namespace Core
