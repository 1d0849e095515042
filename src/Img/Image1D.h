// Image1D: one row of pixels. Pixel x lies at byte x * bytes per pixel.
#pragma once

#include "Img/Image.h"
#include "Img/PixelBuffer.h"

namespace Img {

class Image1D : public Image {
public:
    void create(int32_t width, int32_t format); // zeroed pixels
    void setData(int32_t width, int32_t format, std::unique_ptr<uint8_t[]> data,
                 Core::MemoryBudget::Reservation memory = {}); // what the data holds on the account

    int32_t getWidth() const { return width_; }
    int32_t getBytesPerPixel() const { return pixels_.getBytesPerPixel(); }
    uint8_t* getData() { return pixels_.getData(); }
    const uint8_t* getData() const { return pixels_.getData(); }

    // Out of range: 0 on reading, nothing on writing.
    uint32_t getPixel(int32_t x) const;
    void setPixel(int32_t x, uint32_t value);

private:
    bool contains(int32_t x) const { return x >= 0 && x < width_; }

    int32_t width_ = 0;
    PixelBuffer pixels_;
};

} // namespace Img
