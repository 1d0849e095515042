// ImageLoaderTARGA: claims ".tga" / ".TGA" names and decodes nothing, so such resources
// yield no image and reach no other loader.
#pragma once

#include "Img/ImageLoader.h"

namespace Img {

class ImageLoaderTARGA : public ImageLoader {
public:
    ImageLoaderTARGA() : ImageLoader("tga:TGA") {}
    Core::Ref<Image> load1D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
    Core::Ref<Image> load2D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
    Core::Ref<Image> load3D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
};

} // namespace Img
