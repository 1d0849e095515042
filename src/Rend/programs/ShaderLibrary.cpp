/*
 * Holds the single shader list of the process and streams it as a count followed by the shaders.
 * instance makes the library on demand and destroyInstance drops it, after which references from
 * earlier instance calls dangle. Loading and outside additions both pass through addShader, which
 * keeps null out, so findShader can dereference each entry.
 */
#include "Rend/programs/ShaderLibrary.h"

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Stream.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <stdexcept>

namespace Rend {

namespace {

std::unique_ptr<ShaderLibrary> library;

// The smallest framed shader: "Shader" and its zero, an empty name and the state count.
constexpr size_t kMinShaderBytes = 12;

} // namespace

ShaderLibrary& ShaderLibrary::instance()
{
    // Plain new, since std::make_unique cannot reach the private constructor.
    if (!library)
        library.reset(new ShaderLibrary);
    return *library;
}

void ShaderLibrary::destroyInstance()
{
    library.reset();
}

void ShaderLibrary::read(std::istream& in)
{
    // Emptied before the count is read, so a failed read does not bring the old shaders back.
    shaders.clear();
    const uint32_t count = Core::readU32(in);
    if (!in)
        throw std::runtime_error("shader library: stream ends before the shader count");
    // At 7 + 1 + 4 = 12 bytes each, 100 shaders need at least 1200 bytes.
    Core::checkCount(in, count, kMinShaderBytes, "shader library");
    for (uint32_t i = 0; i < count; ++i)
        addShader(Core::readObject<Shader>(in));
}

void ShaderLibrary::write(std::ostream& out) const
{
    Core::writeU32(out, static_cast<uint32_t>(shaders.size()));
    for (const Core::Ref<Shader>& shader : shaders)
        Core::writeObject(out, shader);
}

void ShaderLibrary::addShader(const Core::Ref<Shader>& shader)
{
    if (shader)
        shaders.push_back(shader);
}

void ShaderLibrary::removeShader(const Core::Ref<Shader>& shader)
{
    const auto it = std::find(shaders.begin(), shaders.end(), shader);
    if (it != shaders.end())
        shaders.erase(it);
}

bool ShaderLibrary::containsShader(const Core::Ref<Shader>& shader) const
{
    return std::find(shaders.begin(), shaders.end(), shader) != shaders.end();
}

Core::Ref<Shader> ShaderLibrary::findShader(const std::string& name) const
{
    for (const Core::Ref<Shader>& shader : shaders) {
        if (shader->getName() == name)
            return shader;
    }
    return nullptr;
}

} // namespace Rend
