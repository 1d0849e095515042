/*
 * Holds what the texture kinds share. A derived stream form starts with the filter handled here,
 * so the derived class calls these before its own fields. The matrix helpers set how coordinates
 * are read at drawing, while the format table, the byte count and the size check serve uploads and
 * memory accounting.
 */
#include "Rend/textures/Texture.h"

#include "Core/stream/Stream.h"
#include "Img/PixelFormat.h"

#include <GL/glew.h>

#include <algorithm>
#include <stdexcept>

namespace Rend {

void Texture::read(std::istream& in)
{
    filter = Core::readI32(in);
}

void Texture::write(std::ostream& out)
{
    Core::writeI32(out, filter);
}

bool Texture::hasLiveTexture() const
{
    return texture && glIsTexture(texture.get());
}

void Texture::loadFlippedTextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // GL applies the scale to a coordinate first and the translation after it: t = 0.25 becomes
    // -0.25, then 0.75.
    glTranslatef(0, 1, 0);
    glScalef(1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

void Texture::loadIdentityTextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

namespace {

// Indexed directly by the image pixel format, so the rows must stay in the order of those numbers.
constexpr GlFormat kFormats[] = {
    {GL_RGB, GL_RED},
    {GL_RGB, GL_GREEN},
    {GL_RGB, GL_BLUE},
    {GL_ALPHA, GL_ALPHA},
    {GL_LUMINANCE, GL_LUMINANCE},
    {GL_INTENSITY, GL_LUMINANCE},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA},
    {GL_RGB, GL_RGB},
    {GL_RGBA, GL_RGBA},
    {GL_RGB, GL_BGR_EXT},
    {GL_RGBA, GL_BGRA_EXT},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
};

} // namespace

GlFormat glFormatOf(int32_t pixelFormat)
{
    if (pixelFormat < 0 || pixelFormat > Img::DXT5)
        return {};
    return kFormats[pixelFormat];
}

bool isCompressedFormat(int32_t pixelFormat)
{
    return pixelFormat == Img::DXT1 || pixelFormat == Img::DXT3 || pixelFormat == Img::DXT5;
}

double heldBytes(int64_t width, int64_t height, int64_t depth, bool mipmaps)
{
    if (width < 1 || height < 1 || depth < 1)
        return 0;
    double texels = 0;
    for (;;) {
        // A 4 x 2 x 1 texture with mipmaps adds 8 + 2 + 1 = 11 texels, giving 44 bytes.
        texels += double(width) * double(height) * double(depth);
        if (!mipmaps || (width == 1 && height == 1 && depth == 1))
            return 4 * texels;
        // A side stays at 1 while longer ones go on halving; if it fell to 0, the end test would
        // never be met.
        width = std::max<int64_t>(width / 2, 1);
        height = std::max<int64_t>(height / 2, 1);
        depth = std::max<int64_t>(depth / 2, 1);
    }
}

void checkTextureSize(const std::string& what, int32_t width, int32_t height)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (width < 1 || height < 1 || width > limit || height > limit)
        throw std::runtime_error(what + ": size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " outside 1.." + std::to_string(limit));
}

} // namespace Rend
