#include "Img/PixelBuffer.h"

#include "Img/Image.h"
#include "Img/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Img {

void PixelBuffer::create(int32_t width, int32_t height, int32_t depth, int32_t format)
{
    const int32_t bytesPerPixel = Image::getBytesPerPixel(format);
    size_t size = static_cast<size_t>(bytesPerPixel);
    for (const int32_t side : {width, height, depth})
        if (__builtin_mul_overflow(size, static_cast<size_t>(std::max(side, 0)), &size))
            throw std::bad_alloc(); // a wrapped size would allocate less than the pixels need
    data_.reset(new uint8_t[size]);
    std::memset(data_.get(), 0, size);
    bytesPerPixel_ = bytesPerPixel;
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
