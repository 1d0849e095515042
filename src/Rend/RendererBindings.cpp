// The renderer's GPU-side bindings: textures on the eight texture units (and the filter of a
// newly made texture), the current GLSL program with the list of programs by name, and the
// current render target with the list of targets by name ("screen" is the window).
#include "Rend/textures/Framebuffer.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Rend {

namespace {

bool validUnit(int unit)
{
    return unit >= 0 && unit < Renderer::kMaxTextureUnits;
}

// The unit is not range-checked here, so callers pass it through validUnit first or count within
// the limit. Without GL_ARB_multitexture the call does nothing and later texture calls go to the
// one unit there is.
void activateUnit(int unit)
{
    if (GLEW_ARB_multitexture)
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

bool samplersUsable()
{
    return GLEW_ARB_multitexture && GLSLProgram::isSupported();
}

} // namespace

// The handle is taken by value because the unbind below clears the unit's slot: a caller may pass
// that very slot, and the copy keeps the texture alive until it is stored again. A null texture
// just empties the unit. The unit stays active afterwards, which beginTextureState relies on when
// it sets the environment.
void Renderer::bindTexture(int unit, Core::Ref<Texture> texture)
{
    if (!validUnit(unit))
        return;
    if (textureUnits[unit])
        unbindTexture(unit);
    activateUnit(unit);
    if (texture)
        texture->bind();
    textureUnits[unit] = texture;
}

void Renderer::unbindTexture(int unit, const Core::Ref<Texture>&)
{
    if (!validUnit(unit))
        return;
    // The unit is activated even when it is empty, because endTextureState goes on to switch off
    // texture generation on the active unit.
    activateUnit(unit);
    if (textureUnits[unit])
        textureUnits[unit]->unbind();
    textureUnits[unit] = nullptr;
}

void Renderer::unbindAllTextures()
{
    for (int unit = 0; unit < kMaxTextureUnits; ++unit) {
        if (!textureUnits[unit])
            continue;
        activateUnit(unit);
        textureUnits[unit]->unbind();
        textureUnits[unit] = nullptr;
    }
    // Unit 0 is left active so that code which never selects a unit works on the first one.
    activateUnit(0);
}

void Renderer::setTextureFilter(uint32_t target, int32_t mode)
{
    GLint value = GL_LINEAR;
    switch (mode) {
    case 0: value = GL_NEAREST; break;
    case 1: value = GL_LINEAR; break;
    case 2: value = GL_NEAREST_MIPMAP_NEAREST; break;
    case 3:
    case 4: value = GL_NEAREST_MIPMAP_LINEAR; break;
    case 5: value = GL_LINEAR_MIPMAP_LINEAR; break;
    default: break;
    }
    // GL accepts no mipmap filter for magnification, so modes 2 to 5 set the minification filter
    // alone and leave the other as it was. An unknown mode, say 9, ends up as GL_LINEAR for both.
    if (value == GL_NEAREST || value == GL_LINEAR)
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, value);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, value);
}

Core::Ref<Texture> Renderer::getBoundTexture(int unit) const
{
    return validUnit(unit) ? textureUnits[unit] : nullptr;
}

int Renderer::samplerUnit(const std::string& sampler) const
{
    // The result is -1 unless a program is really bound, and callers take any negative unit as "no
    // such sampler" and do nothing.
    if (!samplersUsable() || !currentProgram || !(programFlags & kProgramBound))
        return -1;
    const auto program = Core::refCast<GLSLProgram>(currentProgram);
    return program ? program->findSamplerUnit(sampler) : -1;
}

void Renderer::bindTextureBySampler(const std::string& sampler, const Core::Ref<Texture>& texture)
{
    const int unit = samplerUnit(sampler);
    if (unit >= 0)
        bindTexture(unit, texture);
}

void Renderer::unbindTextureBySampler(const std::string& sampler, const Core::Ref<Texture>& texture)
{
    const int unit = samplerUnit(sampler);
    if (unit >= 0)
        unbindTexture(unit, texture);
}

void Renderer::addProgram(const Core::Ref<Program>& program)
{
    if (program)
        programs.push_back(program);
}

void Renderer::removeProgram(const Core::Ref<Program>& program)
{
    // Only the first match goes, so a program added twice stays listed once. The current program
    // is not touched.
    const auto found = std::find(programs.begin(), programs.end(), program);
    if (found != programs.end())
        programs.erase(found);
}

Core::Ref<Program> Renderer::findProgram(const std::string& name) const
{
    for (const Core::Ref<Program>& program : programs)
        if (program->getName() == name)
            return program;
    return nullptr;
}

void Renderer::bindProgram(const Core::Ref<Program>& program)
{
    if (!program)
        return;
    if (currentProgram)
        currentProgram->unbind();
    currentProgram = program;
    // The count lets finishProgramDraws notice a program that was bound and unbound again in the
    // meantime.
    ++programBinds;
    program->bind();
    // Uniforms go to the program in use, so the time is set after bind.
    if (auto* glsl = dynamic_cast<GLSLProgram*>(program.get()))
        glsl->setUniform1f("time", static_cast<float>(getTime()));
    programFlags |= kProgramBound;
}

void Renderer::finishDrawing() const
{
    if (finishEachNode)
        glFinish();
}

void Renderer::finishProgramDraws(uint32_t bindsBefore) const
{
    // With bindsBefore at 5, a node that binds and unbinds one program leaves no current program
    // but a count of 6, so the wait still happens.
    if (finishEachNode && (currentProgram || programBinds != bindsBefore))
        glFinish();
}

// Taken by value because applyDefaultStates passes currentProgram itself: with a reference,
// clearing the member would leave nothing to unbind.
void Renderer::unbindProgram(Core::Ref<Program> program)
{
    if (!program)
        return;
    currentProgram = nullptr;
    program->unbind();
    programFlags &= ~kProgramBound;
}

Core::Ref<PBuffer> Renderer::createRenderTarget(const std::string& name, int width, int height, bool mipmap)
{
    // Off-screen targets are framebuffer objects with a packed depth-stencil buffer; drivers
    // without them have no render targets on this platform.
    if (!GLEW_EXT_framebuffer_object || !GLEW_EXT_packed_depth_stencil)
        throw std::runtime_error("render target '" + name +
                                 "': the driver lacks GL_EXT_framebuffer_object or GL_EXT_packed_depth_stencil");
    // The target reserves its memory on the show's account before the driver is asked for
    // any: a file names the sizes, up to the driver's limit.
    Core::Ref<PBuffer> target(new Framebuffer);
    target->setName(name);
    target->create(width, height, mipmap);
    // The target is listed after create, so an exception there leaves the list unchanged. Names
    // are not checked for duplicates; findRenderTarget returns the earliest.
    renderTargets.push_back(target);
    return target;
}

Core::Ref<PBuffer> Renderer::findRenderTarget(const std::string& name) const
{
    for (const Core::Ref<PBuffer>& target : renderTargets)
        if (target->getName() == name)
            return target;
    return nullptr;
}

void Renderer::setRenderTarget(const std::string& name)
{
    if (currentRenderTarget) {
        currentRenderTarget->end();
        currentRenderTarget = nullptr;
    }
    if (name == "screen")
        return;
    // An unknown name gives null, which leaves the window as the target, just like "screen".
    currentRenderTarget = findRenderTarget(name);
    if (currentRenderTarget)
        currentRenderTarget->begin();
}

void Renderer::beginFrame()
{
    if (currentRenderTarget) {
        setViewport(0, 0, currentRenderTarget->getWidth(), currentRenderTarget->getHeight());
        currentRenderTarget->begin();
    } else {
        setViewport(0, 0, windowWidth, windowHeight);
    }
    // The mask is reset before the defaults are applied, since a kind masked in the last frame
    // would otherwise skip its default.
    resetStateMask();
    applyDefaultStates();
}

void Renderer::endFrame()
{
    if (currentRenderTarget) {
        currentRenderTarget->end();
        resetViewport();
    } else {
        swapBuffers();
    }
}

void Renderer::releaseBindings()
{
    for (Core::Ref<Texture>& texture : textureUnits)
        texture = nullptr;
    // The references are dropped without unbinding anything in GL.
    currentProgram = nullptr;
    programFlags = 0;
    programs.clear();
    currentRenderTarget = nullptr;
    // Each target is released explicitly, because a reference held elsewhere would keep the object
    // alive after the list is cleared.
    for (const Core::Ref<PBuffer>& target : renderTargets)
        target->release();
    renderTargets.clear();
}

} // namespace Rend
