// The sans font the effect benchmarks draw text with, from the system's DejaVu fonts
// (fonts-dejavu-core), loaded as the player loads a font resource. Needs a GL context.
#pragma once

#include "Core/container/Resource.h"
#include "Rend/fonts/Font.h"

#include <fstream>
#include <iterator>
#include <string>

inline Core::Ref<Rend::Font> loadSansFont(int height = 24)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("sans");
    resource->setData(bytes.data(), uint32_t(bytes.size()));
    Core::Ref<Rend::Font> font(new Rend::Font);
    font->loadFromMemory(resource, height);
    return font;
}
