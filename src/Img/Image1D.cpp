/*
 * Keeps a row's width and format beside its pixel buffer, and checks x against that width before
 * each pixel access.
 */
#include "Img/Image1D.h"

#include <algorithm>

namespace Img {

void Image1D::create(int32_t width, int32_t format)
{
    // Runs first, so if the allocation throws, the old width and format stay.
    pixels_.create(width, 1, 1, format);
    setFormat(format);
    width_ = std::max(width, 0);
}

void Image1D::setData(int32_t width, int32_t format, std::unique_ptr<uint8_t[]> data,
                      Core::MemoryBudget::Reservation memory)
{
    setFormat(format);
    width_ = std::max(width, 0);
    pixels_.setData(format, std::move(data), std::move(memory));
}

uint32_t Image1D::getPixel(int32_t x) const
{
    return contains(x) ? pixels_.getPixel(static_cast<size_t>(x)) : 0;
}

void Image1D::setPixel(int32_t x, uint32_t value)
{
    if (contains(x))
        pixels_.setPixel(static_cast<size_t>(x), getFormat(), value);
}

} // namespace Img
