#include "Rend/fonts/FontResource.h"

#include "Core/container/Property.h"
#include "Rend/fonts/Font.h"
#include "Rend/fonts/FontLibrary.h"

#include <algorithm>

namespace Rend {

FontResource::FontResource()
{
    addProperty(Core::Ref<Core::Property>(new Core::IntegerProperty("Height", kDefaultHeight)));
}

int32_t FontResource::getHeight() const
{
    const auto height = findPropertyAs<Core::IntegerProperty>("Height");
    return height ? height->getValue() : kDefaultHeight;
}

void FontResource::read(std::istream& in)
{
    Core::Resource::read(in);
    Core::Ref<Font> font(new Font);
    // A negative height would wrap to a huge unsigned one; 0 gets the font's own message.
    font->loadFromMemory(Core::Ref<Core::Resource>(this), static_cast<unsigned>(std::max(0, getHeight())));
    FontLibrary::instance().addFont(font);
}

} // namespace Rend
