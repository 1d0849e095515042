/*
 * Keeps three dimensions and the format beside the pixel buffer, clamping negative sizes to 0 so
 * that no voxel counts as inside.
 */
#include "Img/Image3D.h"

#include <algorithm>

namespace Img {

void Image3D::create(int32_t width, int32_t height, int32_t depth, int32_t format)
{
    pixels_.create(width, height, depth, format);
    setFormat(format);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    depth_ = std::max(depth, 0);
}

void Image3D::setData(int32_t width, int32_t height, int32_t depth, int32_t format,
                      std::unique_ptr<uint8_t[]> data, Core::MemoryBudget::Reservation memory)
{
    setFormat(format);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    depth_ = std::max(depth, 0);
    pixels_.setData(format, std::move(data), std::move(memory));
}

// The range check comes before the index: in a 4 x 3 x 2 image, (1, 2, 1) gives 1 + 4 * (2 + 1 *
// 3) = 21, while x = 4 would land on the next row.
uint32_t Image3D::getPixel(int32_t x, int32_t y, int32_t z) const
{
    return contains(x, y, z) ? pixels_.getPixel(index(x, y, z)) : 0;
}

void Image3D::setPixel(int32_t x, int32_t y, int32_t z, uint32_t value)
{
    if (contains(x, y, z))
        pixels_.setPixel(index(x, y, z), getFormat(), value);
}

} // namespace Img
