#include "Img/PixelBuffer.h"

#include "Img/Image.h"
#include "Img/PixelFormat.h"

#include <cstring>

namespace Img {

void PixelBuffer::create(size_t pixelCount, int32_t format)
{
    bytesPerPixel_ = Image::getBytesPerPixel(format);
    const size_t size = pixelCount * static_cast<size_t>(bytesPerPixel_);
    data_.reset(new uint8_t[size]);
    std::memset(data_.get(), 0, size);
}

void PixelBuffer::setData(int32_t format, std::unique_ptr<uint8_t[]> data)
{
    bytesPerPixel_ = Image::getBytesPerPixel(format);
    data_ = std::move(data);
}

uint32_t PixelBuffer::getPixel(size_t index) const
{
    if (!data_)
        return 0;
    return load(data_.get() + index * static_cast<size_t>(bytesPerPixel_), bytesPerPixel_);
}

void PixelBuffer::setPixel(size_t index, int32_t format, uint32_t value)
{
    if (!data_ || format > lastPixelFormat)
        return;
    store(data_.get() + index * static_cast<size_t>(bytesPerPixel_), bytesPerPixel_, value);
}

uint32_t PixelBuffer::load(const uint8_t* bytes, int32_t bytesPerPixel)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < bytesPerPixel; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void PixelBuffer::store(uint8_t* bytes, int32_t bytesPerPixel, uint32_t value)
{
    for (int32_t i = bytesPerPixel - 1; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

} // namespace Img
