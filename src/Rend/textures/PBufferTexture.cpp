/*
 * Forwards the texture interface to a shared render target: reading makes the target through the
 * current renderer, and binding uses its colour buffer. Without a target, bind and unbind do
 * nothing.
 */
#include "Rend/textures/PBufferTexture.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

namespace Rend {

namespace {
// getName returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoName;
}

PBufferTexture::PBufferTexture()
{
    target = GL_TEXTURE_2D;
}

void PBufferTexture::read(std::istream& in)
{
    Texture::read(in);
    const std::string name = Core::readString(in);
    const int32_t width = Core::readI32(in);
    const int32_t height = Core::readI32(in);
    const bool mipmap = Core::readByte(in) != 0;
    // Every field has been read by now, so the stream stands at the next item even when no target
    // is made.
    if (name.empty())
        return;
    if (currentRenderer)
        setBuffer(currentRenderer->createRenderTarget(name, width, height, mipmap));
    else // the memory counts as if the target were made, so what a renderer refuses fails without one too
        unmade_ = PBuffer::reserveMemory(name, width, height, mipmap);
}

void PBufferTexture::write(std::ostream& out)
{
    Texture::write(out);
    Core::writeString(out, getName());
    Core::writeI32(out, buffer_ ? buffer_->getWidth() : 0);
    Core::writeI32(out, buffer_ ? buffer_->getHeight() : 0);
    Core::writeByte(out, buffer_ && buffer_->hasMipmaps() ? 1 : 0);
}

const std::string& PBufferTexture::getName() const
{
    return buffer_ ? buffer_->getName() : kNoName;
}

void PBufferTexture::bind()
{
    if (!buffer_)
        return;
    buffer_->bindTexture();
    loadFlippedTextureMatrix();
}

void PBufferTexture::unbind()
{
    if (!buffer_)
        return;
    buffer_->releaseTexture();
    // Undoes the flipped matrix from bind, so later textures are not drawn upside down.
    loadIdentityTextureMatrix();
}

} // namespace Rend
