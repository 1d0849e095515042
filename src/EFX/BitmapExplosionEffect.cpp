/*
 * Declares the effect's parameters in its constructor, each with a variable kind, a key, a
 * description and a default.
 */
#include "EFX/BitmapExplosionEffect.h"

#include "Core/FloatVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"

#include <string>

namespace EFX {

BitmapExplosionEffect::BitmapExplosionEffect()
{
    setDrawModeNotify();
    // Texture and Particle share one description, so the key is what tells them apart.
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Particle", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f));
    addParameter<Core::Vector4Variable>("Color", "RGBA color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::FloatVariable>("Width", "width", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Height", "height", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Angle", "angle", 0.0f);
    // Unlike Width and Height, Scale passes kNotify without kFlag1; Angle and Explode on either
    // side take the default flags of addParameter.
    addParameter<Core::FloatVariable>("Scale", "scale", 1.0f, kNotify);
    addParameter<Core::FloatVariable>("Explode", "explode state", 0.0f);
}

} // namespace EFX
