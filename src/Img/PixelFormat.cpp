/*
 * Computes storage sizes for block-compressed and plain pixel formats.
 */
#include "Img/PixelFormat.h"

#include "Img/Image.h"

namespace Img {

int32_t getBlockSize(int32_t format) { return format == DXT1 ? 8 : 16; }

uint64_t getLevelSize(uint64_t width, uint64_t height, int32_t format)
{
    // Partial blocks count whole: 5 x 5 in DXT1 takes 2 * 2 * 8 = 32 bytes.
    if (format == DXT1 || format == DXT3 || format == DXT5)
        return ((width + 3) / 4) * ((height + 3) / 4) * static_cast<uint64_t>(getBlockSize(format));
    return width * height * static_cast<uint64_t>(Image::getBytesPerPixel(format));
}

} // namespace Img
