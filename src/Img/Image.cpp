/*
 * Maps a pixel format to its size at one byte per channel, with 0 for a format not listed.
 */
#include "Img/Image.h"

#include "Img/PixelFormat.h"

namespace Img {

int32_t Image::getBytesPerPixel(int32_t format)
{
    switch (format) {
    case RED:
    case GREEN:
    case BLUE:
    case ALPHA:
    case LUMINANCE:
    case INTENSITY:
        return 1;
    case LUMINANCE_ALPHA:
        return 2;
    case RGB:
    case BGR:
        return 3;
    case RGBA:
    case BGRA:
        return 4;
    default:
        return 0;
    }
}

} // namespace Img
