// PropertyList: an ordered list of distinct properties, found by name.
// Stream form: count, then property object frames.
#pragma once

#include "Core/container/Property.h"
#include "Core/Ref.h"

#include <vector>

namespace Core {

class PropertyList : public virtual Streamable {
public:
    void read(std::istream& in) override;  // replaces the list with what is read
    void write(std::ostream& out) override;

    void addProperty(const Ref<Property>& property); // no-op when already held
    void removeProperty(const Ref<Property>& property);
    Ref<Property> findProperty(const std::string& name) const; // first match, or null

    // The property of that name when it is a T, else null.
    template <class T>
    Ref<T> findPropertyAs(const std::string& name) const
    {
        return refCast<T>(findProperty(name));
    }

    const std::vector<Ref<Property>>& getProperties() const { return properties_; }

private:
    std::vector<Ref<Property>> properties_;
};

} // namespace Core
