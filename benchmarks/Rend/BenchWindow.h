// BenchWindow: the one GL window a Rend benchmark binary draws into, and a small texture to
// bind. Set-up only; measures nothing.
#pragma once

#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/ApplicationAdapter.h"
#include "Rend/textures/TextureImage.h"

#include <memory>

namespace BenchWindow {

class BenchApp : public Rend::ApplicationAdapter {
public:
    void onIdle(float) override {}
};

// The window opens on first use and closes when the process ends.
inline BenchApp& app()
{
    static std::unique_ptr<BenchApp> shared = [] {
        auto made = std::make_unique<BenchApp>();
        made->open();
        return made;
    }();
    return *shared;
}

// A 4x4 RGBA texture, already created in GL.
inline Core::Ref<Rend::Texture> smallTexture()
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(4, 4, Img::RGBA);
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    texture->create();
    return texture;
}

} // namespace BenchWindow
