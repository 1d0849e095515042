// The Math module's streamable classes (envelopes and time functions) in the class registry.
#pragma once

namespace Math {

// Registers every class under its plain class name; called once at start-up, after
// the Core classes. A second call replaces the creators.
void registerClasses();

} // namespace Math
