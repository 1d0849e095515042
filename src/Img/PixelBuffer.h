// PixelBuffer: the owned byte array of a 1D, 2D or 3D image and the packing of single
// pixels into 32-bit values (first stored byte most significant). Knows no geometry:
// the image kinds turn coordinates into pixel indexes and check their bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Img {

class PixelBuffer {
public:
    // Zeroed array of width x height x depth pixels of the format's size (empty for the
    // compressed formats); negative sides count as 0. Throws std::bad_alloc, before anything
    // changes, when the byte count does not fit a size_t.
    void create(int32_t width, int32_t height, int32_t depth, int32_t format);
    // Takes over an array the caller allocated with new[].
    void setData(int32_t format, std::unique_ptr<uint8_t[]> data);

    int32_t getBytesPerPixel() const { return bytesPerPixel_; }
    uint8_t* getData() { return data_.get(); }
    const uint8_t* getData() const { return data_.get(); }

    // Index checks are the caller's; a buffer without an array reads 0 and ignores writes.
    uint32_t getPixel(size_t index) const;
    void setPixel(size_t index, int32_t format, uint32_t value); // ignored above BGRA

    // The packing of one pixel: bytes in memory order, the first most significant.
    static uint32_t load(const uint8_t* bytes, int32_t bytesPerPixel)
    {
        uint32_t value = 0;
        for (int32_t i = 0; i < bytesPerPixel; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }
    static void store(uint8_t* bytes, int32_t bytesPerPixel, uint32_t value)
    {
        for (int32_t i = bytesPerPixel - 1; i >= 0; --i) {
            bytes[i] = static_cast<uint8_t>(value);
            value >>= 8;
        }
    }

private:
    int32_t bytesPerPixel_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};

} // namespace Img
