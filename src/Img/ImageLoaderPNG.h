// ImageLoaderPNG: PNG files (".png" / ".PNG") decoded from memory through libpng and
// stored in the requested pixel format. load2D gives the whole picture, load1D its first
// row, load3D nothing. Decoding errors and pictures beyond the size limits give null;
// nothing is thrown.
#pragma once

#include "Img/ImageLoader.h"

namespace Img {

class ImageLoaderPNG : public ImageLoader {
public:
    ImageLoaderPNG() : ImageLoader("png:PNG") {}
    Core::Ref<Image> load1D(const Core::Ref<Core::Resource>& resource, int32_t format) override;
    Core::Ref<Image> load2D(const Core::Ref<Core::Resource>& resource, int32_t format) override;
    Core::Ref<Image> load3D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
};

} // namespace Img
