/*
 * Maps class names to creators and run-time types to class names, and frames objects with both.
 * Writing finds the name from the object's dynamic type; reading goes from name to creator to a
 * new object, which then reads its own fields. Objects nested in those fields come back through
 * the same instance, so its depth counter spans the whole recursion. A class has to be registered
 * before it can be created by name.
 */
#include "Core/stream/ClassRegistry.h"

#include "Core/stream/Stream.h"

#include <istream>
#include <memory>
#include <ostream>

namespace Core {

namespace {
std::unique_ptr<ClassRegistry>& registryHolder()
{
    static std::unique_ptr<ClassRegistry> registry;
    return registry;
}
} // namespace

ClassRegistry& ClassRegistry::instance()
{
    auto& holder = registryHolder();
    if (!holder)
        holder.reset(new ClassRegistry());
    return *holder;
}

// References obtained from instance() dangle after this. The next instance() call builds an empty
// registry, so classes must be registered again.
void ClassRegistry::destroyInstance()
{
    registryHolder().reset();
}

// Registering a name again replaces its creator. Registering a type under a second name changes
// the name written for it, while the old name still creates objects.
void ClassRegistry::registerClass(const std::type_info& type, const std::string& className,
                                  Ref<Creator> creator)
{
    typeNames_[type.name()] = className;
    creators_[className] = std::move(creator);
}

std::vector<std::string> ClassRegistry::classNames() const
{
    std::vector<std::string> names;
    names.reserve(creators_.size());
    for (const auto& entry : creators_)
        names.push_back(entry.first);
    return names;
}

Ref<Creator> ClassRegistry::getCreator(const std::string& className) const
{
    auto it = creators_.find(className);
    return it == creators_.end() ? Ref<Creator>() : it->second;
}

Ref<Creator> ClassRegistry::getCreator(const std::type_info& type) const
{
    auto it = typeNames_.find(type.name());
    return it == typeNames_.end() ? Ref<Creator>() : getCreator(it->second);
}

Ref<Streamable> ClassRegistry::create(const std::string& className) const
{
    Ref<Creator> creator = getCreator(className);
    return creator ? creator->create() : Ref<Streamable>();
}

Ref<Streamable> ClassRegistry::create(const std::type_info& type) const
{
    Ref<Creator> creator = getCreator(type);
    return creator ? creator->create() : Ref<Streamable>();
}

std::string ClassRegistry::className(const std::type_info& type) const
{
    auto it = typeNames_.find(type.name());
    return it == typeNames_.end() ? std::string() : it->second;
}

Ref<Streamable> ClassRegistry::readObject(std::istream& in)
{
    const std::string name = readString(in);
    if (!in)
        return Ref<Streamable>(); // the stream ended before the name's zero byte: no class
    Ref<Streamable> object = create(name);
    if (!object)
        return object;
    // The outermost object sees depth 0, so 256 nested levels pass and the 257th throws before its
    // fields are read.
    if (depth_ >= maxNesting)
        throw std::runtime_error("object stream nested deeper than " + std::to_string(maxNesting) +
                                 " levels at " + name);
    // The destructor lowers the count even when read() throws, so a caught failure does not use up
    // levels for later reads.
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
    } nest(depth_);
    object->read(in);
    return object;
}

void ClassRegistry::writeObject(std::ostream& out, const Ref<Streamable>& object)
{
    if (!object)
        throw NullTypeid();
    // typeid needs the dereferenced object to give its dynamic class rather than Streamable.
    Streamable& target = *object;
    writeString(out, className(typeid(target)));
    object->write(out);
}

void throwNotRead(const std::type_info& wanted, const std::istream& in, const Streamable* found)
{
    std::string why;
    if (found)
        why = "it is a " + typeName(typeid(*found));
    else if (!in)
        why = "the data ends before it";
    else
        why = "its class is none this player knows";
    throw std::runtime_error("unable to read " + typeName(wanted) + " but found " + typeName(typeid(Streamable*)) +
                             " (" + why + ")");
}

} // namespace Core
