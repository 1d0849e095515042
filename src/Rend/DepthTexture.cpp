/*
 * Keeps a named depth texture that is filled from the depth buffer and sampled through a depth
 * comparison. The size comes from read() or setSize(); create() allocates the storage, and bind()
 * and both copy methods call it first, so callers need not. Sampling is enabled by bind() and
 * disabled again by unbind().
 */
#include "Rend/DepthTexture.h"

#include "Core/Stream.h"

#include <GL/glew.h>

namespace Rend {

void DepthTexture::read(std::istream& in)
{
    // The order must match write(). The values go into locals first, so a read that throws leaves
    // the old name and size in place.
    Texture::read(in);
    const std::string name = Core::readString(in);
    const int32_t width = Core::readI32(in);
    const int32_t height = Core::readI32(in);
    setName(name);
    setSize(width, height);
}

void DepthTexture::write(std::ostream& out)
{
    Texture::write(out);
    Core::writeString(out, name_);
    Core::writeI32(out, width_);
    Core::writeI32(out, height_);
}

void DepthTexture::setSize(int32_t width, int32_t height)
{
    if (texture)
        return;
    width_ = width;
    height_ = height;
}

void DepthTexture::create()
{
    if (hasLiveTexture())
        return;
    // Checked before a GL name is made, so a refused size leaves the texture handle as it was.
    checkTextureSize("depth texture '" + name_ + "'", width_, height_);
    texture = makeGlTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
    // The null pointer reserves storage without filling it; the depths are undefined until a copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glDisable(GL_TEXTURE_2D);
}

void DepthTexture::bind()
{
    create();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY);
    // Sampling now yields the result of testing the third texture coordinate against the stored
    // depth, and the intensity mode above spreads it over all four channels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
}

void DepthTexture::unbind()
{
    glDisable(GL_TEXTURE_2D);
}

void DepthTexture::beginCopy()
{
    create();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
}

void DepthTexture::copyImage(int32_t x, int32_t y, int32_t width, int32_t height)
{
    beginCopy();
    // This respecifies level 0 at the size passed in, whereas copySubImage() writes into existing
    // storage, which its rectangle must fit.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, x, y, width, height, 0);
    glDisable(GL_TEXTURE_2D);
}

void DepthTexture::copySubImage(int32_t xOffset, int32_t yOffset, int32_t x, int32_t y, int32_t width,
                                int32_t height)
{
    beginCopy();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, x, y, width, height);
    glDisable(GL_TEXTURE_2D);
}

} // namespace Rend
