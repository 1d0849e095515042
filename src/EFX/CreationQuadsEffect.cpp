/*
 * Declares the effect's parameters in its constructor, with defaults that hold until a caller or a
 * stream replaces them.
 */
#include "EFX/CreationQuadsEffect.h"

#include "Core/FloatVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

CreationQuadsEffect::CreationQuadsEffect()
{
    setDrawModeNotify();
    // Every parameter here passes kNotify, and Frequency and Texture add kFlag1. A variable's
    // setValue calls notifyOwner but its evaluate does not, so animating a parameter does not
    // rebuild the owner.
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f), kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f), kNotify);
    addParameter<Core::FloatVariable>("Size", "ray size", 0.2f, kNotify);
    addParameter<Core::FloatVariable>("Frequency", "ray frequency", 5.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Duration", "ray duration", 0.4f, kNotify);
    addParameter<Core::FloatVariable>("Radius", "ray radius", 0.6f, kNotify);
    addParameter<Core::FloatVariable>("Randomness", "randomness", 0.4f, kNotify);
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
}

} // namespace EFX
