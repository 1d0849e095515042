/*
 * Sets up the parameters of the spline brush in its constructor: two texture names, the stroke's
 * settings and its colour.
 */
#include "EFX/SplineBrushEffect.h"

#include "Core/FloatVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

SplineBrushEffect::SplineBrushEffect()
{
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    // Shares its description with the parameter above, so only the name tells the two apart.
    addParameter<Core::StringVariable>("Brush", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("BrushSize", "brush size", 32.0f);
    addParameter<Core::FloatVariable>("Dissolve", "dissolve", 0.5f);
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    // The default is far above 1, unlike the 0.5 fractions that the blurs multiply by the frame
    // size.
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320.0f, 240.0f));
    addParameter<Core::FloatVariable>("Segments", "path segments per second", 16.0f);
}

} // namespace EFX
