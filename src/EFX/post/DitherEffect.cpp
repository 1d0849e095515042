/*
 * Draws a screen rectangle through one of four GLSL programs picked from a table. The mode is read
 * once in init, which stores its index and loads the matching program; render uses the same index
 * for the "Size" uniform and the pattern samplers, so program and inputs agree until the next
 * init. Colour, threshold and rectangle are evaluated on each frame. After release, render and
 * frameCost do nothing until init has run again.
 */
#include "EFX/post/DitherEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/NameLookup.h"
#include "EFX/draw/ProgramDraw.h"
#include "EFX/draw/ScreenRect.h"
#include "EFX/draw/ScreenSpace.h"
#include "Math/Scalar.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace EFX {

namespace {

// These must match the names the programs declare, letter for letter, including "Treshold". The
// samplers "Pattern1" and "Pattern2" have no space, unlike the parameters "Pattern 1" and "Pattern
// 2".
const std::string kTextureSampler = "Texture";
const std::string kPattern1Sampler = "Pattern1";
const std::string kPattern2Sampler = "Pattern2";
const std::string kColor = "Color";
const std::string kTreshold = "Treshold";
const std::string kSize = "Size";

// What each dithering mode selects. "Size" is (vw / cell, vh / cell) for the viewport
// size vw x vh, except for the average mode, which gets one pixel: (1 / vw, 1 / vh).
struct DitherMode {
    const char* programFile;
    float cellPixels; // 0: the one-pixel size of the average mode
    int patternCount; // pattern samplers looked up: "Pattern1", then "Pattern2"
};

// Indexed by the value of "Dither", so the rows must keep the order of the names listed in the
// constructor: "Random" is index 2 and selects dither_random.glsl with 64-pixel cells and one
// pattern.
const DitherMode kModes[] = {
    {"dither_average.glsl", 0.0f, 0},
    {"dither_ordered.glsl", 4.0f, 2},
    {"dither_random.glsl", 64.0f, 1},
    {"dither_awp.glsl", 32.0f, 2},
};

} // namespace

DitherEffect::DitherEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Pattern 1", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Pattern 2", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Treshold", "treshold", 0.5f);
    addParameter<Core::Vector4Variable>("Color", "color", Math::Vector4(1, 1, 1, 1));
    addEnumParameter("Dither", "dithering modes", {"Average", "Ordered", "Random", "AWP"}, "Average",
                     kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320, 240));
    addParameter<Core::IntegerVariable>("Rect. Width", "width (in pixels)", 640, kFlag1);
    addParameter<Core::IntegerVariable>("Rect. Height", "height (in pixels)", 480, kFlag1);
}

void DitherEffect::init()
{
    texture_ = findTextureNamedBy(*this, "Texture");
    pattern1_ = findTextureNamedBy(*this, "Pattern 1");
    pattern2_ = findTextureNamedBy(*this, "Pattern 2");
    Core::IntegerValue mode;
    evaluate("Dither", 0.0f, &mode);
    // Keeps the index inside the four rows of kModes: -1 becomes 0 and 9 becomes 3. The upper
    // bound has to move with the table when a row is added.
    mode_ = Math::clamp(mode.getValue(), 0, 3);
    program_ = findGLSLProgram(kModes[mode_].programFile);
    storeDrawMode();
}

void DitherEffect::release()
{
    program_ = nullptr;
    texture_ = nullptr;
    pattern1_ = nullptr;
    pattern2_ = nullptr;
}

void DitherEffect::render(Rend::Renderer* renderer, float timeSec)
{
    // The patterns are not required here: with one missing, the rectangle is still drawn.
    if (!renderer || !texture_ || !program_)
        return;
    Core::Vector4Value color;
    Core::FloatValue treshold;
    evaluate("Color", timeSec, &color);
    // "Size" is derived from the viewport and not from the rectangle, so resizing the rectangle
    // leaves the value unchanged.
    const float vw = static_cast<float>(renderer->getViewportWidth());
    const float vh = static_cast<float>(renderer->getViewportHeight());
    evaluate("Treshold", timeSec, &treshold);
    const ScreenRect rect = ScreenRect::evaluate(*this, timeSec);

    const ScreenRectScope scope(rect);
    ProgramDraw draw(*renderer, program_);
    Rend::GLSLProgram& program = draw.program();
    const Math::Vector4& c = color.getValue();
    program.setUniform4f(kColor, c.x, c.y, c.z, c.w);
    program.setUniform1f(kTreshold, treshold.getValue());
    const int textureUnit = draw.unitOf(kTextureSampler);

    const DitherMode& mode = kModes[mode_];
    // The exact comparison works because the table holds a literal 0. For a 640 x 480 viewport the
    // average mode gets (1 / 640, 1 / 480), the ordered one (160, 120) and the random one (10,
    // 7.5). Only the first case divides by the viewport size, so only it needs the guard against
    // zero.
    if (mode.cellPixels == 0.0f)
        program.setUniform2f(kSize, reciprocalOrZero(vw), reciprocalOrZero(vh));
    else
        program.setUniform2f(kSize, vw / mode.cellPixels, vh / mode.cellPixels);
    // -1 stands for a pattern the mode does not use, so its sampler is not looked up. bindPattern
    // is called all the same and changes texture state only if draw.bind accepts the unit.
    const int pattern1Unit = mode.patternCount >= 1 ? draw.unitOf(kPattern1Sampler) : -1;
    const int pattern2Unit = mode.patternCount >= 2 ? draw.unitOf(kPattern2Sampler) : -1;
    auto bindPattern = [&draw](int unit, const Core::Ref<Rend::Texture>& pattern) {
        if (draw.bind(unit, pattern)) {
            // Repeating lets a small pattern tile when its coordinates run past 1.
            setTextureWrap(GL_TEXTURE_2D, GL_REPEAT);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); // texture-coordinate generation untouched
        }
    };
    bindPattern(pattern1Unit, pattern1_);
    bindPattern(pattern2Unit, pattern2_);
    if (draw.bind(textureUnit, texture_))
        setPlainTextureEnvironment();
    rect.draw(getDrawMode(), draw.weight());
}

Core::FrameCost DitherEffect::frameCost(SharedCosts&) const
{
    if (!program_)
        return {};
    // The absolute value keeps a negative width or height from giving a negative area: -640 by 480
    // counts as 307200 pixels.
    const double pixels = std::fabs(EffectCost::reach(*this, "Rect. Width", INFINITY) *
                                    EffectCost::reach(*this, "Rect. Height", INFINITY));
    return EffectCost::programRect(EffectCost::views(pixels), EffectCost::passes(getDrawMode()), *program_);
}

} // namespace EFX
