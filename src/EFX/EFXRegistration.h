// The effects track's classes in the class registry.
#pragma once

#include <string>
#include <vector>

namespace EFX {

// Registers every class of the effects track under its plain class name; called once
// at start-up, after the Core, Math and scene-graph classes and before the container is
// read. A second call replaces the creators.
void registerClasses();

// The names registerClasses registers, in its order (for tests that cover every class).
std::vector<std::string> classNames();

} // namespace EFX
