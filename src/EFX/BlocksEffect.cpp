/*
 * Declares the effect's parameters in its constructor, integer ones for the mesh resolution and
 * float, vector and string ones for the rest.
 */
#include "EFX/BlocksEffect.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

BlocksEffect::BlocksEffect()
{
    setDrawModeNotify();
    // As integer variables, Rows and Cols are floored when animated: an envelope value of 16.9
    // gives 16.
    addParameter<Core::IntegerVariable>("Rows", "mesh resolution", 16, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resolution", 16, kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f), kNotify);
    addParameter<Core::FloatVariable>("Distance", "distance", 1.0f, kFlag1 | kNotify);
    // Closure, Color and Outline take the default flags of addParameter; the other parameters pass
    // kNotify, and of those Position alone goes without kFlag1.
    addParameter<Core::FloatVariable>("Closure", "closure", 0.1f);
    addParameter<Core::FloatVariable>("Randomness", "closure", 0.1f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Angle", "angle", 360.0f, kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Outline", "polygon outline", 2.0f);
}

} // namespace EFX
