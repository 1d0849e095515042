/*
 * Creates a blank texture from the stored size, format and filter when bind or a copy first needs
 * it. Once it exists, read and setSize leave its format alone, so the fields keep describing what
 * GL holds.
 */
#include "Rend/textures/InternalTexture.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"
#include "Rend/textures/ScopedTextureUpload.h"

#include <GL/glew.h>

#include <stdexcept>

namespace Rend {

InternalTexture::InternalTexture()
{
    target = GL_TEXTURE_2D;
}

void InternalTexture::read(std::istream& in)
{
    CopyTexture::read(in);
    const int32_t format = Core::readI32(in);
    // The format is read from the stream either way, so the stream position stays right even when
    // the value is dropped.
    if (!texture)
        format_ = format;
}

void InternalTexture::write(std::ostream& out)
{
    CopyTexture::write(out);
    Core::writeI32(out, format_);
}

void InternalTexture::setSize(int32_t width, int32_t height, int32_t format)
{
    if (texture)
        return;
    // Goes first because it throws when the memory is refused; the old format then stays with the
    // old size.
    setTextureSize(width, height);
    format_ = format;
}

void InternalTexture::create()
{
    const GlFormat glFormat = glFormatOf(format_);
    if (glFormat.internalFormat == 0 || isCompressedFormat(format_))
        throw std::runtime_error("internal texture '" + name_ + "': pixel format " + std::to_string(format_) +
                                 " cannot be rendered into");
    checkTextureSize(describe(), width_, height_);

    const ScopedTextureUpload keep(GL_TEXTURE_2D);
    // A live texture keeps its GL name and has its image defined anew, which discards its
    // contents.
    if (!hasLiveTexture())
        texture = makeGlTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
    Renderer::setTextureFilter(GL_TEXTURE_2D, filter);
    // Set before level 0 is defined, so that GL builds the lower levels along with it.
    if (wantsMipmaps(filter))
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, glFormat.internalFormat, width_, height_, 0, glFormat.pixelFormat,
                 GL_UNSIGNED_BYTE, nullptr);
}

void InternalTexture::bind()
{
    if (!hasLiveTexture())
        create();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // The matrix stays loaded until unbind puts the identity back, so the two calls belong in
    // pairs.
    loadFlippedTextureMatrix();
}

void InternalTexture::unbind()
{
    if (!texture)
        return;
    loadIdentityTextureMatrix();
    glDisable(GL_TEXTURE_2D);
}

void InternalTexture::beginCopy()
{
    if (!texture)
        create();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
    // With this on, each copy into level 0 makes GL rebuild the lower levels.
    if (wantsMipmaps(filter))
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
}

uint32_t InternalTexture::copyFormat() const
{
    return glFormatOf(format_).internalFormat;
}

} // namespace Rend
