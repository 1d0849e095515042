/*
 * Keeps a named colour texture that starts without pixels and is filled by copying from the frame
 * buffer. Size and format come from read() or setSize(), and create() turns them into GL storage
 * when bind() or a copy first needs it. bind() also loads a flipped texture matrix, which unbind()
 * resets, so the two belong in pairs.
 */
#include "Rend/InternalTexture.h"

#include "Core/Stream.h"

#include <GL/glew.h>

#include <stdexcept>

namespace Rend {

InternalTexture::InternalTexture()
{
    target = GL_TEXTURE_2D;
}

void InternalTexture::read(std::istream& in)
{
    Texture::read(in);
    const std::string name = Core::readString(in);
    const int32_t width = Core::readI32(in);
    const int32_t height = Core::readI32(in);
    const int32_t format = Core::readI32(in);
    setName(name);
    setSize(width, height, format);
}

void InternalTexture::write(std::ostream& out)
{
    Texture::write(out);
    Core::writeString(out, name_);
    Core::writeI32(out, width_);
    Core::writeI32(out, height_);
    Core::writeI32(out, format_);
}

void InternalTexture::setSize(int32_t width, int32_t height, int32_t format)
{
    // Size and format are frozen while a texture handle is held, so copyImage() keeps using the
    // format the storage was created with.
    if (texture)
        return;
    width_ = width;
    height_ = height;
    format_ = format;
}

// On a live texture this keeps the GL name but respecifies level 0, which discards its pixels;
// bind() therefore tests for a live texture before calling it.
void InternalTexture::create()
{
    const GlFormat glFormat = glFormatOf(format_);
    // Formats are refused before GL is touched, so a throw leaves the texture handle as it was.
    if (glFormat.internalFormat == 0 || isCompressedFormat(format_))
        throw std::runtime_error("internal texture '" + name_ + "': pixel format " + std::to_string(format_) +
                                 " cannot be rendered into");
    checkTextureSize("internal texture '" + name_ + "'", width_, height_);

    if (!hasLiveTexture())
        texture = makeGlTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
    setTextureFilter(GL_TEXTURE_2D, filter);
    // Set before level 0 is specified, because GL rebuilds the smaller levels when level 0
    // changes; without them a mipmap filter would find the texture incomplete.
    if (wantsMipmaps(filter))
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, glFormat.internalFormat, width_, height_, 0, glFormat.pixelFormat,
                 GL_UNSIGNED_BYTE, nullptr);
    glDisable(GL_TEXTURE_2D);
}

void InternalTexture::bind()
{
    if (!hasLiveTexture())
        create();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.get());
    loadFlippedTextureMatrix();
}

void InternalTexture::unbind()
{
    // Without a texture handle both the texture matrix and the enable state are left alone.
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
    // The copy that follows writes level 0, and this setting makes GL derive the smaller levels
    // from the new pixels.
    if (wantsMipmaps(filter))
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
}

void InternalTexture::copyImage(int32_t x, int32_t y, int32_t width, int32_t height)
{
    beginCopy();
    // Level 0 is redefined at the size passed in, in the texture's own format.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, glFormatOf(format_).internalFormat, x, y, width, height, 0);
    glDisable(GL_TEXTURE_2D);
}

void InternalTexture::copySubImage(int32_t xOffset, int32_t yOffset, int32_t x, int32_t y, int32_t width,
                                   int32_t height)
{
    beginCopy();
    // Only the rectangle at the offsets is replaced; it must fit inside the storage that exists,
    // or GL rejects the copy.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, x, y, width, height);
    glDisable(GL_TEXTURE_2D);
}

} // namespace Rend
