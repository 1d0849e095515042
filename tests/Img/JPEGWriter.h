// JPEGWriter: encodes test pictures to JPEG bytes in memory through libjpeg.
#pragma once

#include <cstdint>
#include <vector>

namespace ImgTest {

struct JPEGPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 3; // 3: red, green, blue; 1: grey
    bool progressive = false;
    int quality = 95;
    std::vector<uint8_t> pixels; // row 0 first, `components` bytes per pixel
};

// A smooth pattern (JPEG keeps it within a few levels) with distinct rows and columns.
JPEGPicture makeJPEGPicture(uint32_t width, uint32_t height, int components, bool progressive = false);

std::vector<uint8_t> encodeJPEG(const JPEGPicture& picture);

} // namespace ImgTest
