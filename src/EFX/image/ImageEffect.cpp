/*
 * Draws a placed rectangle whose texture, if there is one, is multiplied by an animated colour.
 * Init fixes the texture and drawing mode, while render evaluates the other parameters at the
 * frame's time. The placement goes on the matrix first, then the texture state is set, and
 * drawWithMode runs the quad for the mode's passes. frameCost estimates the same rectangle's area
 * without drawing.
 */
#include "EFX/image/ImageEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/draw/ScreenSpace.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/draw/ScreenPlacement.h"
#include "Rend/Renderer.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

// The rectangle about its centre; texture coordinate (0, 0) at the top left on screen.
void drawQuad(const Math::Vector4& color, float halfWidth, float halfHeight)
{
    glBegin(GL_QUADS);
    glColor4f(color.x, color.y, color.z, color.w);
    glTexCoord2f(0, 0);
    glVertex2f(-halfWidth, -halfHeight);
    glTexCoord2f(0, 1);
    glVertex2f(-halfWidth, halfHeight);
    glTexCoord2f(1, 1);
    glVertex2f(halfWidth, halfHeight);
    glTexCoord2f(1, 0);
    glVertex2f(halfWidth, -halfHeight);
    glEnd();
}

} // namespace

ImageEffect::ImageEffect()
{
    setDrawModeNotify();
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320, 240));
    addParameter<Core::Vector2Variable>("PivotPoint", "pivot point", Math::Vector2(0, 0));
    addParameter<Core::Vector2Variable>("Scale", "scale", Math::Vector2(1, 1));
    addParameter<Core::FloatVariable>("Angle", "rotation", 0.0f);
    addParameter<Core::IntegerVariable>("Width", "width (in pixels)", 320, kFlag1);
    addParameter<Core::IntegerVariable>("Height", "height (in pixels)", 240, kFlag1);
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
}

void ImageEffect::init()
{
    Core::StringValue name;
    // The name is read at time 0 and not evaluated again in render, so the texture holds until
    // init runs again.
    evaluate("Texture", 0.0f, &name);
    texture_ = Rend::TextureLibrary::instance().findTexture(name.getValue());
    storeDrawMode();
}

void ImageEffect::release()
{
    texture_ = nullptr;
}

void ImageEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer)
        return; // a headless walk of the track
    Core::Vector4Value color;
    Core::Vector2Value position, pivot, scale;
    Core::FloatValue angle;
    Core::IntegerValue width, height;
    evaluate("Color", timeSec, &color);
    evaluate("Position", timeSec, &position);
    evaluate("PivotPoint", timeSec, &pivot);
    evaluate("Scale", timeSec, &scale);
    evaluate("Angle", timeSec, &angle);
    evaluate("Width", timeSec, &width);
    evaluate("Height", timeSec, &height);

    const EffectDrawScope drawScope;
    const ScreenScope screen;
    // Must come before admitRectDraw, which measures the rectangle in the current model space;
    // otherwise the scale and position would be missing from the fill.
    placeOnScreen(position.getValue(), pivot.getValue(), scale.getValue(), angle.getValue());

    if (texture_) {
        renderer->bindTexture(0, texture_);
        // Wrap modes belong to the texture object, so they stay with this texture after the draw.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_GEN_Q);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }

    // Faded out, it blends in nothing (the texture is modulated by the colour): its state is
    // set as ever, but a whole pass over its pixels is saved.
    const bool invisible = drawsNothing(getDrawMode(), color.getValue());
    // Converted to float before halving, so a width of 321 gives 160.5. The quad is centred on the
    // origin, which makes the pivot relative to its centre.
    const float halfWidth = float(width.getValue()) / 2, halfHeight = float(height.getValue()) / 2;
    drawWithMode(getDrawMode(), [&] {
        // Admission is asked inside the callback, so every pass that runs it is counted by itself,
        // and an invisible image asks for none.
        if (!invisible && admitRectDraw(renderer, 2, -halfWidth, -halfHeight, halfWidth, halfHeight))
            drawQuad(color.getValue(), halfWidth, halfHeight);
    });

    if (texture_)
        renderer->unbindTexture(0, texture_);
}

Core::FrameCost ImageEffect::frameCost(SharedCosts&) const
{
    // One scale figure stands for both axes, so it enters the area squared. With reaches of 2 for
    // "Scale", 320 for "Width" and 240 for "Height", the result is 76800 * 4 = 307200 pixels, the
    // area of the 640 x 480 screen.
    const double scale = EffectCost::reach(*this, "Scale", INFINITY);
    // fabs makes a negative size count by its magnitude, since such a rectangle still covers
    // pixels.
    const double pixels = std::fabs(EffectCost::reach(*this, "Width", INFINITY) *
                                    EffectCost::reach(*this, "Height", INFINITY)) * scale * scale;
    return EffectCost::rect(EffectCost::views(pixels), EffectCost::passes(getDrawMode()));
}

} // namespace EFX
