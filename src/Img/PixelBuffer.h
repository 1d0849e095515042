// PixelBuffer: the owned byte array of a 1D, 2D or 3D image, held on the show's memory
// account (Core/budget/MemoryBudget.h), and the packing of single pixels into 32-bit values
// (first stored byte most significant). Knows no geometry: the image kinds turn coordinates
// into pixel indexes and check their bounds.
#pragma once

#include "Core/budget/MemoryBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Img {

class PixelBuffer {
public:
    // Zeroed array of width x height x depth pixels of the format's size (empty for the
    // compressed formats); negative sides count as 0. Reserved on the account first. Throws,
    // before anything changes, std::bad_alloc when the byte count does not fit a size_t and
    // std::runtime_error when the account refuses it.
    void create(int32_t width, int32_t height, int32_t depth, int32_t format);
    // Takes over an array the caller allocated with new[] (allocate) and what it holds on
    // the account for it.
    void setData(int32_t format, std::unique_ptr<uint8_t[]> data, Core::MemoryBudget::Reservation memory = {});

    // `size` bytes, uninitialised, reserved on `memory` before they are taken: throws
    // std::runtime_error naming `what` when the account refuses them. A decoder sizes its
    // array from a file's header with this before it decodes anything.
    static std::unique_ptr<uint8_t[]> allocate(uint64_t size, Core::MemoryBudget::Reservation& memory,
                                               const std::string& what);
    // "image 640 x 480", and " x depth" for a depth other than 1: what an image's array is
    // called on the account.
    static std::string describe(int64_t width, int64_t height, int64_t depth = 1);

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
    Core::MemoryBudget::Reservation memory_; // the bytes of data_
};

} // namespace Img
