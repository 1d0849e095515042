/*
 * Ranks nodes by category and then by stored depth, so depths must be set before sorting.
 */
#include "SG/scene/DrawOrder.h"

#include "SG/core/Node.h"

#include <cmath>

namespace SG {

int DrawOrder::category(const Node& node)
{
    // Tested first, so a transparent node that also casts shadows is 3, not 2.
    if (node.isTransparent())
        return 3;
    return node.castsShadows() ? 2 : 1;
}

bool DrawOrder::before(int categoryA, float depthA, int categoryB, float depthB)
{
    if (categoryA != categoryB)
        return categoryA < categoryB;
    if (std::isnan(depthA))
        return false;
    return std::isnan(depthB) || depthA > depthB;
}

bool DrawOrder::operator()(const Core::Ref<Node>& a, const Core::Ref<Node>& b) const
{
    return before(category(*a), a->getDepth(), category(*b), b->getDepth());
}

} // namespace SG
