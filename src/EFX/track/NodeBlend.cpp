// EFX::Node's drawing-mode blend operations: the rows of EFX/track/DrawModes.h applied to GL.
#include "EFX/track/DrawModes.h"
#include "EFX/track/Node.h"

namespace EFX {

namespace {

bool hasBlendExtensions()
{
    return GLEW_EXT_blend_minmax && GLEW_EXT_blend_subtract;
}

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

void Node::endBlend(int mode)
{
    if (!hasBlendExtensions())
        return;
    glBlendEquationEXT(GL_FUNC_ADD);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

bool Node::isTwoPassMode(int mode)
{
    const DrawMode* row = findDrawMode(mode);
    return row && row->twoPass;
}

void Node::beginSecondPass(int mode)
{
    const DrawMode* row = findDrawMode(mode);
    // The equation's entry point comes with GL_EXT_blend_minmax: without it a mode whose
    // second pass only needs GL_EXT_blend_subtract must not call through a null pointer.
    if (row && row->changesSecondPass && hasExtension(row->secondPassNeeds) && glBlendEquationEXT)
        apply(row->secondPass);
}

} // namespace EFX
