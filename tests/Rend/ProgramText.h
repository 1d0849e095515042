// GLSL programs for the tests and benchmarks: a program loaded from text under a name,
// and, where PLAYER_SHOW_GLSL_DIR names the show's program folder, one of its files read
// by name. Needs no window until the program is bound.
#pragma once

#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "Rend/programs/GLSLProgram.h"

#include <cstdint>
#include <string>

#ifdef PLAYER_SHOW_GLSL_DIR
#include <fstream>
#include <sstream>
#endif

namespace RendTest {

// The resource and the program both carry the name.
inline Core::Ref<Rend::GLSLProgram> programFromText(const std::string& name, const std::string& text)
{
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName(name);
    resource->setData(text.data(), static_cast<uint32_t>(text.size()));
    Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
    program->setName(name);
    program->loadFromResource(resource);
    return program;
}

#ifdef PLAYER_SHOW_GLSL_DIR
// The text of the show's program file; empty when there is none.
inline std::string showProgramText(const std::string& file)
{
    std::ifstream in(std::string(PLAYER_SHOW_GLSL_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
#endif

} // namespace RendTest
