/*
 * Sets up the parameters of the diffusion effect in its constructor: one grid size, a choice of
 * field, and the colour, scale and texture.
 */
#include "EFX/DiffusionEffect.h"

#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

DiffusionEffect::DiffusionEffect()
{
    setDrawModeNotify();
    // One number stands for the grid here, where the deformer and distort effects take rows and
    // columns separately.
    addParameter<Core::IntegerVariable>("Resolution", "mesh resolution", 16, kFlag1 | kNotify);
    // Parentheses are part of the "(none)" text, in the list and in the default alike.
    addEnumParameter("Type", "diffusion type",
                     {"(none)", "top left", "towards center", "round bottom right", "circle center",
                      "spiral center", "trumpet center", "out from center", "wobbly sinus", "wild z 1",
                      "wild z 2"},
                     "(none)");
    addParameter<Core::Vector4Variable>("Color", "rgba color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::Vector2Variable>("Scale", "scaling factors", Math::Vector2(1.0f, 1.0f));
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
}

} // namespace EFX
