/*
 * Turns a DDSFile description into file bytes behind a hand-built 128-byte header. A caller gets
 * the description from makeDDS, sets mip count, depth or caps2 on it, and passes it to encodeDDS.
 * ddsFaceSize tells how many pixel bytes a face needs, so the mip count has to be set before
 * asking it.
 */
#include "DDSWriter.h"

#include "Img/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace ImgTest {

namespace {

void put32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(value >> (8 * i));
}

int32_t formatOf(const DDSFile& file)
{
    if (file.fourCC == "DXT1")
        return Img::DXT1;
    if (file.fourCC == "DXT3")
        return Img::DXT3;
    if (file.fourCC == "DXT5")
        return Img::DXT5;
    // Any code other than the three above also ends here and is judged by its bit count.
    return file.bitCount == 8 ? Img::INTENSITY : file.bitCount == 24 ? Img::RGB : Img::RGBA;
}

} // namespace

uint64_t ddsFaceSize(const DDSFile& file)
{
    uint64_t total = 0;
    // A mip count of 0 still counts level 0. Sides halve but stop at 1: 64 x 64 in DXT5 with 7
    // levels gives 4096 + 1024 + 256 + 64 + 16 + 16 + 16 = 5488.
    for (uint32_t level = 0; level < std::max<uint32_t>(file.mipCount, 1); ++level)
        total += Img::getLevelSize(std::max(file.width >> level, 1u), std::max(file.height >> level, 1u),
                                   formatOf(file));
    return total;
}

DDSFile makeDDS(uint32_t width, uint32_t height, const std::string& fourCC, uint32_t bitCount, uint32_t pixelBytes,
                uint8_t seed)
{
    DDSFile file;
    file.width = width;
    file.height = height;
    file.fourCC = fourCC;
    file.bitCount = bitCount;
    file.pixels.resize(pixelBytes);
    // i * 7 alone repeats every 256 bytes; i / 251 makes bytes 256 apart differ, so a read from a
    // wrong offset shows up.
    for (uint32_t i = 0; i < pixelBytes; ++i)
        file.pixels[i] = uint8_t(seed + i * 7 + i / 251);
    return file;
}

std::vector<uint8_t> encodeDDS(const DDSFile& file)
{
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    const bool compressed = !file.fourCC.empty();
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
    flags |= compressed ? 0x80000 : 0x8;       // linear size or pitch
    if (file.mipCount)
        flags |= 0x20000;
    if (file.caps2 & ddsVolume)
        flags |= 0x800000;
    put32(out, 4, 124);
    put32(out, 8, flags);
    put32(out, 12, file.height);
    put32(out, 16, file.width);
    put32(out, 20,
          compressed ? uint32_t(Img::getLevelSize(file.width, file.height, formatOf(file)))
                     : file.width * (file.bitCount / 8));
    put32(out, 24, file.depth);
    put32(out, 28, file.mipCount);
    put32(out, 76, 32); // pixel format size
    if (compressed) {
        put32(out, 80, 0x4);
        std::memcpy(out.data() + 84, file.fourCC.data(), 4);
    } else if (file.bitCount == 8) {
        put32(out, 80, 0x20000); // luminance
        put32(out, 88, 8);
        put32(out, 92, 0xFF);
    } else {
        put32(out, 80, file.bitCount == 32 ? 0x41 : 0x40); // RGB [+ alpha]
        put32(out, 88, file.bitCount);
        // Red is the lowest byte, so pixels are stored red, green, blue, then alpha.
        put32(out, 92, 0x000000FF);
        put32(out, 96, 0x0000FF00);
        put32(out, 100, 0x00FF0000);
        put32(out, 104, file.bitCount == 32 ? 0xFF000000 : 0);
    }
    uint32_t caps = 0x1000;
    if (file.mipCount > 1 || file.caps2)
        caps |= 0x8 | (file.mipCount > 1 ? 0x400000 : 0);
    put32(out, 108, caps);
    put32(out, 112, file.caps2);
    // Nothing compares the pixel count with the header.
    out.insert(out.end(), file.pixels.begin(), file.pixels.end());
    return out;
}

} // namespace ImgTest
