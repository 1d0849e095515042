/*
 * Draws one texture through a GLSL program named by the content into a rectangle taken from the
 * effect's parameters. The init method resolves both names and stores the drawing mode; render
 * evaluates the values for the frame, sets up the rectangle, then the program with its uniforms
 * and sampler, and draws. After release the empty program reference keeps render and frameCost
 * idle until init finds a program again.
 */
#include "EFX/post/FilterEffect.h"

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
#include <algorithm>
#include <cmath>

namespace EFX {

namespace {
const std::string kTextureSampler = "Texture0";
const std::string kColor = "Color";
const std::string kTexelSize = "TexelSize";
} // namespace

FilterEffect::FilterEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Filter", "program", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::FloatVariable>("Width", "texture width", 256.0f);
    addParameter<Core::FloatVariable>("Height", "texture height", 256.0f);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320, 240));
    addParameter<Core::IntegerVariable>("Rect. Width", "width (in pixels)", 640, kFlag1);
    addParameter<Core::IntegerVariable>("Rect. Height", "height (in pixels)", 480, kFlag1);
}

void FilterEffect::init()
{
    texture_ = findTextureNamedBy(*this, "Texture");
    if (Rend::GLSLProgram::isSupported())
        program_ = findGLSLProgramNamedBy(*this, "Filter");
    storeDrawMode();
}

void FilterEffect::release()
{
    program_ = nullptr;
}

void FilterEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || !program_)
        return;
    Core::Vector4Value color;
    Core::FloatValue width, height;
    evaluate("Color", timeSec, &color);
    evaluate("Width", timeSec, &width);
    evaluate("Height", timeSec, &height);
    const ScreenRect rect = ScreenRect::evaluate(*this, timeSec);

    // The rectangle's scope is declared before the program's draw object, so on return draw is
    // destroyed first and the scope outlives it.
    const ScreenRectScope scope(rect);
    ProgramDraw draw(*renderer, program_);
    const Math::Vector4& c = color.getValue();
    draw.program().setUniform4f(kColor, c.x, c.y, c.z, c.w);
    // The texel size comes from the "Width" and "Height" parameters, not from the texture itself:
    // the default 256 gives 1/256, about 0.0039. A texture of another size needs both set to
    // match.
    draw.program().setUniform2f(kTexelSize, reciprocalOrZero(width.getValue()), reciprocalOrZero(height.getValue()));
    draw.bindPlain(kTextureSampler, texture_);
    rect.draw(getDrawMode(), draw.weight());
}

Core::FrameCost FilterEffect::frameCost(SharedCosts&) const
{
    if (!program_)
        return {};
    // A negative side still counts as area: reaches of -640 and 480 give 307200 pixels.
    const double pixels = std::fabs(EffectCost::reach(*this, "Rect. Width", INFINITY) *
                                    EffectCost::reach(*this, "Rect. Height", INFINITY));
    return EffectCost::programRect(EffectCost::views(pixels), EffectCost::passes(getDrawMode()), *program_);
}

} // namespace EFX
