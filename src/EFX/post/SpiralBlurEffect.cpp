/*
 * Declares the parameters ZoomBlurEffect looks up by name and adds a rotation, with render storing
 * the frame's angle and drawPass applying a share of it.
 */
#include "EFX/post/SpiralBlurEffect.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorVariable.h"

#include <GL/glew.h>

namespace EFX {

SpiralBlurEffect::SpiralBlurEffect()
    : ZoomBlurEffect(false, GL_CLAMP)
{
    addParameter<Core::IntegerVariable>("Radius", "blur radius (in pixels)", 8);
    addParameter<Core::FloatVariable>("Twist", "rotation angle", 0.0f);
    addParameter<Core::Vector2Variable>("Center", "position", Math::Vector2(0.5f, 0.5f));
    addParameter<Core::Vector2Variable>("Origin", "position", Math::Vector2(0.49f, 0.49f));
    addParameter<Core::StringVariable>("Source", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
}

void SpiralBlurEffect::render(Rend::Renderer* renderer, float timeSec)
{
    Core::FloatValue twist;
    evaluate("Twist", timeSec, &twist);
    // Stored before the base's render runs, because drawPass receives no time to evaluate it with.
    twistDeg_ = twist.getValue();
    ZoomBlurEffect::render(renderer, timeSec);
}

void SpiralBlurEffect::drawPass(float cx, float cy, float grow, float alpha, float f, float w, float h)
{
    glPushMatrix();
    // Vertices meet these calls in reverse: centre to the origin, turn, then back. With "Twist" 40
    // and a radius of 8 the four passes turn by 5, 10, 20 and 40 degrees.
    glTranslatef(cx, cy, 0);
    glRotatef(twistDeg_ * f, 0, 0, 1);
    glTranslatef(-cx, -cy, 0);
    drawQuad(cx, cy, grow, alpha, w, h);
    glPopMatrix();
}

} // namespace EFX
