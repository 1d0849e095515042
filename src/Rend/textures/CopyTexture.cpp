/*
 * Fills a texture from pixels on the screen. A size is declared and its memory reserved before the
 * OpenGL texture exists; each copy then asks the renderer to admit the work, prepares texture and
 * screen, and copies.
 */
#include "Rend/textures/CopyTexture.h"

#include "Core/stream/Stream.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>

namespace Rend {

void CopyTexture::read(std::istream& in)
{
    Texture::read(in);
    // Reads all three values before applying them, so an exception in between leaves name and size
    // as they were.
    const std::string name = Core::readString(in);
    const int32_t width = Core::readI32(in);
    const int32_t height = Core::readI32(in);
    setName(name);
    setTextureSize(width, height);
}

void CopyTexture::write(std::ostream& out)
{
    Texture::write(out);
    Core::writeString(out, name_);
    Core::writeI32(out, width_);
    Core::writeI32(out, height_);
}

void CopyTexture::setTextureSize(int32_t width, int32_t height)
{
    // Once a texture exists, the size and its reservation are fixed and the call does nothing.
    if (texture)
        return;
    // Reserved in a local first: if reserve throws, the old reservation and size stay in step.
    Core::MemoryBudget::Reservation memory;
    memory.reserve(heldBytes(width, height, 1, wantsMipmaps(filter)),
                   describe() + " " + std::to_string(width) + " x " + std::to_string(height));
    memory_ = std::move(memory);
    width_ = width;
    height_ = height;
}

bool CopyTexture::admitCopy(int32_t width, int32_t height) const
{
    if (!currentRenderer)
        return true;
    // The copied pixels, and a third more for the levels the driver then makes.
    const double levels = wantsMipmaps(filter) ? 4.0 / 3 : 1;
    // Negative sizes count as 0, and multiplying as double avoids integer overflow. A 1024 x 512
    // copy counts 524288 pixels, or about 699051 with mipmaps.
    return currentRenderer->admitWork(
        currentRenderer->pixelViews(levels * double(std::max(width, 0)) * double(std::max(height, 0))));
}

void CopyTexture::copyImage(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Checked first, so a refused copy makes none of the calls below.
    if (!admitCopy(width, height))
        return;
    beginCopy();
    if (currentRenderer)
        currentRenderer->prepareScreenRead();
    glCopyTexImage2D(GL_TEXTURE_2D, 0, copyFormat(), x, y, width, height, 0);
    glDisable(GL_TEXTURE_2D);
}

void CopyTexture::copySubImage(int32_t xOffset, int32_t yOffset, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!admitCopy(width, height))
        return;
    beginCopy();
    if (currentRenderer)
        currentRenderer->prepareScreenRead();
    // Overwrites a rectangle of level 0 without allocating; OpenGL requires it to fit inside the
    // existing image.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, x, y, width, height);
    glDisable(GL_TEXTURE_2D);
}

} // namespace Rend
