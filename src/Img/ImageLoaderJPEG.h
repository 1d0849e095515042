// ImageLoaderJPEG: JPEG files (".jpg", ".JPG", ".jpeg", ".JPEG") decoded from memory
// through libjpeg as red, green, blue and stored in the requested pixel format. load2D
// gives the whole picture, load1D its first row, load3D nothing. Decoding errors and
// pictures beyond the size limits give null; nothing is thrown. A truncated file decodes
// as if it ended there.
#pragma once

#include "Img/ImageLoader.h"

namespace Img {

class ImageLoaderJPEG : public ImageLoader {
public:
    ImageLoaderJPEG() : ImageLoader("jpg:JPG:jpeg:JPEG") {}
    Core::Ref<Image> load1D(const Core::Ref<Core::Resource>& resource, int32_t format) override;
    Core::Ref<Image> load2D(const Core::Ref<Core::Resource>& resource, int32_t format) override;
    Core::Ref<Image> load3D(const Core::Ref<Core::Resource>&, int32_t) override { return nullptr; }
};

} // namespace Img
