/*
 * Turns the pixels of a picture into particles once, then places and draws the whole set again on
 * every frame. init alone fills particles_, and each of its early returns leaves the list empty,
 * which render and frameCost take as nothing to draw. render evaluates the animated parameters and
 * sets up the view and the model-view matrix; drawParticles reads that matrix back, so it must run
 * inside render's scopes. fillViews feeds both the draw check in render and the estimate in
 * frameCost, so the two count coverage the same way.
 */
#include "EFX/procedural/BitmapExplosionEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/OrthoScope.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/draw/ScreenSpace.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Math/Random.h"
#include "Math/Scalar.h"
#include "Rend/Renderer.h"
#include "Rend/textures/TextureImage.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

constexpr float kPictureDepth = -5.0f; // between the view's near (1) and far (10) planes

// The colour a packed pixel of the format shows as a texture (the bytes come most
// significant first, a pixel of fewer than four bytes in the low ones). False for formats
// without single pixels.
bool pixelColor(uint32_t packed, int32_t format, Math::Vector4& color)
{
    uint8_t b[4];
    Img::unpackRGBA(packed, b[0], b[1], b[2], b[3]);
    auto unit = [](uint8_t v) { return float(v) / 255.0f; };
    // One-byte formats sit in b[3], the low byte. A three-byte pixel starts at b[1]: packed
    // 0x00FF8000 as RGB gives b = 00, FF, 80, 00 and so the colour (1, 0.502, 0, 1), while BGR
    // reads the same bytes backwards as (0, 0.502, 1, 1).
    switch (format) {
    case Img::RED: color = {unit(b[3]), 0, 0, 1}; return true;
    case Img::GREEN: color = {0, unit(b[3]), 0, 1}; return true;
    case Img::BLUE: color = {0, 0, unit(b[3]), 1}; return true;
    case Img::ALPHA: color = {0, 0, 0, unit(b[3])}; return true;
    case Img::LUMINANCE: color = {unit(b[3]), unit(b[3]), unit(b[3]), 1}; return true;
    case Img::INTENSITY: color = {unit(b[3]), unit(b[3]), unit(b[3]), unit(b[3])}; return true;
    case Img::LUMINANCE_ALPHA: color = {unit(b[2]), unit(b[2]), unit(b[2]), unit(b[3])}; return true;
    case Img::RGB: color = {unit(b[1]), unit(b[2]), unit(b[3]), 1}; return true;
    case Img::RGBA: color = {unit(b[0]), unit(b[1]), unit(b[2]), unit(b[3])}; return true;
    case Img::BGR: color = {unit(b[3]), unit(b[2]), unit(b[1]), 1}; return true;
    case Img::BGRA: color = {unit(b[2]), unit(b[1]), unit(b[0]), unit(b[3])}; return true;
    default: return false; // block-compressed or unknown
    }
}

} // namespace

// The names registered here are the string keys that init, render and frameCost's draw mode setup
// rely on through lookups, so a renamed parameter must also be renamed where it is evaluated.
BitmapExplosionEffect::BitmapExplosionEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Particle", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.5f, 0.5f));
    addParameter<Core::Vector4Variable>("Color", "RGBA color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    addParameter<Core::FloatVariable>("Width", "width", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Height", "height", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Angle", "angle", 0.0f);
    addParameter<Core::FloatVariable>("Scale", "scale", 1.0f, kNotify);
    addParameter<Core::FloatVariable>("Explode", "explode state", 0.0f);
}

void BitmapExplosionEffect::init()
{
    texture_ = findTextureNamedBy(*this, "Texture");
    particleTexture_ = findTextureNamedBy(*this, "Particle");
    storeDrawMode();
    // Cleared before the first return, so a picture that is missing or refused cannot leave the
    // particles of an earlier init on screen.
    particles_.clear();

    const auto picture = Core::refCast<Rend::TextureImage>(texture_);
    const auto image = picture ? Core::refCast<Img::Image2D>(picture->getImage()) : nullptr;
    if (!image)
        return;
    const int width = image->getWidth(), height = image->getHeight();
    const int32_t format = image->getFormat();
    Math::Vector4 probe;
    // The area is computed in long long so that two large sides cannot overflow int. Particle size
    // follows the width alone, so a tall, narrow picture covers more of the view, about 16 *
    // height / width views a pass from width 4 up; the ratio has its own limit. The probe tests
    // the format once, which lets the loop ignore pixelColor's result.
    if (width <= 0 || height <= 0 || (long long)width * height > kMaxExplosionPixels ||
        height > kMaxExplosionHeightPerWidth * width || !pixelColor(0, format, probe))
        return;
    particles_.reserve(size_t(width) * size_t(height));
    // Half a side, while neighbours stand 1 / width apart, so the squares overlap: at width 100
    // the spacing is 0.01 and each square is 0.04 wide.
    const float size = 2.0f / float(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Particle particle;
            pixelColor(image->getPixel(x, y), format, particle.color);
            // Row 0 gets y = -0.5, the top, since y runs down the view. The far edge is not
            // reached: a width of 4 gives x = -0.5, -0.25, 0 and 0.25.
            particle.base = Math::Vector3(Math::lerp(-0.5f, 0.5f, float(x) / float(width)),
                                          Math::lerp(-0.5f, 0.5f, float(y) / float(height)), kPictureDepth);
            const float spreadX = Math::lerp(-1.0f, 1.0f, Math::random());
            const float spreadY = Math::lerp(-1.0f, 1.0f, Math::random());
            // The base is at depth -5 and at most 0.5 off the axis, so its unit vector is nearly
            // (0, 0, -1) and the sideways motion comes mainly from the spread. The spread leaves z
            // alone: the centre pixel moves from -5 to the far plane at -10 when "Explode" reaches
            // 5, and is clipped beyond it.
            particle.velocity = particle.base.normalized() + Math::Vector3(spreadX, spreadY, 0) * 0.3f;
            particle.size = size;
            particles_.push_back(particle);
        }
}

void BitmapExplosionEffect::release()
{
    particles_.clear();
    texture_ = nullptr;
    particleTexture_ = nullptr;
}

void BitmapExplosionEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || !particleTexture_ || particles_.empty())
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);
    // Written as a negated comparison so that a NaN alpha returns as well; the scale check below
    // works the same way.
    if (!(color.getValue().w > 0.0f))
        return;
    Core::FloatValue scale;
    evaluate("Scale", timeSec, &scale);
    if (!(scale.getValue() > 0.0f))
        return;
    Core::Vector2Value position;
    Core::FloatValue width, height, angle, explode;
    evaluate("Position", timeSec, &position);
    evaluate("Width", timeSec, &width);
    evaluate("Height", timeSec, &height);
    evaluate("Angle", timeSec, &angle);
    evaluate("Explode", timeSec, &explode);

    const EffectDrawScope drawScope;
    const OrthoScope view(0, 1, 1, 0, 1, 10);
    // The picture turns about "Position", at its own depth.
    glTranslatef(position.getValue().x, position.getValue().y, 0);
    glTranslatef(0, 0, kPictureDepth);
    glRotatef(angle.getValue(), 0, 0, 1);
    glTranslatef(0, 0, -kPictureDepth);
    renderer->bindTexture(0, particleTexture_);
    setTextureWrap(GL_TEXTURE_2D, GL_REPEAT);
    setPlainTextureEnvironment();
    const float xScale = width.getValue() * scale.getValue();
    const float yScale = height.getValue() * scale.getValue();
    drawWithMode(getDrawMode(), [&] {
        // The pieces fly anywhere, and may pile up.
        if (admitEffectDraw(renderer, 2.0 * double(particles_.size()), fillViews() * Rend::Renderer::viewportViews()))
            drawParticles(xScale, yScale, explode.getValue(), color.getValue());
    });
    renderer->unbindTexture(0);
}

// Needs an open view with render's turn already applied. It also stores each particle's new place
// in current, which is why it is not const.
void BitmapExplosionEffect::drawParticles(float xScale, float yScale, float explode, Math::Vector4 color)
{
    // The model-view's first two rows are the view's right and up axes in model space:
    // offsets along them keep the quads aligned with the screen whatever the turn.
    float m[16];
    // Must come before glBegin, since GL allows no glGet inside a batch. The matrix is stored by
    // columns, so its first row is m[0], m[4], m[8].
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Math::Vector3 right(m[0], m[4], m[8]), up(m[1], m[5], m[9]);
    const Math::Vector3 corners[4] = {up - right, -right - up, right - up, right + up};
    static constexpr float kTexCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    glBegin(GL_QUADS);
    for (Particle& particle : particles_) {
        // The scales stretch only the resting place, not the flight or the square's size. With
        // scales of 1 and "Explode" 0, base (-0.5, -0.5) stays put, and a "Position" of (0.5, 0.5)
        // brings it to the view's corner (0, 0).
        particle.current = Math::Vector3(particle.base.x * xScale, particle.base.y * yScale, particle.base.z) +
                           particle.velocity * explode;
        glColor4f(particle.color.x * color.x, particle.color.y * color.y, particle.color.z * color.z,
                  particle.color.w * color.w);
        for (int i = 0; i < 4; ++i) {
            const Math::Vector3 vertex = particle.current + corners[i] * particle.size;
            glTexCoord2fv(kTexCoords[i]);
            glVertex3fv(&vertex.x);
        }
    }
    glEnd();
}

// Walks all particles on each call. A 64 x 128 picture has size 0.03125, so each square covers
// 0.0039 of the view and the 8192 of them add up to 32 views.
double BitmapExplosionEffect::fillViews() const
{
    double fill = 0; // a particle is a square of side 2 size in the unit view, whatever the scales
    for (const Particle& particle : particles_)
        fill += std::min(4.0 * double(particle.size) * double(particle.size), 1.0);
    return fill;
}

Core::FrameCost BitmapExplosionEffect::frameCost(SharedCosts&) const
{
    if (!texture_ || !particleTexture_ || particles_.empty())
        return {};
    const double count = double(particles_.size());
    // The single draw stands for the one glBegin batch that holds all the quads.
    Core::FrameCost cost = EffectCost::quads(count, 1, fillViews(), EffectCost::passes(getDrawMode()));
    cost.updates = count; // moved on every draw
    cost.bytes = count * sizeof(Particle);
    return cost;
}

} // namespace EFX
