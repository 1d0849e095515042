/*
 * Converts rows of decoded samples into the bytes of a requested format. convertPNGRow and
 * convertJPEGRow choose the per-pixel rule, convertRow picks the format once per row, and
 * convertRowAs loops over the pixels. Each pixel becomes a packed value that PixelBuffer::store
 * writes out, so the packing order here and the store order there must agree.
 */
#include "Img/PixelConversion.h"

#include "Img/Image.h"
#include "Img/PixelBuffer.h"
#include "Img/PixelFormat.h"

namespace Img {

namespace {

// Arguments must lie in 0 to 255, or their bits spill into the neighbouring byte. bytes2(0x12,
// 0x34) gives 0x1234, stored as 0x12 then 0x34.
uint32_t bytes2(uint32_t b0, uint32_t b1) { return (b0 << 8) | b1; }
uint32_t bytes3(uint32_t b0, uint32_t b1, uint32_t b2) { return (b0 << 16) | (b1 << 8) | b2; }
uint32_t bytes4(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3)
{
    return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

// Converts a row with the format fixed at compile time, so the per-pixel conversion and
// the byte stores fold into straight-line code; `convert(pixel, format)` gives the value.
template <int32_t Format, class Convert>
void convertRowAs(const uint8_t* source, int channels, uint8_t* destination, uint32_t count, Convert convert)
{
    constexpr int32_t bytesPerPixel = Image::getBytesPerPixel(Format);
    // The two pointers advance by different steps: RGBA samples going to LUMINANCE_ALPHA move 4
    // bytes in the source and 2 in the destination.
    for (uint32_t x = 0; x < count; ++x, source += channels, destination += bytesPerPixel)
        PixelBuffer::store(destination, bytesPerPixel, convert(source, Format));
}

template <class Convert>
void convertRow(const uint8_t* source, int channels, int32_t format, uint8_t* destination, uint32_t count,
                Convert convert)
{
    // A new format needs a case here as well as in convertPixel; without one the destination row
    // stays unwritten.
    switch (format) {
    case RED: return convertRowAs<RED>(source, channels, destination, count, convert);
    case GREEN: return convertRowAs<GREEN>(source, channels, destination, count, convert);
    case BLUE: return convertRowAs<BLUE>(source, channels, destination, count, convert);
    case ALPHA: return convertRowAs<ALPHA>(source, channels, destination, count, convert);
    case LUMINANCE: return convertRowAs<LUMINANCE>(source, channels, destination, count, convert);
    case INTENSITY: return convertRowAs<INTENSITY>(source, channels, destination, count, convert);
    case LUMINANCE_ALPHA: return convertRowAs<LUMINANCE_ALPHA>(source, channels, destination, count, convert);
    case RGB: return convertRowAs<RGB>(source, channels, destination, count, convert);
    case RGBA: return convertRowAs<RGBA>(source, channels, destination, count, convert);
    case BGR: return convertRowAs<BGR>(source, channels, destination, count, convert);
    case BGRA: return convertRowAs<BGRA>(source, channels, destination, count, convert);
    default: return; // no single pixels to store
    }
}

} // namespace

uint32_t convertPixel(const uint8_t* pixel, bool hasAlpha, int32_t format)
{
    const uint32_t r = pixel[0], g = pixel[1], b = pixel[2];
    // Without alpha the fourth byte must not be read: it belongs to the next pixel or lies past
    // the end of the row. Such pixels count as opaque.
    const uint32_t a = hasAlpha ? pixel[3] : 255;
    switch (format) {
    case RED:
        return r;
    case GREEN:
        return g;
    case BLUE:
        return b;
    case ALPHA:
        // With no alpha to copy, brightness stands in for it: pure red gives 54 * 255 / 255 = 54.
        return hasAlpha ? a : luminance(r, g, b);
    case LUMINANCE:
    case INTENSITY:
        return b;
    case LUMINANCE_ALPHA: {
        const uint32_t l = luminance(r, g, b);
        // Luminance is multiplied by alpha before packing: 200 at alpha 128 becomes 100, packed as
        // 0x6480. Without alpha, both bytes hold the luminance.
        return hasAlpha ? bytes2(scaleByAlpha(l, a), a) : bytes2(l, l);
    }
    case RGB:
    case BGR:
        // The PNG loader writes RGB and BGR rows in place without calling this, so the order must
        // stay that of the samples.
        return bytes3(r, g, b);
    case RGBA:
    case BGRA:
        return bytes4(r, g, b, a);
    default:
        return 0;
    }
}

uint32_t convertRGBPixel(const uint8_t* pixel, int32_t format)
{
    // Only luminance and intensity differ from a PNG pixel without alpha.
    if (format == LUMINANCE || format == INTENSITY)
        return luminance(pixel[0], pixel[1], pixel[2]);
    return convertPixel(pixel, false, format);
}

void convertPNGRow(const uint8_t* source, int channels, int32_t format, uint8_t* destination, uint32_t count)
{
    // Any count other than 4 is read as 3 bytes per pixel.
    if (channels == 4)
        convertRow(source, 4, format, destination, count,
                   [](const uint8_t* pixel, int32_t f) { return convertPixel(pixel, true, f); });
    else
        convertRow(source, 3, format, destination, count,
                   [](const uint8_t* pixel, int32_t f) { return convertPixel(pixel, false, f); });
}

void convertJPEGRow(const uint8_t* source, int32_t format, uint8_t* destination, uint32_t count)
{
    convertRow(source, 3, format, destination, count,
               [](const uint8_t* pixel, int32_t f) { return convertRGBPixel(pixel, f); });
}

} // namespace Img
