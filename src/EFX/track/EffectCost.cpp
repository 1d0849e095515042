/*
 * Turns an effect's sizes and parameters into the figures of a frame cost. The small helpers bring
 * raw numbers into range first, with a chosen answer for NaN, so that one bad parameter does not
 * spread through a sum. reach supplies parameter values, using activeTimes when the caller gives
 * no times of its own. The rectangle helpers all build on quads, while feedback adds up its own
 * draw and copy.
 */
#include "EFX/track/EffectCost.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/Node.h"
#include "Rend/programs/Program.h"
#include "Rend/textures/InternalTexture.h"

#include <algorithm>
#include <cmath>

namespace EFX {

namespace {

// N is the number of components: the envelope belongs to the whole variable, but each component
// has a function of its own.
template <class V, int N>
bool animated(const V& variable)
{
    if (variable.getEnvelope())
        return true;
    for (int i = 0; i < N; ++i)
        if (variable.getFunction(i))
            return true;
    return false;
}

// The largest magnitude among a vector's components.
template <class Vector>
double largest(const Vector& v, int n)
{
    // Reads the components as an array from x, so they must lie next to each other in memory. A
    // NaN component loses the comparison and is passed over.
    double most = 0;
    for (int i = 0; i < n; ++i)
        most = std::max(most, std::fabs(double((&v.x)[i])));
    return most;
}

} // namespace

int EffectCost::passes(int drawMode)
{
    return Node::isTwoPassMode(drawMode) ? 2 : 1;
}

double EffectCost::lineWidth(double width)
{
    return width > 0 ? std::min(width, kMaxLineWidth) : 0;
}

double EffectCost::doublings(double radius)
{
    // Written as a negation so that NaN ends here too.
    if (!(radius >= 1))
        return 0;
    // A radius of 5 has a base-2 logarithm of about 2.3, so 3 passes: 1, 2 and 4. From 2^30 on the
    // answer stays 31, which also covers infinity.
    return radius >= 0x1p30 ? 31 : std::floor(std::log2(radius)) + 1;
}

double EffectCost::count(double value, double most)
{
    // NaN is tested first because clamp would hand it back.
    return std::isnan(value) ? most : std::clamp(value, 0.0, most);
}

double EffectCost::views(double pixels)
{
    if (!(pixels > 0))
        return std::isnan(pixels) ? 1 : 0;
    // 320 x 240 pixels are 76800 / 307200 = 0.25 of a view.
    return std::min(pixels / kViewPixels, 1.0);
}

double EffectCost::textureViews(const Rend::Texture* texture)
{
    const auto* internal = dynamic_cast<const Rend::InternalTexture*>(texture);
    if (!internal || internal->getWidth() < 1 || internal->getHeight() < 1)
        return 0;
    // Multiplied as doubles, so large sizes cannot overflow an int.
    return views(double(internal->getWidth()) * double(internal->getHeight()));
}

void EffectCost::activeTimes(const Node& node, float& from, float& to)
{
    if (node.getParent()) {
        from = node.getTimeInterval().getStart();
        to = node.getTimeInterval().getEnd();
    } else {
        from = -INFINITY;
        to = INFINITY;
    }
}

double EffectCost::reach(const Node& node, std::string_view key, double bound)
{
    float from = 0.0f, to = 0.0f;
    activeTimes(node, from, to);
    return reach(node, key, bound, from, to);
}

double EffectCost::reach(const Node& node, std::string_view key, double bound, float fromSec, float toSec)
{
    // A still parameter returns from its branch without being held to `bound`. An animated one
    // falls out of the chain to the shared end, where `variable` cannot be null because the last
    // else has already returned.
    const Core::Ref<Core::Variable> variable = node.findVariable(key);
    if (const auto* f = dynamic_cast<const Core::FloatVariable*>(variable.get())) {
        if (!animated<Core::FloatVariable, 1>(*f))
            return double(f->getValue());
    } else if (const auto* i = dynamic_cast<const Core::IntegerVariable*>(variable.get())) {
        if (!animated<Core::IntegerVariable, 1>(*i))
            return double(i->getValue());
    } else if (const auto* v2 = dynamic_cast<const Core::Vector2Variable*>(variable.get())) {
        if (!animated<Core::Vector2Variable, 2>(*v2))
            return largest(v2->getValue(), 2);
    } else if (const auto* v3 = dynamic_cast<const Core::Vector3Variable*>(variable.get())) {
        if (!animated<Core::Vector3Variable, 3>(*v3))
            return largest(v3->getValue(), 3);
    } else if (const auto* v4 = dynamic_cast<const Core::Vector4Variable*>(variable.get())) {
        if (!animated<Core::Vector4Variable, 4>(*v4))
            return largest(v4->getValue(), 4);
    } else {
        return bound;
    }
    const double reached = variable->reach(fromSec, toSec);
    return reached < bound ? reached : bound; // NaN: the bound
}

Core::FrameCost EffectCost::quads(double quads, double batches, double fillViews, int passes)
{
    // Figures for one pass, multiplied at the end: 3 quads give 12 weighted triangles and 12
    // vertices.
    Core::FrameCost cost;
    cost.triangles = 2 * quads * kEffectTriangle;
    cost.draws = batches;
    cost.vertices = 4 * quads;
    cost.fill = fillViews;
    return cost * double(passes);
}

Core::FrameCost EffectCost::rect(double fillViews, int passes)
{
    return quads(1, 1, fillViews, passes);
}

Core::FrameCost EffectCost::programRect(double fillViews, int passes, const Rend::Program& program)
{
    // The weight scales the fill alone; triangles, draws and vertices stay those of a plain
    // rectangle.
    return rect(fillViews * program.getWeight(), passes);
}

Core::FrameCost EffectCost::feedback(double passes, const Rend::Texture* destination, double drawViews)
{
    Core::FrameCost cost;
    cost.triangles = 2 * kEffectTriangle;
    cost.draws = 2; // the rectangle and the copy
    cost.vertices = 4;
    // For a 256 x 256 texture (about 0.21 views) and drawViews 1, a pass fills about 0.43: the
    // draw and the copy.
    cost.fill = (drawViews + 1) * textureViews(destination);
    return cost * passes;
}

} // namespace EFX
