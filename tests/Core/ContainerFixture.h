// Builds small containers with the project's own writer, for tests and fuzz seeds.
#pragma once

#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"

#include <sstream>
#include <string>

inline Core::Ref<Core::Resource> makeResource(const std::string& name, const std::string& data, int order = 0)
{
    Core::Ref<Core::Resource> r(new Core::Resource);
    r->setName(name);
    if (!data.empty())
        r->setData(data.data(), static_cast<uint32_t>(data.size()));
    r->setOrder(order);
    return r;
}

// Three resources with properties: the bytes of a valid plain container.
inline std::string sampleContainerBytes()
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    auto font = makeResource("font.ttf", "not really a font");
    font->addProperty(Core::Ref<Core::Property>(new Core::IntegerProperty("Height", 24)));
    c->add(font);
    c->add(makeResource("empty", ""));
    auto track = makeResource("track.efx", std::string("EFX \x10\0", 6), 100000);
    track->addProperty(Core::Ref<Core::Property>(new Core::StringProperty("Alias", "main")));
    track->addProperty(Core::Ref<Core::Property>(new Core::FloatProperty("Speed", 1.5f)));
    c->add(track);
    std::ostringstream out;
    c->write(out);
    return out.str();
}
