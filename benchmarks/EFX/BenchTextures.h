// The textures the effect benchmarks draw from, put in the texture library by name: an
// image of a fixed colourful pattern, and an internal texture (an RGBA render target).
// Set-up only; the library keeps them.
#pragma once

#include "EFX/RGBAImage.h" // from tests/

#include "Img/PixelFormat.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <cstdint>
#include <string>

inline void addBenchImage(const std::string& name, int width, int height)
{
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(EffectTesting::rgbaImage(name, width, height, [](int x, int y) {
        return EffectTesting::RGBA{uint8_t(x ^ y), uint8_t(x * 3), uint8_t(y * 5), 255};
    }));
    Rend::TextureLibrary::instance().addTexture(texture);
}

inline void addBenchTarget(const std::string& name, int width, int height)
{
    Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName(name);
    texture->setSize(width, height, Img::RGBA);
    Rend::TextureLibrary::instance().addTexture(texture);
}
