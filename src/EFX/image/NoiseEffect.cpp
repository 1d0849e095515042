/*
 * Tiles a texture over the screen so that one texel covers one viewport pixel, whatever the
 * viewport's size. Init finds the texture and stores the reciprocal of its size in texelScale_.
 * Render uses that scale twice, to work out how often the texture repeats and to turn the offset
 * from texels into texture coordinates. The quad itself is laid out in virtual screen units.
 */
#include "EFX/image/NoiseEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/ScreenPlacement.h"
#include "EFX/draw/ScreenSpace.h"
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/Renderer.h"
#include "Rend/textures/TextureImage.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace EFX {

namespace {

// The texture's size in texels by its kind; (1, 1) when it has none.
Math::Vector2 texelSize(Rend::Texture& texture)
{
    if (auto* image = dynamic_cast<Rend::TextureImage*>(&texture)) {
        // Holding the reference keeps the picture alive while the raw pointers from the casts are
        // in use.
        const Core::Ref<Img::Image> picture = image->getImage();
        if (auto* i1 = dynamic_cast<Img::Image1D*>(picture.get()))
            return {float(i1->getWidth()), 1};
        if (auto* i2 = dynamic_cast<Img::Image2D*>(picture.get()))
            return {float(i2->getWidth()), float(i2->getHeight())};
        // Depth is left out, since the quad sets only two texture coordinates.
        if (auto* i3 = dynamic_cast<Img::Image3D*>(picture.get()))
            return {float(i3->getWidth()), float(i3->getHeight())};
        return {1, 1};
    }
    if (auto* internal = dynamic_cast<Rend::InternalTexture*>(&texture))
        return {float(internal->getWidth()), float(internal->getHeight())};
    if (auto* target = dynamic_cast<Rend::PBufferTexture*>(&texture)) {
        // A target without a buffer falls through to the (1, 1) at the end.
        if (const Core::Ref<Rend::PBuffer> buffer = target->getBuffer())
            return {float(buffer->getWidth()), float(buffer->getHeight())};
    }
    return {1, 1};
}

} // namespace

NoiseEffect::NoiseEffect()
{
    setDrawModeNotify();
    addParameter<Core::Vector4Variable>("Color", "color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::Vector2Variable>("Offset", "offset position", Math::Vector2(0, 0));
    addParameter<Core::StringVariable>("Noise", "texture", std::string(), kFlag1 | kNotify);
}

void NoiseEffect::init()
{
    noise_ = findTextureNamedBy(*this, "Noise");
    if (noise_) {
        // A size below one texel (an empty texture) counts as one, so the scale stays finite.
        const Math::Vector2 size = texelSize(*noise_);
        // A 64 x 32 texture gives (1/64, 1/32). An empty one is raised to one texel and gives 1
        // instead of a division by zero.
        texelScale_ = Math::Vector2(1.0f / std::max(size.x, 1.0f), 1.0f / std::max(size.y, 1.0f));
    }
    storeDrawMode();
}

void NoiseEffect::release()
{
    noise_ = nullptr;
}

void NoiseEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !noise_)
        return;
    // The number of repeats across the screen: a viewport 1280 wide and a texture 64 wide give 20.
    // It is read each frame, so a resized viewport keeps the texel size.
    const float rx = texelScale_.x * static_cast<float>(renderer->getViewportWidth());
    const float ry = texelScale_.y * static_cast<float>(renderer->getViewportHeight());
    Core::Vector4Value color;
    Core::Vector2Value offset;
    evaluate("Color", timeSec, &color);
    evaluate("Offset", timeSec, &offset);
    // An offset of 16 texels on a 64-wide texture becomes 0.25, a quarter of a tile.
    const float sx = offset.getValue().x * texelScale_.x;
    const float sy = offset.getValue().y * texelScale_.y;

    const EffectDrawScope drawScope;
    glColor4f(1, 1, 1, 1);
    const ScreenScope screen;
    renderer->bindTexture(0, noise_);
    setPlainTextureEnvironment();
    // The coordinates usually run past 1, so the texture has to repeat. A target of 0 names no
    // texture target to set the wrap on.
    if (noise_->getTarget() != 0)
        setTextureWrap(noise_->getTarget(), GL_REPEAT);
    const Math::Vector4& c = color.getValue();
    drawWithMode(getDrawMode(), [&] {
        // Returning here leaves only the callback, so the unbinding after drawWithMode still
        // happens.
        if (!admitRectDraw(renderer, 2, 0, 0, kScreenWidth, kScreenHeight))
            return;
        glBegin(GL_QUADS);
        glColor4f(c.x, c.y, c.z, c.w);
        // The offset is added at all four corners, so it slides the pattern without changing its
        // size.
        glTexCoord2f(sx, sy);
        glVertex2f(0, 0);
        glTexCoord2f(sx, ry + sy);
        glVertex2f(0, kScreenHeight);
        glTexCoord2f(rx + sx, ry + sy);
        glVertex2f(kScreenWidth, kScreenHeight);
        glTexCoord2f(rx + sx, sy);
        glVertex2f(kScreenWidth, 0);
        glEnd();
    });
    renderer->unbindTexture(0, noise_);
}

Core::FrameCost NoiseEffect::frameCost(SharedCosts&) const
{
    // Matches render, which draws nothing without the texture.
    if (!noise_)
        return {};
    return EffectCost::rect(1, EffectCost::passes(getDrawMode())); // the whole screen
}

} // namespace EFX
