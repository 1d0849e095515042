// The conversions from decoded 8-bit samples to a requested pixel format, one pixel at a
// time and a row at a time. PNG rows carry red, green, blue[, alpha]; JPEG rows red, green,
// blue. The two differ for LUMINANCE and INTENSITY: PNG keeps the third byte, JPEG
// takes the luminance. Formats without single pixels convert to 0.
#pragma once

#include <cstdint>

namespace Img {

// Packed value (first stored byte most significant) of one PNG pixel in `format`.
uint32_t convertPixel(const uint8_t* pixel, bool hasAlpha, int32_t format);
// Packed value of one JPEG pixel (red, green, blue) in `format`.
uint32_t convertRGBPixel(const uint8_t* pixel, int32_t format);

// Converts `count` pixels of `channels` bytes (3 or 4) into `destination`, stored in the
// format's bytes per pixel. `format` must have single pixels (0 to BGRA).
void convertPNGRow(const uint8_t* source, int channels, int32_t format, uint8_t* destination, uint32_t count);
void convertJPEGRow(const uint8_t* source, int32_t format, uint8_t* destination, uint32_t count);

} // namespace Img
