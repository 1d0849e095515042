// NameLookup: how effects resolve the names their parameters hold into the renderer's
// objects, once per init. Absent names, and a missing renderer, give null.
#pragma once

#include "Core/Ref.h"
#include "Core/variables/VariableMap.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/Texture.h"

#include <string>
#include <string_view>

namespace EFX {

// The texture library's texture named by the string parameter `key` at time 0; null for
// an empty name.
Core::Ref<Rend::Texture> findTextureNamedBy(const Core::VariableMap& parameters, std::string_view key);

// The current renderer's program of that name when it is a GLSL program.
Core::Ref<Rend::GLSLProgram> findGLSLProgram(const std::string& name);

// The same, with the name taken from the string parameter `key` at time 0.
Core::Ref<Rend::GLSLProgram> findGLSLProgramNamedBy(const Core::VariableMap& parameters, std::string_view key);

} // namespace EFX
