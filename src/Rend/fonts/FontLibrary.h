// FontLibrary: the process-wide list of loaded fonts, found by name. Makes nothing itself.
#pragma once

#include "Core/Ref.h"
#include "Rend/fonts/Font.h"

#include <string>
#include <vector>

namespace Rend {

class FontLibrary {
public:
    static FontLibrary& instance(); // created on first call
    static void destroyInstance();  // a later instance() makes a new, empty library
    void init() {}                  // nothing to do; kept for the application's start-up order

    void addFont(const Core::Ref<Font>& font); // once per font object; null is ignored
    void removeFont(const Core::Ref<Font>& font);
    bool containsFont(const Core::Ref<Font>& font) const;
    Core::Ref<Font> findFont(const std::string& name) const; // first match; null if none

    const std::vector<Core::Ref<Font>>& getFonts() const { return fonts_; }

private:
    FontLibrary() = default;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    std::vector<Core::Ref<Font>> fonts_;
};

} // namespace Rend
