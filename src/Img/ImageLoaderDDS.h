// ImageLoaderDDS and readDDS: DDS files (".dds" / ".DDS") as stored, without decoding or
// reordering any byte. The file decides the kind (1D, 2D, volume, cube map) and the
// format (DXT1/3/5, 8-bit intensity, 24-bit RGB, 32-bit RGBA); the requested format is
// ignored. Level 0 comes first in every image; further mip levels are carried or skipped.
#pragma once

#include "Img/ImageLoader.h"

namespace Img {

// Never null: a file the reader cannot use throws std::runtime_error. The image is unnamed.
Core::Ref<Image> readDDS(const Core::Ref<Core::Resource>& resource);

class ImageLoaderDDS : public ImageLoader {
public:
    ImageLoaderDDS() : ImageLoader("dds:DDS") {}
    Core::Ref<Image> load1D(const Core::Ref<Core::Resource>& resource, int32_t) override { return readDDS(resource); }
    Core::Ref<Image> load2D(const Core::Ref<Core::Resource>& resource, int32_t) override { return readDDS(resource); }
    Core::Ref<Image> load3D(const Core::Ref<Core::Resource>& resource, int32_t) override { return readDDS(resource); }
};

} // namespace Img
