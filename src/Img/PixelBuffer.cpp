/*
 * Reserves, fills and indexes the byte array behind an image. create works out a checked size,
 * obtains the array from allocate, zeroes it and hands it to setData; a decoder can call allocate
 * and setData itself. getPixel and setPixel then step through the array by bytesPerPixel_, which
 * setData replaces together with the array and its reservation.
 */
#include "Img/PixelBuffer.h"

#include "Img/Image.h"
#include "Img/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Img {

void PixelBuffer::create(int32_t width, int32_t height, int32_t depth, int32_t format)
{
    const int32_t bytesPerPixel = Image::getBytesPerPixel(format);
    // For 640 x 480 x 1 in RGB the product grows 3, 1920, 921600, 921600.
    size_t size = static_cast<size_t>(bytesPerPixel);
    for (const int32_t side : {width, height, depth})
        if (__builtin_mul_overflow(size, static_cast<size_t>(std::max(side, 0)), &size))
            throw std::bad_alloc(); // a wrapped size would allocate less than the pixels need
    Core::MemoryBudget::Reservation memory;
    std::unique_ptr<uint8_t[]> data = allocate(size, memory, describe(width, height, depth));
    std::memset(data.get(), 0, size);
    setData(format, std::move(data), std::move(memory));
}

void PixelBuffer::setData(int32_t format, std::unique_ptr<uint8_t[]> data, Core::MemoryBudget::Reservation memory)
{
    bytesPerPixel_ = Image::getBytesPerPixel(format);
    data_ = std::move(data);
    memory_ = std::move(memory);
}

std::unique_ptr<uint8_t[]> PixelBuffer::allocate(uint64_t size, Core::MemoryBudget::Reservation& memory,
                                                 const std::string& what)
{
    memory.reserve(double(size), what);
    // Matters where size_t is narrower than 64 bits: the cast below would cut the size short.
    if (size > std::numeric_limits<size_t>::max())
        throw std::bad_alloc();
    return std::unique_ptr<uint8_t[]>(new uint8_t[size_t(size)]);
}

std::string PixelBuffer::describe(int64_t width, int64_t height, int64_t depth)
{
    std::string text = "image " + std::to_string(width) + " x " + std::to_string(height);
    if (depth != 1)
        text += " x " + std::to_string(depth);
    return text;
}

uint32_t PixelBuffer::getPixel(size_t index) const
{
    if (!data_)
        return 0;
    // In an RGB buffer, pixel 5 starts at byte 15.
    return load(data_.get() + index * static_cast<size_t>(bytesPerPixel_), bytesPerPixel_);
}

void PixelBuffer::setPixel(size_t index, int32_t format, uint32_t value)
{
    if (!data_ || format > lastPixelFormat)
        return;
    // The width comes from the buffer, not from format, so value must be packed for the buffer's
    // own format.
    store(data_.get() + index * static_cast<size_t>(bytesPerPixel_), bytesPerPixel_, value);
}

} // namespace Img
