// EFX::Node's drawing-mode blend operations: the rows of EFX/track/DrawModes.h applied to GL.
#include "EFX/track/DrawModes.h"
#include "EFX/track/Node.h"

namespace EFX {

namespace {

// Both extensions are required together, so beginBlend and endBlend either both act or both leave
// the GL state alone.
bool hasBlendExtensions()
{
    return GLEW_EXT_blend_minmax && GLEW_EXT_blend_subtract;
}

// A row that names neither of the two extensions counts as supported.
bool hasExtension(DrawMode::Extension extension)
{
    switch (extension) {
    case DrawMode::Extension::BlendSubtract: return GLEW_EXT_blend_subtract;
    case DrawMode::Extension::BlendMinMax: return GLEW_EXT_blend_minmax;
    default: return true;
    }
}

void apply(const BlendSetup& blend)
{
    glBlendEquationEXT(blend.equation);
    glBlendFunc(blend.sourceFactor, blend.destinationFactor);
}

} // namespace

void Node::beginBlend(int mode)
{
    const DrawMode* row = findDrawMode(mode);
    if (!row || !hasBlendExtensions())
        return;
    glEnable(GL_BLEND);
    apply(row->blend);
}

// The mode is not looked at: the state is reset even for a mode that beginBlend ignored.
void Node::endBlend(int mode)
{
    if (!hasBlendExtensions())
        return;
    glBlendEquationEXT(GL_FUNC_ADD);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

bool Node::drawsNothing(int mode, const Math::Vector4& color)
{
    const DrawMode* row = findDrawMode(mode);
    // A NaN alpha compares unequal to zero, so such a draw is kept.
    if (!row || !hasBlendExtensions() || color.w != 0)
        return false;
    // True for a colour such as (1, 0, 0, 0), where only alpha is zero; (0, 0, 0, 0) gives false,
    // and keepsDestination then judges a fragment that is zero throughout.
    const bool alphaOnly = color.x != 0 || color.y != 0 || color.z != 0;
    if (!keepsDestination(*row, alphaOnly))
        return false;
    for (const GLenum adds : {GL_FOG, GL_COLOR_SUM, GL_COLOR_LOGIC_OP, GL_STENCIL_TEST})
        if (glIsEnabled(adds))
            return false;
    // The extension is tested first because glIsEnabled raises a GL error for an enum the driver
    // does not know.
    if (GLEW_ARB_fragment_program && glIsEnabled(GL_FRAGMENT_PROGRAM_ARB))
        return false;
    return !GLEW_ARB_shader_objects || glGetHandleARB(GL_PROGRAM_OBJECT_ARB) == 0;
}

bool Node::isTwoPassMode(int mode)
{
    const DrawMode* row = findDrawMode(mode);
    return row && row->twoPass;
}

// Changes the equation and factors only; blending itself must still be on from beginBlend.
void Node::beginSecondPass(int mode)
{
    const DrawMode* row = findDrawMode(mode);
    // The equation's entry point comes with GL_EXT_blend_minmax: without it a mode whose
    // second pass only needs GL_EXT_blend_subtract must not call through a null pointer.
    if (row && row->changesSecondPass && hasExtension(row->secondPassNeeds) && glBlendEquationEXT)
        apply(row->secondPass);
}

} // namespace EFX
