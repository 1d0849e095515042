// FontResource: a container entry holding one font file. Reading it builds the font at the
// pixel height of its integer property "Height" and adds it to the font library; the font
// takes the resource's name. Needs the GL context current. Load order 0.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/Resource.h"

namespace Rend {

class FontResource : public Core::Resource {
public:
    static constexpr int32_t kDefaultHeight = 12;

    FontResource(); // adds "Height" = 12

    // A stored property list without an integer "Height" builds the font at 12 pixels.
    // Throws std::runtime_error for data that is no usable font and for a height the font
    // cannot be built at (0 or less, or too large for a texture).
    void read(std::istream& in) override;

    int32_t getHeight() const; // the "Height" property, or 12 without one
};

using FontResourceCreator = Core::CreatorOf<FontResource>;

} // namespace Rend
