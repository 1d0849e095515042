/*
 * Does the whole load inside read(): the base class takes in the bytes, the program is built from
 * them, and it joins the renderer's list only if nothing threw.
 */
#include "Rend/programs/GLSLResource.h"

#include "Rend/programs/GLSLProgram.h"
#include "Rend/Renderer.h"

#include <stdexcept>

namespace Rend {

void GLSLResource::read(std::istream& in)
{
    Core::Resource::read(in);
    if (!currentRenderer)
        throw std::runtime_error("GLSL resource \"" + getName() + "\" read before the renderer exists");
    Core::Ref<GLSLProgram> program(new GLSLProgram);
    program->loadFromResource(Core::Ref<Core::Resource>(this));
    program->setName(getName());
    currentRenderer->addProgram(program);
}

} // namespace Rend
