// ImageLoaderTIFF: claims ".tiff" / ".TIFF" names and decodes nothing, so such resources
// yield no image and reach no other loader.
#pragma once

#include "Img/ImageLoader.h"

namespace Img {

class ImageLoaderTIFF : public ImageLoader {
public:
    ImageLoaderTIFF() : ImageLoader("tiff:TIFF") {}
    Core::Ref<Image> load1D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
    Core::Ref<Image> load2D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
    Core::Ref<Image> load3D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
};

} // namespace Img
