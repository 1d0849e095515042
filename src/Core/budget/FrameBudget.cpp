/*
 * Compares each part of a frame's cost with its limit, a constant times one process-wide scale,
 * and throws at the first part that passes it.
 */
#include "Core/budget/FrameBudget.h"

#include <cstdio>
#include <stdexcept>

namespace Core {

namespace {

// "<what>: a frame would <verb> <value> <noun>, over the budget of <limit>".
void checkOne(double value, double limit, const char* verb, const char* noun, const std::string& what)
{
    // Negated so that NaN, which fails every such comparison, is refused too; a value equal to the
    // limit passes.
    if (!(value <= limit)) {
        char figures[160];
        std::snprintf(figures, sizeof figures, "%s %.0f %s, over the budget of %.0f", verb, value, noun,
                      limit);
        throw std::runtime_error(what + ": a frame would " + figures);
    }
}

// At 0.1 the triangle limit falls from 3,000,000 to 300,000. MemoryBudget multiplies its own limit
// by this as well.
double gScale = 1;

} // namespace

double FrameBudget::scale()
{
    return gScale;
}

void FrameBudget::setScale(double factor)
{
    gScale = factor;
}

void FrameBudget::check(const FrameCost& cost, const std::string& what)
{
    // The order decides the message: a cost over in both triangles and bytes reports the
    // triangles.
    checkOne(cost.triangles, triangles(), "draw", "triangles", what);
    checkOne(cost.draws, draws(), "make", "draw calls", what);
    checkOne(cost.vertices, vertices(), "rebuild", "vertices", what);
    checkOne(cost.updates, updates(), "make", "element updates", what);
    checkOne(cost.bytes, bytes(), "hold", "bytes", what);
    checkOne(cost.fill, fill(), "cover", "views of the screen", what);
}

} // namespace Core
