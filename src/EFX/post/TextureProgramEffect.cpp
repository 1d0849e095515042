/*
 * Draws one texture over the whole virtual screen through a program whose file name the derived
 * class fixes. The constructor records that name and an optional float key; init looks up texture
 * and program, and render evaluates the parameters and passes them as uniforms before drawing. The
 * float key serves as both parameter name and uniform name, so changing it changes both.
 */
#include "EFX/post/TextureProgramEffect.h"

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
#include "EFX/draw/ProgramDraw.h"
#include "EFX/draw/ScreenPlacement.h"
#include "EFX/draw/ScreenSpace.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace EFX {

namespace {
const std::string kTextureSampler = "Texture";
const std::string kColorUniform = "Color";
} // namespace

// The programFile pointer must not be null, since it becomes a std::string; a null floatKey turns
// into the empty string, which render reads as no float uniform.
TextureProgramEffect::TextureProgramEffect(const char* programFile, const char* floatKey,
                                           const char* floatDescription, float floatDefault)
    : programFile_(programFile), floatKey_(floatKey ? floatKey : "")
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector4Variable>("Color", "color", Math::Vector4(1, 1, 1, 1));
    if (floatKey)
        addParameter<Core::FloatVariable>(floatKey, floatDescription, floatDefault);
}

void TextureProgramEffect::init()
{
    texture_ = findTextureNamedBy(*this, "Texture");
    program_ = findGLSLProgram(programFile_);
    storeDrawMode();
}

void TextureProgramEffect::release()
{
    program_ = nullptr;
}

void TextureProgramEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !texture_ || !program_)
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);
    Core::FloatValue own;
    if (!floatKey_.empty())
        evaluate(floatKey_, timeSec, &own);

    const EffectDrawScope drawScope;
    glColor4f(1, 1, 1, 1);
    const OrthoScope screen(0, kScreenWidth, 0, kScreenHeight); // origin bottom left, y upward
    // Declared after both scopes, so it is destroyed first, before the projection and the draw
    // set-up end.
    ProgramDraw draw(*renderer, program_);
    const Math::Vector4& c = color.getValue();
    draw.program().setUniform4f(kColorUniform, c.x, c.y, c.z, c.w);
    if (!floatKey_.empty())
        draw.program().setUniform1f(floatKey_, own.getValue());
    draw.bindPlain(kTextureSampler, texture_);
    drawWithMode(getDrawMode(), [&draw] { drawTexturedRect(0, 0, kScreenWidth, kScreenHeight, draw.weight()); });
}

Core::FrameCost TextureProgramEffect::frameCost(SharedCosts&) const
{
    if (!texture_ || !program_)
        return {};
    // The area is the constant 1 because this rectangle has no size parameters, unlike
    // FilterEffect, which derives it from its width and height.
    return EffectCost::programRect(1, EffectCost::passes(getDrawMode()), *program_); // the whole screen
}

} // namespace EFX
