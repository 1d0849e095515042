/*
 * Streams a texture by name and its environment as a nested object.
 */
#include "Rend/states/TextureState.h"

#include "Core/stream/Stream.h"
#include "Rend/textures/TextureLibrary.h"

namespace Rend {

void TextureState::read(std::istream& in)
{
    State::read(in);
    samplerName = Core::readString(in);
    unit = Core::readI32(in);
    const std::string textureName = Core::readString(in);
    // A name the library does not find is not kept: the texture becomes null, and a later write
    // stores an empty name.
    texture = textureName.empty() ? nullptr : TextureLibrary::instance().findTexture(textureName);
    // If this throws, env keeps its former object, but the fields above have already changed.
    env = Core::readObject<TextureEnv>(in);
}

void TextureState::write(std::ostream& out)
{
    State::write(out);
    Core::writeString(out, samplerName);
    Core::writeI32(out, unit);
    Core::writeString(out, texture ? texture->getName() : std::string());
    Core::writeObject(out, env);
}

void TextureState::setTextureEnv(const Core::Ref<TextureEnv>& newEnv)
{
    env = newEnv ? newEnv : Core::Ref<TextureEnv>(new TextureEnv);
}

} // namespace Rend
