/*
 * Keeps the size and format beside the pixel buffer; pixel access checks both coordinates before
 * turning them into one index.
 */
#include "Img/Image2D.h"

#include <algorithm>

namespace Img {

void Image2D::create(int32_t width, int32_t height, int32_t format)
{
    pixels_.create(width, height, 1, format);
    setFormat(format);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

// The length of the data is not passed on, so the caller must supply enough for width x height
// pixels of the format.
void Image2D::setData(int32_t width, int32_t height, int32_t format, std::unique_ptr<uint8_t[]> data,
                      Core::MemoryBudget::Reservation memory)
{
    setFormat(format);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.setData(format, std::move(data), std::move(memory));
}

uint32_t Image2D::getPixel(int32_t x, int32_t y) const
{
    return contains(x, y) ? pixels_.getPixel(index(x, y)) : 0;
}

void Image2D::setPixel(int32_t x, int32_t y, uint32_t value)
{
    if (contains(x, y))
        pixels_.setPixel(index(x, y), getFormat(), value);
}

} // namespace Img
