/*
 * Declares the scene's name and a time offset, which defaults to zero, in the constructor.
 */
#include "EFX/SceneEffect.h"

#include "Core/FloatVariable.h"
#include "Core/StringVariable.h"

#include <string>

namespace EFX {

SceneEffect::SceneEffect()
{
    addParameter<Core::StringVariable>("Scene", "3d scene", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Time Offset", "offset time in seconds", 0.0f);
}

} // namespace EFX
