/*
 * Keeps properties in insertion order and streams them as a count followed by one object each.
 * Both reading and adding by hand pass through addProperty, which drops nulls and properties
 * already held, so a list can end up shorter than the count it was read with.
 */
#include "Core/container/PropertyList.h"

#include "Core/stream/Stream.h"

#include <algorithm>

namespace Core {

void PropertyList::read(std::istream& in)
{
    properties_.clear();
    const uint32_t count = readU32(in);
    for (uint32_t i = 0; i < count; ++i)
        addProperty(readObject<Property>(in));
}

void PropertyList::write(std::ostream& out)
{
    writeU32(out, static_cast<uint32_t>(properties_.size()));
    for (auto& property : properties_)
        writeObject(out, property);
}

void PropertyList::addProperty(const Ref<Property>& property)
{
    if (property && std::find(properties_.begin(), properties_.end(), property) == properties_.end())
        properties_.push_back(property);
}

void PropertyList::removeProperty(const Ref<Property>& property)
{
    auto it = std::find(properties_.begin(), properties_.end(), property);
    if (it != properties_.end())
        properties_.erase(it);
}

// Names need not be unique; the earliest match wins, and no match gives an empty Ref.
Ref<Property> PropertyList::findProperty(const std::string& name) const
{
    for (auto& property : properties_)
        if (property->getName() == name)
            return property;
    return Ref<Property>();
}

} // namespace Core
