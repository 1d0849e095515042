// ImageLoader: turns the data of an image resource into an image, for the file names it
// claims by extension. Loaders are owned by the image library; they keep no images.
#pragma once

#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "Img/Image.h"

#include <string>

namespace Img {

class ImageLoader {
public:
    // `extensions`: the claimed extensions separated by ":" (for example "png:PNG").
    explicit ImageLoader(std::string extensions) : extensions_(std::move(extensions)) {}
    virtual ~ImageLoader() = default;
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Null when the loader makes no image; `format` is the requested pixel format.
    virtual Core::Ref<Image> load1D(const Core::Ref<Core::Resource>& resource, int32_t format) = 0;
    virtual Core::Ref<Image> load2D(const Core::Ref<Core::Resource>& resource, int32_t format) = 0;
    virtual Core::Ref<Image> load3D(const Core::Ref<Core::Resource>& resource, int32_t format) = 0;

    // True when the text after the last "." of `name` equals one of the extensions,
    // exactly and case-sensitively; false for a name without ".".
    bool handlesExtension(const std::string& name) const;
    const std::string& getExtensions() const { return extensions_; }

private:
    std::string extensions_;
};

} // namespace Img
