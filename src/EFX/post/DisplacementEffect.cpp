/*
 * Draws one rectangle through a GLSL program that receives two textures and four uniforms. The
 * lookups and the drawing mode are settled in init; render evaluates the parameters, opens the
 * drawing scopes, sets the uniforms, binds the samplers and draws. The scope objects last until
 * render returns, so whatever depends on them has to stay inside it. After release the program is
 * null, and render and frameCost do nothing until init runs again.
 */
#include "EFX/post/DisplacementEffect.h"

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
#include "EFX/draw/ScreenSpace.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace EFX {

namespace {
// Names on the program's side, which must match its declarations exactly. They are separate from
// the parameter names: the parameter "Displacement Scale" has a space, the uniform
// "DisplacementScale" has none.
const std::string kMapSampler = "DisplacementMap";
const std::string kTextureSampler = "Texture";
const std::string kTexelSize = "TexelSize";
const std::string kOffset = "Offset";
const std::string kScale = "DisplacementScale";
const std::string kColor = "Color";
} // namespace

DisplacementEffect::DisplacementEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Displacement Map", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Displacement Scale", "displacement scale", Math::Vector2(1, 1));
    addParameter<Core::Vector2Variable>("Offset", "displacement offset", Math::Vector2(0, 0));
    addParameter<Core::Vector4Variable>("Color", "color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::FloatVariable>("Width", "width", 640.0f);
    addParameter<Core::FloatVariable>("Height", "height", 480.0f);
}

void DisplacementEffect::init()
{
    map_ = findTextureNamedBy(*this, "Displacement Map");
    texture_ = findTextureNamedBy(*this, "Texture");
    program_ = findGLSLProgram("displacement.glsl");
    storeDrawMode();
}

void DisplacementEffect::release()
{
    program_ = nullptr;
}

void DisplacementEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !map_ || !texture_ || !program_)
        return;
    Core::Vector2Value scale, offset;
    Core::Vector4Value color;
    Core::FloatValue width, height;
    evaluate("Displacement Scale", timeSec, &scale);
    evaluate("Offset", timeSec, &offset);
    evaluate("Color", timeSec, &color);
    evaluate("Width", timeSec, &width);
    evaluate("Height", timeSec, &height);
    const float w = width.getValue();
    const float h = height.getValue();
    // Tested ahead of the scopes, so a zero size returns before any drawing state is set, and 1 /
    // w and 1 / h below cannot divide by zero.
    if (w == 0.0f || h == 0.0f)
        return;

    const EffectDrawScope drawScope;
    glColor4f(1, 1, 1, 1);
    // The projection spans the same w x h as the rectangle drawn below, so the quad fills the
    // viewport at any size. Width and Height matter to the program through "TexelSize": 640 x 480
    // gives (0.0015625, 0.00208).
    const OrthoScope screen(0, w, 0, h);
    ProgramDraw draw(*renderer, program_);
    Rend::GLSLProgram& program = draw.program();
    program.setUniform2f(kTexelSize, 1.0f / w, 1.0f / h);
    program.setUniform2f(kOffset, offset.getValue().x, offset.getValue().y);
    program.setUniform2f(kScale, scale.getValue().x, scale.getValue().y);
    const Math::Vector4& c = color.getValue();
    program.setUniform4f(kColor, c.x, c.y, c.z, c.w);

    const int mapUnit = draw.unitOf(kMapSampler);
    const int textureUnit = draw.unitOf(kTextureSampler);
    // The environment and wrap calls act on the unit just bound, so they run only when bind
    // reports success; otherwise they would alter some other texture's state.
    if (draw.bind(mapUnit, map_))
        setPlainTextureEnvironment();
    if (draw.bind(textureUnit, texture_)) {
        // Repeating lets displaced coordinates outside 0..1 wrap round to the opposite edge. The
        // map's own wrap mode is left as it is.
        setTextureWrap(GL_TEXTURE_2D, GL_REPEAT);
        setPlainTextureEnvironment();
    }
    // The callback holds nothing but the draw, so uniforms and bindings are set once even if the
    // mode draws in several passes.
    drawWithMode(getDrawMode(), [w, h, &draw] { drawTexturedRect(0, 0, w, h, draw.weight()); });
}

Core::FrameCost DisplacementEffect::frameCost(SharedCosts&) const
{
    if (!program_)
        return {};
    return EffectCost::programRect(1, EffectCost::passes(getDrawMode()), *program_); // its virtual screen: the view
}

} // namespace EFX
