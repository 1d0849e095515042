/*
 * Blurs by averaging a picture with a slightly shrunken copy of itself, again and again at growing
 * spacing. For each pass render calls beginAverage to set up two texture units, drawAverageQuad to
 * supply coordinates for both, endAverage to unbind them, and then copies the drawn rectangle into
 * the destination. That copy is the link between passes, because each pass after the first reads
 * the destination. The texture references come from init and may be null, which render checks.
 */
#include "EFX/post/BoxBlurEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/draw/ScreenSpace.h"
#include "EFX/post/LargestPowerOfTwo.h"
#include "EFX/draw/OrthoScope.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/Renderer.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {

// The name is taken at time 0, so an animated name is fixed when init runs.
Core::Ref<Rend::Texture> findTexture(const Core::VariableMap& parameters, const char* key)
{
    Core::StringValue name;
    parameters.evaluate(key, 0.0f, &name);
    return Rend::TextureLibrary::instance().findTexture(name.getValue());
}

// Acts on the texture bound to the active unit, so it must follow the bind. Wrap modes belong to
// the texture object in OpenGL, so they outlast the pass and affect later uses of that texture.
void repeatBoundTexture()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

struct TexCoords {
    float s0, t0, s1, t1; // unit 0, unit 1
};

// One full-rectangle quad with coordinates for both units, vertices in the order
// (0, 0), (0, H), (W, H), (W, 0).
void drawAverageQuad(float width, float height, const TexCoords (&corners)[4])
{
    const float x[4] = {0, 0, width, width};
    const float y[4] = {0, height, height, 0};
    // Tested before glBegin, so a refused quad leaves no primitive open.
    if (!admitRectDraw(nullptr, 2, 0, 0, width, height))
        return;
    glBegin(GL_QUADS);
    // Unit 0 multiplies its texture by this colour, so white lets the picture through unchanged.
    glColor4f(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i) {
        // glVertex2f emits the vertex with the coordinates current at that moment, so both units'
        // coordinates have to be set first.
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, corners[i].s0, corners[i].t0);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, corners[i].s1, corners[i].t1);
        glVertex2f(x[i], y[i]);
    }
    glEnd();
}

} // namespace

BoxBlurEffect::BoxBlurEffect()
{
    addParameter<Core::IntegerVariable>("Radius", "blur radius (in pixels)", 8);
    addParameter<Core::StringVariable>("Source", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
}

void BoxBlurEffect::init()
{
    source_ = findTexture(*this, "Source");
    destination_ = findTexture(*this, "Destination");
}

void BoxBlurEffect::beginAverage(Rend::Renderer& renderer, const Core::Ref<Rend::Texture>& texture)
{
    renderer.bindTexture(0, texture);
    repeatBoundTexture();
    // glTexEnv calls apply to the active unit, so each group of settings has to stay behind its
    // own bind. Only the RGB combiner is configured; alpha keeps the combiner settings already in
    // force.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);

    renderer.bindTexture(1, texture);
    repeatBoundTexture();
    const GLfloat half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, half);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // GL_INTERPOLATE computes source0 * source2 + source1 * (1 - source2). With the constant at
    // 0.5, a previous value of 0.8 and a sample of 0.4 give 0.4 + 0.2 = 0.6.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
}

void BoxBlurEffect::endAverage(Rend::Renderer& renderer, const Core::Ref<Rend::Texture>& texture)
{
    renderer.unbindTexture(1, texture);
    renderer.unbindTexture(0, texture);
}

void BoxBlurEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!source_ || !destination_ || !renderer)
        return;
    if (!GLEW_ARB_multitexture || !GLEW_ARB_texture_env_combine)
        return; // the average needs two units and the combiner; without them, no blur
    Core::IntegerValue radius;
    evaluate("Radius", timeSec, &radius);
    const int32_t lastSpacing = largestPowerOfTwo(float(radius.getValue()));
    GLint viewport[4] = {};
    // Read before any change: its origin places the passes, and its size is needed to put the
    // viewport back at the end.
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto* destination = dynamic_cast<Rend::InternalTexture*>(destination_.get());
    if (!destination)
        return;
    const int32_t width = destination->getWidth(), height = destination->getHeight();
    if (width <= 0 || height <= 0)
        return; // no area to blur, and the sample spacing would divide by zero
    const GLint vx = viewport[0], vy = viewport[1];
    const float w = float(width), h = float(height);

    const EffectDrawScope drawScope;
    glColor4f(1, 1, 1, 1);
    // Viewport and projection both take the destination's size, so one texel falls on one pixel
    // and the copies transfer the picture without scaling.
    glViewport(vx, vy, width, height);
    glScissor(vx, vy, width, height);
    glEnable(GL_SCISSOR_TEST);
    {
        const OrthoScope ortho(0, w, 0, h);
        // With lastSpacing 8 the loop runs at 1, 2, 4 and 8, making eight quads and eight copies.
        // With 0 it does not run, and the destination keeps its content.
        for (int32_t i = 1; i <= lastSpacing; i *= 2) { // spacing i pixels at the edges
            // d is i / 2 texels as a share of the width. For w = 256 and i = 4 it is 4 / 512 = 1 /
            // 128, or 2 texels: at the left edge unit 1 samples 2 texels further in than unit 0,
            // at the right edge 2 texels further left, and at the centre both sample the same
            // point.
            const float d = float(i) / (2 * w), e = float(i) / (2 * h);
            // The second unit's copy is narrowed by 2d (2e) about the centre.
            const TexCoords horizontal[4] = {{0, 0, d, 0}, {0, 1, d, 1}, {1, 1, 1 - d, 1}, {1, 0, 1 - d, 0}};
            const TexCoords vertical[4] = {{0, 0, 0, e}, {0, 1, 0, 1 - e}, {1, 1, 1, 1 - e}, {1, 0, 1, e}};
            // Only the first spacing reads the source; later ones build on the result so far,
            // which the copies have left in the destination.
            const Core::Ref<Rend::Texture>& input = i == 1 ? source_ : destination_;
            beginAverage(*renderer, input);
            drawAverageQuad(w, h, horizontal);
            endAverage(*renderer, input);
            destination->copySubImage(0, 0, vx, vy, width, height);

            // Reads the horizontal result, so the copy just above must come first.
            beginAverage(*renderer, destination_);
            drawAverageQuad(w, h, vertical);
            endAverage(*renderer, destination_);
            destination->copySubImage(0, 0, vx, vy, width, height);
            if (i > lastSpacing / 2)
                break; // the next doubling would pass the last spacing (and could overflow)
        }
    }
    // The origin was never changed, so only the size differs from the pass viewport; the scissor
    // box is set to the same rectangle.
    glViewport(vx, vy, viewport[2], viewport[3]);
    glScissor(vx, vy, viewport[2], viewport[3]);
}

Core::FrameCost BoxBlurEffect::frameCost(SharedCosts&) const
{
    // A destination without area is charged nothing, in line with render, which draws nothing for
    // it.
    if (!source_ || EffectCost::textureViews(destination_.get()) <= 0)
        return {};
    // A horizontal and a vertical average per doubling of the spacing, each sampling two
    // units over the destination and copied back.
    const double passes = EffectCost::doublings(EffectCost::reach(*this, "Radius", INFINITY));
    return EffectCost::feedback(2 * passes, destination_.get(), 2);
}

} // namespace EFX
