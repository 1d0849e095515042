// rgbaImage: a small RGBA picture made from a pixel function, for the effect tests and
// benchmarks. Needs neither GL nor a test framework.
#pragma once

#include "Core/Ref.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace EffectTesting {

using RGBA = std::array<uint8_t, 4>;

// An RGBA image named `name`, each pixel (row 0 at the top) from `pixel`.
inline Core::Ref<Img::Image2D> rgbaImage(const std::string& name, int width, int height,
                                         const std::function<RGBA(int x, int y)>& pixel)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(width, height, Img::RGBA);
    image->setName(name);
    uint8_t* data = image->getData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RGBA p = pixel(x, y);
            for (size_t c = 0; c < 4; ++c)
                data[4 * (size_t(y) * size_t(width) + size_t(x)) + c] = p[c];
        }
    return image;
}

} // namespace EffectTesting
