// DDSWriter: writes DDS files the way common tools do (full header with flags, pitch and
// pixel-format masks), for the layouts the reader supports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ImgTest {

struct DDSFile {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;    // slices of a volume (caps2 0x200000)
    uint32_t mipCount = 0; // 0 writes no mip-map count
    std::string fourCC;    // "DXT1", "DXT3", "DXT5" or empty for uncompressed
    uint32_t bitCount = 0; // 8, 24 or 32 when uncompressed
    uint32_t caps2 = 0;    // 0x200 (with the six face bits) for a cube map, 0x200000 for a volume
    std::vector<uint8_t> pixels; // every byte after the header
};

constexpr uint32_t ddsCubeMap = 0x200 | 0xFC00;
constexpr uint32_t ddsVolume = 0x200000;

// Bytes of all levels of one face (or of a volume's first slice set when depth is 0).
uint64_t ddsFaceSize(const DDSFile& file);

// A file whose pixels are `pixelBytes` bytes counting up from `seed`.
DDSFile makeDDS(uint32_t width, uint32_t height, const std::string& fourCC, uint32_t bitCount, uint32_t pixelBytes,
                uint8_t seed = 1);

std::vector<uint8_t> encodeDDS(const DDSFile& file);

} // namespace ImgTest
