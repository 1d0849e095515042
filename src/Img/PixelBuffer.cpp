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

} // namespace Img
