/*
 * Gives a new deformer its named parameters, each with a description and a default value, so the
 * full set exists as soon as the object is constructed. No parameter value is read back here.
 */
#include "EFX/DeformerEffect.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

DeformerEffect::DeformerEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f), kNotify);
    addParameter<Core::FloatVariable>("Pressure", "pressure (per second)", 1.0f, kNotify);
    addParameter<Core::FloatVariable>("Duration", "duration (in seconds)", -1.0f, kNotify);
    addParameter<Core::FloatVariable>("Randomness", "Randomness", 0.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Radius", "radius", 1.0f, kNotify);
    addParameter<Core::FloatVariable>("Segments", "segments (per second)", 16.0f, kFlag1 | kNotify);
    // The defaults ask for a 24 by 32 grid. No range is passed with them; the rule for grid sizes
    // is clampGridSize, which turns values below 1 into 0 and caps the rest at 1024.
    addParameter<Core::IntegerVariable>("Rows", "mesh resolution", 24, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Cols", "mesh resolution", 32, kFlag1 | kNotify);
    // The default is given by its text, not by an index, so rewording that entry means changing it
    // in both places.
    addEnumParameter("Operator", "deformer operation",
                     {"nothing", "twirl", "expand", "trumpet", "reflect", "center out", "wave"}, "nothing");
}

} // namespace EFX
