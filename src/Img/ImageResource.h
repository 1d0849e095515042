// ImageResource: the container entry for one image file (or one cube-map text). Reading
// it builds the image in the image library, as its "Type", "Format" and "Alias" say.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/Resource.h"

namespace Img {

class ImageResource : public Core::Resource {
public:
    // Adds "Type" = "2D" ("1D", "2D", "3D" or "CubeMap"), "Format" = 7 (RGB) and
    // "Alias" = "alias-name".
    ImageResource();

    // Reads the resource, then builds its image; a stored list without one of the three
    // properties (or with it of another type) uses that property's default.
    void read(std::istream& in) override;
};

using ImageResourceCreator = Core::CreatorOf<ImageResource>;

} // namespace Img
