// Image3D: slices of width x height pixels, slice 0 first. Voxel (x, y, z) lies at byte
// (x + y * width + z * width * height) * bytes per pixel.
#pragma once

#include "Img/Image.h"
#include "Img/PixelBuffer.h"

namespace Img {

class Image3D : public Image {
public:
    void create(int32_t width, int32_t height, int32_t depth, int32_t format); // zeroed pixels
    void setData(int32_t width, int32_t height, int32_t depth, int32_t format,
                 std::unique_ptr<uint8_t[]> data,
                 Core::MemoryBudget::Reservation memory = {}); // what the data holds on the account

    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    int32_t getDepth() const { return depth_; }
    int32_t getBytesPerPixel() const { return pixels_.getBytesPerPixel(); }
    uint8_t* getData() { return pixels_.getData(); }
    const uint8_t* getData() const { return pixels_.getData(); }

    // Out of range: 0 on reading, nothing on writing.
    uint32_t getPixel(int32_t x, int32_t y, int32_t z) const;
    void setPixel(int32_t x, int32_t y, int32_t z, uint32_t value);

private:
    bool contains(int32_t x, int32_t y, int32_t z) const
    {
        return x >= 0 && x < width_ && y >= 0 && y < height_ && z >= 0 && z < depth_;
    }
    size_t index(int32_t x, int32_t y, int32_t z) const
    {
        return size_t(x) + size_t(width_) * (size_t(y) + size_t(z) * size_t(height_));
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t depth_ = 0;
    PixelBuffer pixels_;
};

} // namespace Img
