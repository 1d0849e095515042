// PNGWriter: encodes test pictures to PNG bytes in memory through libpng, and gives the
// 8-bit red, green, blue, alpha a decoder should deliver for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ImgTest {

struct PNGPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;         // height rows packed as libpng stores them (16-bit big-endian)
    std::vector<uint8_t> palette;      // red, green, blue triples of a palette picture
    std::vector<uint8_t> paletteAlpha; // tRNS entries of a palette picture
    std::vector<uint16_t> transparentKey; // tRNS colour of a grey (1 sample) or RGB (3) picture
};

// A picture filled with a deterministic pattern that uses every sample value range.
PNGPicture makePNGPicture(uint32_t width, uint32_t height, int colorType, int bitDepth, bool interlaced = false);

// The samples of pixel (x, y) of a grey or RGB picture, as a transparentKey that makes it
// (and every pixel of the same colour) transparent.
std::vector<uint16_t> keyOfPixel(const PNGPicture& picture, uint32_t x, uint32_t y);

std::vector<uint8_t> encodePNG(const PNGPicture& picture);

// Red, green, blue, alpha per pixel, row 0 first, as libpng expands and strips them.
std::vector<uint8_t> expectedRGBA(const PNGPicture& picture);

// Patching valid files into damaged ones.
void put32BE(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
// Rewrites the CRC of the chunk starting at `offset` so only its contents are wrong.
void fixChunkCRC(std::vector<uint8_t>& bytes, size_t offset);
// Puts a chunk header declaring `length` bytes, and `text`, in front of the chunk at `offset`.
void insertChunk(std::vector<uint8_t>& bytes, size_t offset, const char* type, uint32_t length,
                 const std::string& text);

} // namespace ImgTest
