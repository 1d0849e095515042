/*
 * Looks up two textures and a program by name in init, then each frame runs the program over one
 * full-screen rectangle. Render needs all three and otherwise returns before touching GL state.
 * The scopes nest: enable bits, then matrices, then program and textures, and they unwind in
 * reverse.
 */
#include "EFX/image/BlendEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/StringVariable.h"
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
const std::string kBaseSampler = "Texture0";
const std::string kDecalSampler = "Texture1";
const std::string kColor = "Color";
} // namespace

BlendEffect::BlendEffect()
{
    setDrawModeNotify();
    addParameter<Core::Vector4Variable>("Color", "color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::StringVariable>("Base", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Decal", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Blender", "program", std::string(), kFlag1 | kNotify);
}

void BlendEffect::init()
{
    base_ = findTextureNamedBy(*this, "Base");
    decal_ = findTextureNamedBy(*this, "Decal");
    // Without GLSL the lookup is skipped, and a null program_ is what makes render and frameCost
    // stop early.
    if (Rend::GLSLProgram::isSupported())
        program_ = findGLSLProgramNamedBy(*this, "Blender");
    storeDrawMode();
}

void BlendEffect::release()
{
    program_ = nullptr;
    base_ = nullptr;
    decal_ = nullptr;
}

void BlendEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !base_ || !decal_ || !program_)
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);

    const EffectDrawScope drawScope;
    glColor4f(1, 1, 1, 1);
    const OrthoScope screen(0, kScreenWidth, 0, kScreenHeight); // origin bottom left, y upward
    ProgramDraw draw(*renderer, program_);
    const Math::Vector4& c = color.getValue();
    // Set once ProgramDraw has bound the program, because GL uniforms go to the program in use.
    draw.program().setUniform4f(kColor, c.x, c.y, c.z, c.w);
    const int baseUnit = draw.unitOf(kBaseSampler);
    const int decalUnit = draw.unitOf(kDecalSampler);
    // bind leaves its unit active, so the environment calls reach that unit. A sampler the program
    // does not declare gives -1, and the step is skipped.
    if (draw.bind(baseUnit, base_))
        setPlainTextureEnvironment();
    if (draw.bind(decalUnit, decal_))
        setPlainTextureEnvironment();
    // The weight scales the fill the renderer is asked to admit, so a costly program counts for
    // more than a plain quad of the same size.
    drawWithMode(getDrawMode(), [&draw] { drawTexturedRect(0, 0, kScreenWidth, kScreenHeight, draw.weight()); });
}

Core::FrameCost BlendEffect::frameCost(SharedCosts&) const
{
    // Guards the dereference below, which needs the program for its weight.
    if (!program_)
        return {};
    return EffectCost::programRect(1, EffectCost::passes(getDrawMode()), *program_); // the whole screen
}

} // namespace EFX
