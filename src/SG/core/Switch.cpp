/*
 * Forwards draw alone, not drawTree, so the active child's own children are not visited here.
 */
#include "SG/core/Switch.h"

namespace SG {

Switch::Switch() = default;

void Switch::draw(Rend::Renderer* renderer)
{
    if (activeChild_)
        activeChild_->draw(renderer);
}

} // namespace SG
