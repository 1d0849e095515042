/*
 * Sets up the parameters of the knife explosion in its constructor, with no other work done here.
 */
#include "EFX/KnifeExplosionEffect.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

KnifeExplosionEffect::KnifeExplosionEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f));
    addParameter<Core::Vector4Variable>("Color", "RGBA color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::FloatVariable>("Explode", "explode state", 0.0f);
    addParameter<Core::FloatVariable>("Angle", "rotation angle", 0.0f);
    addParameter<Core::FloatVariable>("Gravity", "gravity factor", 1.0f, kFlag1);
    // The rule for this count is clampKnives: negative values become 0 and values above 128 become
    // 128. Since shards grow with the square of the cuts, going from 8 to 128 can mean about 256
    // times as many.
    addParameter<Core::IntegerVariable>("Knives", "number of slices", 8, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Randomness", "randomness", 0.1f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Outline", "polygon outline", 2.0f);
}

} // namespace EFX
