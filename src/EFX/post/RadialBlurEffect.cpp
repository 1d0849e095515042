/*
 * Supplies ZoomBlurEffect with a drift toward "Origin", a repeating wrap and an unturned quad for
 * each pass.
 */
#include "EFX/post/RadialBlurEffect.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"

#include <GL/glew.h>

namespace EFX {

RadialBlurEffect::RadialBlurEffect()
    : ZoomBlurEffect(true, GL_REPEAT)
{
    addParameter<Core::IntegerVariable>("Radius", "blur radius (in pixels)", 8);
    addParameter<Core::Vector2Variable>("Center", "position", Math::Vector2(0.5f, 0.5f));
    // With these defaults the drift's direction is 0.49 - 0.5 = -0.01 on each axis, before render
    // scales it.
    addParameter<Core::Vector2Variable>("Origin", "position", Math::Vector2(0.49f, 0.49f));
    addParameter<Core::StringVariable>("Source", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
}

void RadialBlurEffect::drawPass(float cx, float cy, float grow, float alpha, float, float w, float h)
{
    // The pass fraction stays unnamed because cx and cy already include the drift.
    drawQuad(cx, cy, grow, alpha, w, h);
}

} // namespace EFX
