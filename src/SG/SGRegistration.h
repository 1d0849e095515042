// The scene graph's classes in the class registry.
#pragma once

namespace SG {

// Registers every scene-graph and scene-animation class under its plain class name, in a
// fixed order; called once at start-up, after the Core and Math classes and before the
// effects and renderer classes. A second call replaces the creators.
void registerClasses();

} // namespace SG
