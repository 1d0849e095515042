// Pixel formats (their numbers are stored in content and never change), the byte
// arithmetic the loaders share and the size limits every loader applies. No storage here.
#pragma once

#include <cstdint>

namespace Img {

enum PixelFormat : int32_t {
    RED = 0,
    GREEN = 1,
    BLUE = 2,
    ALPHA = 3,
    LUMINANCE = 4,
    INTENSITY = 5,
    LUMINANCE_ALPHA = 6,
    RGB = 7,
    RGBA = 8,
    BGR = 9,  // stored and packed exactly like RGB: no byte is swapped
    BGRA = 10, // stored and packed exactly like RGBA
    DXT1 = 11, // S3TC, 8 bytes per 4 x 4 block
    DXT3 = 12, // S3TC, 16 bytes per 4 x 4 block
    DXT5 = 13, // S3TC, 16 bytes per 4 x 4 block
};

// Largest format that has single pixels (every format up to BGRA).
constexpr int32_t lastPixelFormat = BGRA;

// Bytes per 4 x 4 block: 8 for DXT1, 16 for anything else. Meant for the compressed formats.
int32_t getBlockSize(int32_t format);

// Bytes of one image level of width x height pixels (block rows rounded up for the
// compressed formats); 0 for a format without a size.
uint64_t getLevelSize(uint64_t width, uint64_t height, int32_t format);

// (54 r + 182 g + 19 b) / 255: the weights add up to 255, so white stays 255.
inline uint32_t luminance(uint32_t r, uint32_t g, uint32_t b) { return (54 * r + 182 * g + 19 * b) / 255; }
inline uint32_t scaleByAlpha(uint32_t value, uint32_t alpha) { return value * alpha / 255; }

// Splits a packed 4-byte pixel into its bytes in memory order (first = most significant).
inline void unpackRGBA(uint32_t value, uint8_t& b0, uint8_t& b1, uint8_t& b2, uint8_t& b3)
{
    b0 = static_cast<uint8_t>(value >> 24);
    b1 = static_cast<uint8_t>(value >> 16);
    b2 = static_cast<uint8_t>(value >> 8);
    b3 = static_cast<uint8_t>(value);
}

// Limits on what a file may ask the decoders to allocate: no side above maxDimension and
// no more than maxPixels pixels (a 8192 x 8192 picture; 256 MB as RGBA).
constexpr uint32_t maxDimension = 65536;
constexpr uint64_t maxPixels = uint64_t(1) << 26;

} // namespace Img
