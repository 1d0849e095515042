/*
 * Keeps fonts in the order they were added, in a single instance made on demand, and searches them
 * linearly.
 */
#include "Rend/fonts/FontLibrary.h"

#include <algorithm>
#include <memory>

namespace Rend {

namespace {
std::unique_ptr<FontLibrary> library;
}

FontLibrary& FontLibrary::instance()
{
    if (!library)
        library.reset(new FontLibrary);
    return *library;
}

void FontLibrary::destroyInstance()
{
    // References obtained earlier from instance() dangle from here on.
    library.reset();
}

void FontLibrary::addFont(const Core::Ref<Font>& font)
{
    // Names are not compared: of two fonts sharing one, findFont returns the one added first until
    // that is removed.
    if (font && !containsFont(font))
        fonts_.push_back(font);
}

void FontLibrary::removeFont(const Core::Ref<Font>& font)
{
    const auto found = std::find(fonts_.begin(), fonts_.end(), font);
    if (found != fonts_.end())
        fonts_.erase(found);
}

bool FontLibrary::containsFont(const Core::Ref<Font>& font) const
{
    return std::find(fonts_.begin(), fonts_.end(), font) != fonts_.end();
}

Core::Ref<Font> FontLibrary::findFont(const std::string& name) const
{
    for (const Core::Ref<Font>& font : fonts_)
        if (font->getName() == name)
            return font;
    return nullptr;
}

} // namespace Rend
