/*
 * Ties program and texture binding to a scope: the constructor binds the program, bind records
 * each unit before using it, and the destructor walks that record backwards.
 */
#include "EFX/draw/ProgramDraw.h"

#include "EFX/draw/ScreenSpace.h"

namespace EFX {

ProgramDraw::ProgramDraw(Rend::Renderer& renderer, const Core::Ref<Rend::GLSLProgram>& program)
    : renderer_(renderer), program_(program)
{
    renderer_.bindProgram(program_);
}

ProgramDraw::~ProgramDraw()
{
    // Pre-decrement turns the count into the index of the last recorded unit.
    while (boundCount_ > 0)
        renderer_.unbindTexture(units_[--boundCount_]);
    renderer_.unbindProgram(program_);
}

bool ProgramDraw::bind(int unit, const Core::Ref<Rend::Texture>& texture)
{
    if (unit < 0 || boundCount_ == kMaxBound)
        return false;
    // Recorded before the null check, so a unit without a texture is still unbound at the end.
    units_[boundCount_++] = unit;
    if (!texture)
        return false;
    renderer_.bindTexture(unit, texture);
    return true;
}

bool ProgramDraw::bindPlain(const std::string& sampler, const Core::Ref<Rend::Texture>& texture)
{
    if (!bind(unitOf(sampler), texture))
        return false;
    setPlainTextureEnvironment();
    return true;
}

} // namespace EFX
