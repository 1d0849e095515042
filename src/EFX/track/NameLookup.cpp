/*
 * Evaluates a string parameter at time 0 and looks the name up, textures in the texture library
 * and programs in the current renderer. An animated name therefore counts with its value at time
 * 0.
 */
#include "EFX/track/NameLookup.h"

#include "Core/variables/Value.h"
#include "Rend/Renderer.h"
#include "Rend/textures/TextureLibrary.h"

namespace EFX {

namespace {

std::string stringAtZero(const Core::VariableMap& parameters, std::string_view key)
{
    Core::StringValue name;
    parameters.evaluate(key, 0.0f, &name);
    return name.getValue();
}

} // namespace

Core::Ref<Rend::Texture> findTextureNamedBy(const Core::VariableMap& parameters, std::string_view key)
{
    // An empty name names nothing (an image without alias would otherwise answer to it).
    const std::string name = stringAtZero(parameters, key);
    return name.empty() ? nullptr : Rend::TextureLibrary::instance().findTexture(name);
}

Core::Ref<Rend::GLSLProgram> findGLSLProgram(const std::string& name)
{
    // Checked on each call, since the lookup goes through the global renderer.
    if (!Rend::currentRenderer)
        return nullptr;
    return Core::refCast<Rend::GLSLProgram>(Rend::currentRenderer->findProgram(name));
}

Core::Ref<Rend::GLSLProgram> findGLSLProgramNamedBy(const Core::VariableMap& parameters, std::string_view key)
{
    // Unlike for textures, an empty name is passed on to the renderer's lookup.
    return findGLSLProgram(stringAtZero(parameters, key));
}

} // namespace EFX
