// The renderer's streamable classes (states, texture environment, shaders, textures and the
// renderer resources) in the class registry.
#pragma once

namespace Rend {

// Registers every class under its plain class name; called once at start-up, after the
// Core, Math, scene-graph and effect classes. A second call replaces the creators.
void registerClasses();

} // namespace Rend
