/*
 * Reads a DDS file held in memory and hands its stored pixel bytes to an image of the fitting
 * kind. readDDS() parses the header, settles the format and checks the dimensions first, because
 * the size sums that follow rely on all three. The caps2 flags then pick the path: cube map,
 * volume, or a plain picture that becomes 1D when its height is 1. Each path compares the bytes it
 * needs with the bytes present before it copies, and a file that falls short ends in an exception.
 */
#include "Img/ImageLoaderDDS.h"

#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Img/ImageCubeMap.h"
#include "Img/PixelBuffer.h"
#include "Img/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Img {

namespace {

constexpr uint32_t headerSize = 128; // "DDS " and the 124-byte header; pixels follow
constexpr uint32_t cubeMapFlag = 0x200;
constexpr uint32_t volumeFlag = 0x200000;

// The header fields the reader uses, at their byte offsets in the file.
struct DDSHeader {
    uint32_t height = 0;   // 12
    uint32_t width = 0;    // 16
    uint32_t depth = 0;    // 24
    uint32_t mipCount = 0; // 28; 0 counts as 1
    char fourCC[4] = {};   // 84
    uint32_t bitCount = 0; // 88
    uint32_t caps2 = 0;    // 112
};

uint32_t readU32LE(const uint8_t* p)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of p matters. The
    // casts come before the shifts because a byte promoted to int could overflow at << 24. Bytes
    // 00 02 00 00 give 2 << 8 = 512.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

DDSHeader parseHeader(const uint8_t* data, uint32_t size)
{
    // The length test must come first: readDDS() passes size 0 when there is no data, and memcmp
    // must not touch a null pointer.
    if (size < 4 || std::memcmp(data, "DDS ", 4) != 0)
        throw std::runtime_error("This is not an DDS file.");
    if (size < headerSize)
        throw std::runtime_error("DDS file too short: " + std::to_string(headerSize) +
                                 "-byte header expected, found " + std::to_string(size) + " bytes");
    DDSHeader header;
    header.height = readU32LE(data + 12);
    header.width = readU32LE(data + 16);
    header.depth = readU32LE(data + 24);
    header.mipCount = readU32LE(data + 28);
    std::memcpy(header.fourCC, data + 84, 4);
    header.bitCount = readU32LE(data + 88);
    header.caps2 = readU32LE(data + 112);
    return header;
}

int32_t chooseFormat(const DDSHeader& header)
{
    if (std::memcmp(header.fourCC, "DXT1", 4) == 0)
        return DXT1;
    if (std::memcmp(header.fourCC, "DXT3", 4) == 0)
        return DXT3;
    if (std::memcmp(header.fourCC, "DXT5", 4) == 0)
        return DXT5;
    switch (header.bitCount) {
    case 8:
        return INTENSITY;
    case 24:
        return RGB;
    case 32:
        return RGBA;
    default:
        throw std::runtime_error("Unsupported pixel format in DDS file.");
    }
}

void checkDimension(const char* what, uint32_t value)
{
    if (value == 0 || value > maxDimension)
        throw std::runtime_error(std::string("DDS file has ") + what + " " + std::to_string(value) +
                                 ", expected 1 to " + std::to_string(maxDimension));
}

void checkFits(uint64_t needed, uint64_t available, const char* what)
{
    if (needed > available)
        throw std::runtime_error(std::string("DDS file too short for its ") + what + ": " +
                                 std::to_string(needed) + " pixel bytes expected, found " +
                                 std::to_string(available));
}

// Bytes of one cube face with `levels` mip levels. Stops counting once the sum passes
// `available` (every level adds at least one byte), so a huge count cannot spin.
uint64_t faceSize(const DDSHeader& header, int32_t format, uint64_t available)
{
    const uint32_t levels = std::max<uint32_t>(header.mipCount, 1);
    uint64_t total = 0;
    for (uint32_t level = 0; level < levels && total <= available; ++level) {
        // Each level halves the one before but never drops below 1: 8 x 2 is followed by 4 x 1, 2
        // x 1 and 1 x 1. Shifting a 32-bit value by 32 or more is undefined, and by then both
        // sides are 1 anyway.
        const uint64_t w = level < 32 ? std::max<uint64_t>(header.width >> level, 1) : 1;
        const uint64_t h = level < 32 ? std::max<uint64_t>(header.height >> level, 1) : 1;
        total += getLevelSize(w, h, format);
    }
    // If the loop stopped early the sum is partial, yet already above `available`, so checkFits()
    // still refuses the file.
    return total;
}

// The pixels of one image, counted on the account as `memory` before they are taken.
std::unique_ptr<uint8_t[]> copyBytes(const uint8_t* source, uint64_t size, Core::MemoryBudget::Reservation& memory,
                                     const std::string& what)
{
    std::unique_ptr<uint8_t[]> bytes = PixelBuffer::allocate(size, memory, what);
    std::memcpy(bytes.get(), source, size);
    return bytes;
}

Core::Ref<Image> readCubeMap(const DDSHeader& header, int32_t format, const uint8_t* pixels, uint64_t available)
{
    // The distance between faces spans all mip levels, while only level 0 is copied. With levels
    // of 64, 16 and 4 bytes, face 2 starts at 2 * 84 = 168 and 64 bytes are taken.
    const uint64_t face = faceSize(header, format, available);
    checkFits(ImageCubeMap::faceCount * face, available, "six cube faces");
    const uint64_t level0 = getLevelSize(header.width, header.height, format);
    const auto width = static_cast<int32_t>(header.width), height = static_cast<int32_t>(header.height);

    Core::Ref<ImageCubeMap> cube(new ImageCubeMap());
    cube->setSize(width, height, format);
    for (int k = 0; k < ImageCubeMap::faceCount; ++k) {
        Core::Ref<Image2D> side(new Image2D());
        Core::MemoryBudget::Reservation memory;
        std::unique_ptr<uint8_t[]> bytes =
            copyBytes(pixels + k * face, level0, memory, PixelBuffer::describe(width, height) + " cube face " + std::to_string(k));
        // The side needs its size before setFace(), which compares it with the cube's.
        side->setData(width, height, format, std::move(bytes), std::move(memory));
        cube->setFace(k, side);
    }
    return cube;
}

} // namespace

Core::Ref<Image> readDDS(const Core::Ref<Core::Resource>& resource)
{
    const uint8_t* data = resource ? resource->getData() : nullptr;
    const uint32_t size = data ? resource->getSize() : 0;
    const DDSHeader header = parseHeader(data, size);
    const int32_t format = chooseFormat(header);
    checkDimension("width", header.width);
    checkDimension("height", header.height);

    const uint8_t* pixels = data + headerSize;
    // parseHeader() has thrown for anything under 128 bytes, so this unsigned subtraction cannot
    // wrap.
    const uint64_t available = size - headerSize;
    if (header.caps2 & cubeMapFlag)
        return readCubeMap(header, format, pixels, available);

    const auto width = static_cast<int32_t>(header.width), height = static_cast<int32_t>(header.height);
    const uint64_t level0 = getLevelSize(header.width, header.height, format);
    Core::MemoryBudget::Reservation memory;
    if (header.caps2 & volumeFlag) {
        checkDimension("depth", header.depth);
        // Only the first level has to be present in full depth; the copy below takes all remaining
        // bytes, so mip levels that follow come along uncounted.
        checkFits(level0 * header.depth, available, "volume");
        const auto depth = static_cast<int32_t>(header.depth);
        Core::Ref<Image3D> volume(new Image3D());
        std::unique_ptr<uint8_t[]> bytes = copyBytes(pixels, available, memory, PixelBuffer::describe(width, height, depth));
        volume->setData(width, height, depth, format, std::move(bytes), std::move(memory));
        return volume;
    }
    checkFits(level0, available, "first level");
    std::unique_ptr<uint8_t[]> bytes = copyBytes(pixels, available, memory, PixelBuffer::describe(width, height));
    // The header alone decides: a height of 1 gives an Image1D even when the caller asked for 2D,
    // and ImageCubeMap::setFace() would refuse that as a face.
    if (header.height == 1) {
        Core::Ref<Image1D> row(new Image1D());
        row->setData(width, format, std::move(bytes), std::move(memory));
        return row;
    }
    Core::Ref<Image2D> picture(new Image2D());
    picture->setData(width, height, format, std::move(bytes), std::move(memory));
    return picture;
}

} // namespace Img
