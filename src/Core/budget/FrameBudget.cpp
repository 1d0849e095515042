#include "Core/budget/FrameBudget.h"

#include <cstdio>
#include <stdexcept>

namespace Core {

namespace {

// "<what>: a frame would <verb> <value> <noun>, over the budget of <limit>".
void checkOne(double value, double limit, const char* verb, const char* noun, const std::string& what)
{
    if (!(value <= limit)) {
        char figures[160];
        std::snprintf(figures, sizeof figures, "%s %.0f %s, over the budget of %.0f", verb, value, noun,
                      limit);
        throw std::runtime_error(what + ": a frame would " + figures);
    }
}

} // namespace

void FrameBudget::check(const FrameCost& cost, const std::string& what)
{
    checkOne(cost.triangles, kTriangles, "draw", "triangles", what);
    checkOne(cost.draws, kDraws, "make", "draw calls", what);
    checkOne(cost.vertices, kVertices, "rebuild", "vertices", what);
    checkOne(cost.updates, kUpdates, "make", "element updates", what);
    checkOne(cost.bytes, kBytes, "hold", "bytes", what);
}

} // namespace Core
