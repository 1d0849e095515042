// DrawOrder: the order a scene draws its collected nodes in. Plain opaque nodes first
// (category 1), then shadow casters (2), then transparent nodes (3); within a category far
// to near. A strict weak order even with NaN depths, which come last in their category;
// equal depths compare equal, so a stable sort keeps the collection order.
#pragma once

#include "Core/Ref.h"
#include "SG/core/Node.h"

namespace SG {

struct DrawOrder {
    static int category(const Node& node); // 3 transparent, 2 casts shadows, else 1
    // The order on (category, depth) pairs: lower category first, then far to near, a NaN
    // depth after every number.
    static bool before(int categoryA, float depthA, int categoryB, float depthB);

    bool operator()(const Core::Ref<Node>& a, const Core::Ref<Node>& b) const;
};

} // namespace SG
